#pragma once
// The little of CSS that decides which text a page shows: the page's own style sheets and style
// attributes, for the properties display, white-space, text-transform, visibility, float and
// position.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "html/MarkupTree.h"

enum class CssProperty : std::uint8_t { Display, WhiteSpace, TextTransform, Visibility, Float, Position };
inline constexpr int kCssPropertyCount = 6;

struct CssDeclaration {
    CssProperty property = CssProperty::Display;
    std::u16string value;  // one keyword, lower case, valid for the property
    bool important = false;
};

// A compound selector: a type (empty for any), an id and classes, all optional.
struct CssCompound {
    std::u16string type;
    std::u16string id;
    std::vector<std::u16string> classes;
};

struct CssSelector {
    std::vector<CssCompound> compounds;  // left to right
    std::vector<char16_t> combinators;   // between compounds: ' ' descendant, '>' child
    std::uint32_t specificity = 0;       // ids, classes and types in three bytes
};

struct CssRule {
    CssSelector selector;
    std::vector<CssDeclaration> declarations;
};

// The declarations of the supported properties in a declaration block; invalid ones are dropped.
std::vector<CssDeclaration> ParseCssDeclarations(std::u16string_view block);

// Appends one rule per selector of the sheet's style rules that have supported declarations.
// Selectors with anything beyond type, class and id selectors and descendant and child
// combinators are skipped, and so are at-rules.
void ParseCssRules(std::u16string_view sheet, std::vector<CssRule>& rules);

// Whether the element matches; ancestors are searched no further than a bounded depth.
bool CssSelectorMatches(const CssSelector& selector, const MarkupTree& tree, MarkupNodeId element);

// The element's class names: its class attribute split at ASCII white space.
std::vector<std::u16string_view> ClassNames(const MarkupTree& tree, MarkupNodeId element);
