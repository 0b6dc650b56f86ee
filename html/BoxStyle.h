#pragma once
// How each node of a page is boxed for its rendered text: the defaults browsers give HTML, SVG
// and MathML elements, then the page's own style sheets and style attributes.

#include <cstdint>
#include <vector>

#include "html/CaseMapping.h"
#include "html/MarkupTree.h"

enum class BoxDisplay : std::uint8_t {
    None,      // not rendered, nor anything inside
    Contents,  // no box of its own; its children take its place
    Inline,
    InlineBlock,  // an atomic inline: inline-block, inline-table, replaced elements
    Block,        // block-level: block, list-item, table, flex, grid, table-caption
    TableRowGroup,
    TableRow,
    TableCell,
    TableColumn,
};

enum class WhiteSpace : std::uint8_t { Normal, NoWrap, Pre, PreWrap, PreLine, BreakSpaces };

// Elements whose rendered text follows rules of their own.
enum class BoxKind : std::uint8_t {
    Ordinary,
    Paragraph,  // p: two line breaks around it
    LineBreak,  // br
    Select,
    Option,
    OptionGroup,
    Replaced,        // an image, a form control or embedded content: its children show nothing
    SvgRoot,         // an svg element outside SVG: only its text elements show text
    MathIdentifier,  // MathML mi: the text where text-transform math-auto takes effect
};

struct BoxStyle {
    BoxDisplay display = BoxDisplay::Inline;
    WhiteSpace whiteSpace = WhiteSpace::Normal;
    TextTransform textTransform = TextTransform::None;
    BoxKind kind = BoxKind::Ordinary;
    bool visible = true;
    bool outOfFlow = false;   // floated or absolutely positioned: block-level, yet inside the line
    bool table = false;       // display table or inline-table: the rows below belong to it
    bool flexOrGrid = false;  // its children are laid out as blocks, whatever their display
    bool inSvg = false;       // an SVG element below an svg root, or the root itself
    bool inSvgText = false;   // inside an SVG text element, where text is rendered
    bool inMath = false;      // a MathML element

    friend bool operator==(const BoxStyle&, const BoxStyle&) = default;
};

// One style per node, indexed by node id. Text nodes inherit white space, text transform and
// visibility, and get display None where no text is rendered (inside SVG outside its text
// elements).
std::vector<BoxStyle> ComputeBoxStyles(const MarkupTree& tree);
