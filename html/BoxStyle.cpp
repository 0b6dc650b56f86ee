/*
 * Works out for each node of a parsed page how its box takes part in text layout: display, white
 * space, text transform, visibility and whether it is in the flow. ComputeBoxStyles goes through
 * the node list once and starts each node from the values its parent passes down. An element then
 * gets the defaults of its namespace, the page's cascaded values over them, and a last adjustment
 * for floated, positioned, flex, grid and replaced boxes. A text node gets no defaults or cascade
 * of its own. Marks that a closed details element sets on its children are applied after all that,
 * so page styles cannot undo them.
 */
#include "html/BoxStyle.h"

#include <algorithm>
#include <string>

#include "html/StyleCascade.h"

namespace {

// Stands for "no white-space default of its own" in the table below. It must differ from the value
// of each WhiteSpace enumerator, or that enumerator could no longer be given as a default.
constexpr std::uint8_t kInheritWhiteSpace = 0xFF;

// One row of the default table. The white-space value is kept as a byte so that it can also hold
// kInheritWhiteSpace, and table marks a box that lays out as a table although its display is
// Block.
struct HtmlDefault {
    std::u16string_view name;
    BoxDisplay display;
    BoxKind kind;
    std::uint8_t whiteSpace;
    bool table;
};

// Lets a row name just what differs from an ordinary box. The arguments are positional, so the row
// for table has to spell out the kind and white space before it can set the last flag.
constexpr HtmlDefault Def(std::u16string_view name, BoxDisplay display, BoxKind kind = BoxKind::Ordinary,
                          std::uint8_t whiteSpace = kInheritWhiteSpace, bool table = false) {
    return {name, display, kind, whiteSpace, table};
}

constexpr std::uint8_t Ws(WhiteSpace w) { return static_cast<std::uint8_t>(w); }

using D = BoxDisplay;
using K = BoxKind;

// The default style sheet for HTML elements, as far as it concerns text; sorted by name.
constexpr HtmlDefault kHtmlDefaults[] = {
    Def(u"address", D::Block),
    Def(u"area", D::None),
    Def(u"article", D::Block),
    Def(u"aside", D::Block),
    Def(u"audio", D::InlineBlock, K::Replaced),
    Def(u"base", D::None),
    Def(u"basefont", D::None),
    Def(u"blockquote", D::Block),
    Def(u"body", D::Block),
    Def(u"br", D::Inline, K::LineBreak),
    Def(u"button", D::InlineBlock),
    Def(u"caption", D::Block),
    Def(u"center", D::Block),
    Def(u"col", D::TableColumn),
    Def(u"colgroup", D::TableColumn),
    Def(u"datalist", D::None),
    Def(u"dd", D::Block),
    Def(u"details", D::Block),
    Def(u"dialog", D::Block),
    Def(u"dir", D::Block),
    Def(u"div", D::Block),
    Def(u"dl", D::Block),
    Def(u"dt", D::Block),
    Def(u"embed", D::InlineBlock, K::Replaced),
    Def(u"fieldset", D::Block),
    Def(u"figcaption", D::Block),
    Def(u"figure", D::Block),
    Def(u"footer", D::Block),
    Def(u"form", D::Block),
    Def(u"frame", D::Block),
    Def(u"frameset", D::Block),
    Def(u"h1", D::Block),
    Def(u"h2", D::Block),
    Def(u"h3", D::Block),
    Def(u"h4", D::Block),
    Def(u"h5", D::Block),
    Def(u"h6", D::Block),
    Def(u"head", D::None),
    Def(u"header", D::Block),
    Def(u"hgroup", D::Block),
    Def(u"hr", D::Block),
    Def(u"html", D::Block),
    Def(u"iframe", D::InlineBlock, K::Replaced),
    Def(u"img", D::InlineBlock, K::Replaced),
    Def(u"input", D::InlineBlock, K::Replaced),
    Def(u"legend", D::Block),
    Def(u"li", D::Block),
    Def(u"link", D::None),
    Def(u"listing", D::Block, K::Ordinary, Ws(WhiteSpace::Pre)),
    Def(u"main", D::Block),
    Def(u"marquee", D::InlineBlock),
    Def(u"menu", D::Block),
    Def(u"meta", D::None),
    Def(u"meter", D::InlineBlock, K::Replaced),
    Def(u"nav", D::Block),
    Def(u"nobr", D::Inline, K::Ordinary, Ws(WhiteSpace::NoWrap)),
    Def(u"noembed", D::None),
    Def(u"noframes", D::None),
    Def(u"object", D::InlineBlock, K::Replaced),
    Def(u"ol", D::Block),
    Def(u"optgroup", D::Block, K::OptionGroup),
    Def(u"option", D::Block, K::Option),
    Def(u"p", D::Block, K::Paragraph),
    Def(u"param", D::None),
    Def(u"plaintext", D::Block, K::Ordinary, Ws(WhiteSpace::Pre)),
    Def(u"pre", D::Block, K::Ordinary, Ws(WhiteSpace::Pre)),
    Def(u"progress", D::InlineBlock, K::Replaced),
    Def(u"rp", D::None),
    Def(u"script", D::None),
    Def(u"search", D::Block),
    Def(u"section", D::Block),
    Def(u"select", D::InlineBlock, K::Select),
    Def(u"source", D::None),
    Def(u"style", D::None),
    Def(u"summary", D::Block),
    Def(u"table", D::Block, K::Ordinary, kInheritWhiteSpace, true),
    Def(u"tbody", D::TableRowGroup),
    Def(u"td", D::TableCell),
    Def(u"template", D::None),
    Def(u"textarea", D::InlineBlock, K::Replaced, Ws(WhiteSpace::PreWrap)),
    Def(u"tfoot", D::TableRowGroup),
    Def(u"th", D::TableCell),
    Def(u"thead", D::TableRowGroup),
    Def(u"title", D::None),
    Def(u"tr", D::TableRow),
    Def(u"track", D::None),
    Def(u"ul", D::Block),
    Def(u"video", D::InlineBlock, K::Replaced),
    Def(u"xmp", D::Block, K::Ordinary, Ws(WhiteSpace::Pre)),
};

// The binary search needs the rows in order of UTF-16 code units, with digits before letters: h6
// comes before head. A row out of place may not be found, and its element would silently lose its
// defaults. lower_bound gives the first name not less than the one sought, hence the equality
// test: "custom" lands on "datalist" and yields null.
const HtmlDefault* FindHtmlDefault(std::u16string_view name) {
    auto it = std::lower_bound(std::begin(kHtmlDefaults), std::end(kHtmlDefaults), name,
                               [](const HtmlDefault& d, std::u16string_view n) { return d.name < n; });
    return it != std::end(kHtmlDefaults) && it->name == name ? it : nullptr;
}

// Defaults of an HTML element, including those that its attributes select.
void ApplyHtmlDefaults(const MarkupTree& tree, MarkupNodeId id, BoxStyle& style) {
    std::u16string_view name = tree.Name(id);
    // A name without a row, such as span, keeps the display that a fresh BoxStyle starts with.
    if (const HtmlDefault* d = FindHtmlDefault(name)) {
        style.display = d->display;
        style.kind = d->kind;
        style.table = d->table;
        if (d->whiteSpace != kInheritWhiteSpace) style.whiteSpace = static_cast<WhiteSpace>(d->whiteSpace);
    }
    // The mere presence of hidden counts, whatever its value. These are still defaults: the
    // cascade runs later, so a page rule with display:block shows a hidden paragraph again.
    bool hidden = HasAttribute(tree, id, u"hidden") ||
                  (name == u"input" && AttributeIs(tree, id, u"type", u"hidden")) ||
                  (name == u"dialog" && !HasAttribute(tree, id, u"open")) ||
                  (name == u"audio" && !HasAttribute(tree, id, u"controls"));
    if (hidden) style.display = BoxDisplay::None;
    if ((name == u"td" || name == u"th") && HasAttribute(tree, id, u"nowrap")) style.whiteSpace = WhiteSpace::NoWrap;
    // This must follow the table lookup, which has just set Pre for the same element and would
    // otherwise overwrite PreWrap.
    if (name == u"pre" && HasAttribute(tree, id, u"wrap")) style.whiteSpace = WhiteSpace::PreWrap;
}

// Defaults of an element inside an svg root: text elements hold the text, some containers are
// never rendered, and everything else passes its content on. False for one never rendered.
bool ApplySvgDefaults(std::u16string_view name, BoxStyle& style) {
    // Names are compared exactly, so the mixed case of clipPath or linearGradient matters. The
    // search is linear, and the order of the list is free.
    static constexpr std::u16string_view kNeverRendered[] = {
        u"clipPath", u"defs",    u"desc",           u"filter", u"linearGradient", u"marker", u"mask",
        u"metadata", u"pattern", u"radialGradient", u"script", u"style",          u"symbol", u"title"};
    if (std::find(std::begin(kNeverRendered), std::end(kNeverRendered), name) != std::end(kNeverRendered)) {
        style.display = BoxDisplay::None;
        return false;
    }
    if (name == u"text") {
        style.display = BoxDisplay::Block;
        // The flag is inherited, so a tspan inside the text element still shows its text, while
        // text directly in a g element is dropped by ComputeBoxStyles.
        style.inSvgText = true;
    } else if (name == u"foreignObject") {
        style.display = BoxDisplay::Block;
        // Clearing both flags ends the SVG context for the children: HTML elements in a
        // foreignObject get their usual defaults instead of being rejected by ApplyDefaults. It
        // has to happen after the caller has set inSvg.
        style.inSvg = style.inSvgText = false;
    }
    return true;
}

// MathML: the math element is an atomic inline (or a block, with display="block"), every element
// in it a block of its own, except that a matrix lays out as a table: mtable, mtr and mtd are
// table, row and cell.
void ApplyMathDefaults(const MarkupTree& tree, MarkupNodeId id, const BoxStyle* parent, BoxStyle& style) {
    // Inherited does not pass inMath on, so it tells whether the direct parent is MathML. An
    // element without such a parent is treated as the root, whatever its name; a formula in HTML
    // inside another formula therefore starts afresh.
    bool inMath = parent && parent->inMath;
    std::u16string_view name = tree.Name(id);
    style.inMath = true;
    if (name == u"mi") {
        style.kind = BoxKind::MathIdentifier;
        // mathvariant="normal" keeps the letter upright; the page's own styles still override it,
        // as they override any presentational attribute. Other variants change nothing.
        bool normal = AttributeIs(tree, id, u"mathvariant", u"normal");
        // Either choice replaces the inherited transform, so text-transform:uppercase on a
        // surrounding paragraph does not reach the letter.
        style.textTransform = normal ? TextTransform::None : TextTransform::MathAuto;
    }
    if (!inMath) {
        style.display = AttributeIs(tree, id, u"display", u"block") ? BoxDisplay::Block : BoxDisplay::InlineBlock;
    } else if (name == u"mtr") {
        style.display = BoxDisplay::TableRow;
    } else if (name == u"mtd") {
        style.display = BoxDisplay::TableCell;
    } else {
        style.display = BoxDisplay::Block;
        // A mtable is encoded as the HTML table is: display Block with the table flag set.
        style.table = name == u"mtable";
    }
}

// The element's default style. False when it can never be rendered, whatever the page's styles
// say: anything but SVG inside SVG, and SVG's hidden containers.
bool ApplyDefaults(const MarkupTree& tree, MarkupNodeId id, const BoxStyle* parent, BoxStyle& style) {
    const MarkupNode& node = tree.nodes[id];
    bool parentSvg = parent && parent->inSvg;
    // Returning false also makes the caller skip the cascade, so no page rule can give this
    // element another display.
    if (parentSvg && node.ns != MarkupNamespace::Svg) {
        style.display = BoxDisplay::None;
        return false;
    }
    // A nested svg element takes this branch too, so it does not become an SvgRoot of its own.
    if (parentSvg) {
        style.inSvg = true;
        return ApplySvgDefaults(tree.Name(id), style);
    }
    if (node.ns == MarkupNamespace::Svg && tree.Name(id) == u"svg") {
        style.inSvg = true;
        style.kind = BoxKind::SvgRoot;
    } else if (node.ns == MarkupNamespace::Html) {
        ApplyHtmlDefaults(tree, id, style);
    } else if (node.ns == MarkupNamespace::MathMl) {
        ApplyMathDefaults(tree, id, parent, style);
    }
    return true;
}

// Splits a CSS display value into the box's outer behaviour, which is returned, and two flags for
// its inside, which are set for any value. For example, inline-table gives InlineBlock with table,
// and grid gives Block with flexOrGrid. Comparison is exact, so values must come in lower case.
// Whatever is not listed, such as list-item or flow-root, ends as Block.
BoxDisplay DisplayOf(std::u16string_view v, bool& table, bool& flexOrGrid) {
    table = v == u"table" || v == u"inline-table";
    flexOrGrid = v == u"flex" || v == u"inline-flex" || v == u"grid" || v == u"inline-grid" || v == u"-webkit-box" ||
                 v == u"-webkit-inline-box";
    if (v == u"none") return BoxDisplay::None;
    if (v == u"contents") return BoxDisplay::Contents;
    if (v == u"inline" || v == u"ruby" || v == u"ruby-text" || v == u"ruby-base") return BoxDisplay::Inline;
    // Plain inline has no hyphen and has already been handled; the prefix covers inline-block,
    // inline-flex, inline-grid and inline-table. The -webkit- form does not start that way and
    // needs its own test.
    if (v.starts_with(u"inline-") || v == u"-webkit-inline-box") return BoxDisplay::InlineBlock;
    if (v == u"table-row-group" || v == u"table-header-group" || v == u"table-footer-group")
        return BoxDisplay::TableRowGroup;
    if (v == u"table-row") return BoxDisplay::TableRow;
    if (v == u"table-cell") return BoxDisplay::TableCell;
    if (v == u"table-column" || v == u"table-column-group") return BoxDisplay::TableColumn;
    return BoxDisplay::Block;
}

WhiteSpace WhiteSpaceOf(std::u16string_view v) {
    if (v == u"nowrap") return WhiteSpace::NoWrap;
    if (v == u"pre") return WhiteSpace::Pre;
    if (v == u"pre-wrap") return WhiteSpace::PreWrap;
    if (v == u"pre-line") return WhiteSpace::PreLine;
    if (v == u"break-spaces") return WhiteSpace::BreakSpaces;
    return WhiteSpace::Normal;
}

TextTransform TextTransformOf(std::u16string_view v) {
    if (v == u"uppercase") return TextTransform::Uppercase;
    if (v == u"lowercase") return TextTransform::Lowercase;
    if (v == u"capitalize") return TextTransform::Capitalize;
    if (v == u"math-auto") return TextTransform::MathAuto;
    return TextTransform::None;
}

// Get gives null for a property without a cascaded value, and the default or inherited value then
// stays.
void ApplyCascade(const CascadedValues& cascade, BoxStyle& style) {
    if (const std::u16string* v = cascade.Get(CssProperty::Display)) {
        bool table = false, flexOrGrid = false;
        style.display = DisplayOf(*v, table, flexOrGrid);
        // Both flags are replaced along with the display, so a table element with display:block
        // loses its default table layout.
        style.table = table;
        style.flexOrGrid = flexOrGrid;
    }
    if (const std::u16string* v = cascade.Get(CssProperty::WhiteSpace)) style.whiteSpace = WhiteSpaceOf(*v);
    if (const std::u16string* v = cascade.Get(CssProperty::TextTransform)) style.textTransform = TextTransformOf(*v);
    // Both hidden and collapse count as not visible. The value is inherited, but a descendant with
    // visibility:visible turns it on again.
    if (const std::u16string* v = cascade.Get(CssProperty::Visibility)) style.visible = *v == u"visible";
    const std::u16string* floating = cascade.Get(CssProperty::Float);
    const std::u16string* position = cascade.Get(CssProperty::Position);
    // Relative and sticky positions keep a box in the flow. Without a float or position value the
    // result is false.
    style.outOfFlow =
        (floating && *floating != u"none") || (position && (*position == u"absolute" || *position == u"fixed"));
}

// Floated and absolutely positioned boxes, items of flex and grid containers, and replaced
// elements become what their display value makes of them: block boxes, or atomic inlines.
void Settle(const BoxStyle* parent, BoxStyle& style) {
    bool blockified = style.outOfFlow || (parent && parent->flexOrGrid);
    // None must stay None, or a floated hidden element would appear, and Contents has no box to
    // turn into a block. Otherwise a floated span changes from Inline to Block, and so does a
    // TableCell in a flex container.
    if (blockified && style.display != BoxDisplay::None && style.display != BoxDisplay::Contents)
        style.display = BoxDisplay::Block;
    bool replaced = style.kind == BoxKind::Replaced || style.kind == BoxKind::SvgRoot || style.kind == BoxKind::Select;
    // An img with display:inline becomes InlineBlock, while one that was floated is already Block
    // and stays so.
    if (replaced && style.display == BoxDisplay::Inline) style.display = BoxDisplay::InlineBlock;
}

// Copies just the properties that pass from parent to child. Display is not among them: the
// children of a None box keep their own display, so a reader of the result has to stop at the None
// box itself.
BoxStyle Inherited(const BoxStyle* parent) {
    BoxStyle style;
    if (!parent) return style;
    style.whiteSpace = parent->whiteSpace;
    style.textTransform = parent->textTransform;
    style.visible = parent->visible;
    style.inSvg = parent->inSvg;
    style.inSvgText = parent->inSvgText;
    return style;
}

// Children of a closed details element other than its first summary are not rendered.
void HideClosedDetails(const MarkupTree& tree, MarkupNodeId id, std::vector<bool>& hidden) {
    // With no open attribute, direct children are marked by node id, text nodes included. In a
    // details holding summary S, some text and summary T, the text and T are hidden and S stays.
    // The marks work because children are visited after their parent.
    if (!tree.IsElement(id, MarkupNamespace::Html, u"details") || HasAttribute(tree, id, u"open")) return;
    bool summarySeen = false;
    for (MarkupNodeId c = tree.nodes[id].firstChild; c != kNoMarkupNode; c = tree.nodes[c].nextSibling) {
        bool summary = !summarySeen && tree.IsElement(c, MarkupNamespace::Html, u"summary");
        summarySeen = summarySeen || summary;
        if (!summary) hidden[c] = true;
    }
}

}  // namespace

std::vector<BoxStyle> ComputeBoxStyles(const MarkupTree& tree) {
    PageStyles pageStyles(tree);
    std::vector<BoxStyle> styles(tree.nodes.size());
    std::vector<bool> hidden(tree.nodes.size());
    // Parents come before their children in the node list, so one pass in order suffices.
    for (MarkupNodeId id = 0; id < tree.nodes.size(); ++id) {
        const MarkupNode& node = tree.nodes[id];
        // The vector has its full size from the start, so this pointer stays valid, and the
        // parent's entry is already final when it is read.
        const BoxStyle* parent = node.parent == kNoMarkupNode ? nullptr : &styles[node.parent];
        BoxStyle style = Inherited(parent);
        if (node.isText) {
            // Inside an svg root, text is kept just where a text element or a foreignObject has
            // changed the flags.
            if (style.inSvg && !style.inSvgText) style.display = BoxDisplay::None;
        } else {
            if (ApplyDefaults(tree, id, parent, style)) ApplyCascade(pageStyles.Cascade(id), style);
            // Runs even when the defaults ruled the element out, which does no harm to the result
            // because Settle leaves a None display alone.
            Settle(parent, style);
            HideClosedDetails(tree, id, hidden);
        }
        if (hidden[id]) style.display = BoxDisplay::None;
        styles[id] = style;
    }
    return styles;
}
