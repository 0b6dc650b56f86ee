#include "html/StyleSheet.h"
#include "text/Ascii.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Ancestors searched for a descendant combinator; deeper matches are not looked for.
constexpr int kMaxAncestorSteps = 1024;

// Units from 0x80 up all count, surrogates included, so names outside ASCII stay whole. A
// backslash does not, so ParseCompound rejects a selector with an escape.
bool IsNameChar(char16_t c) { return IsAsciiAlpha(c) || IsAsciiDigit(c) || c == u'-' || c == u'_' || c >= 0x80; }

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsHtmlSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsHtmlSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::u16string WithoutComments(std::u16string_view css) {
    std::u16string out;
    out.reserve(css.size());
    std::size_t i = 0;
    while (i < css.size()) {
        std::size_t open = css.find(u"/*", i);
        if (open == std::u16string_view::npos) open = css.size();
        out.append(css.substr(i, open - i));
        if (open == css.size()) break;
        std::size_t close = css.find(u"*/", open + 2);
        i = close == std::u16string_view::npos ? css.size() : close + 2;
        out.push_back(u' ');
    }
    return out;
}

bool OneOf(std::u16string_view value, std::initializer_list<std::u16string_view> keywords) {
    return std::find(keywords.begin(), keywords.end(), value) != keywords.end();
}

// The comparison is exact, so value must already be trimmed and in lower case. Keywords outside
// these lists, "inherit" among them, make ParseDeclaration drop the declaration.
bool IsValidKeyword(CssProperty property, std::u16string_view value) {
    switch (property) {
        case CssProperty::Display:
            return OneOf(value, {u"none",
                                 u"contents",
                                 u"inline",
                                 u"block",
                                 u"list-item",
                                 u"inline-block",
                                 u"table",
                                 u"inline-table",
                                 u"table-row-group",
                                 u"table-header-group",
                                 u"table-footer-group",
                                 u"table-row",
                                 u"table-cell",
                                 u"table-caption",
                                 u"table-column",
                                 u"table-column-group",
                                 u"flex",
                                 u"inline-flex",
                                 u"grid",
                                 u"inline-grid",
                                 u"flow-root",
                                 u"ruby",
                                 u"ruby-text",
                                 u"ruby-base",
                                 u"-webkit-box",
                                 u"-webkit-inline-box"});
        case CssProperty::WhiteSpace:
            return OneOf(value, {u"normal", u"nowrap", u"pre", u"pre-wrap", u"pre-line", u"break-spaces"});
        case CssProperty::TextTransform:
            return OneOf(value, {u"none", u"uppercase", u"lowercase", u"capitalize", u"math-auto"});
        case CssProperty::Visibility: return OneOf(value, {u"visible", u"hidden", u"collapse"});
        case CssProperty::Float: return OneOf(value, {u"none", u"left", u"right", u"inline-start", u"inline-end"});
        case CssProperty::Position: return OneOf(value, {u"static", u"relative", u"absolute", u"fixed", u"sticky"});
    }
    return false;
}

bool PropertyOf(std::u16string_view name, CssProperty& property) {
    struct Named {
        std::u16string_view name;
        CssProperty property;
    };
    static constexpr Named kProperties[] = {{u"display", CssProperty::Display},
                                            {u"white-space", CssProperty::WhiteSpace},
                                            {u"text-transform", CssProperty::TextTransform},
                                            {u"visibility", CssProperty::Visibility},
                                            {u"float", CssProperty::Float},
                                            {u"position", CssProperty::Position}};
    for (const Named& p : kProperties)
        if (p.name == name) {
            property = p.property;
            return true;
        }
    return false;
}

// On false the declaration may be partly filled, so the caller must discard it. " Display : NONE
// !Important" gives the property Display, the value "none" and important set.
bool ParseDeclaration(std::u16string_view text, CssDeclaration& declaration) {
    std::size_t colon = text.find(u':');
    if (colon == std::u16string_view::npos) return false;
    if (!PropertyOf(ToLowerAscii(Trim(text.substr(0, colon))), declaration.property)) return false;
    std::u16string value = ToLowerAscii(Trim(text.substr(colon + 1)));
    std::size_t bang = value.find(u'!');
    if (bang != std::u16string::npos) {
        std::u16string_view flag = Trim(std::u16string_view(value).substr(bang + 1));
        if (flag != u"important") return false;
        declaration.important = true;
        // The view looks into value itself, so a new string is built before value is replaced.
        value = std::u16string(Trim(std::u16string_view(value).substr(0, bang)));
    }
    if (!IsValidKeyword(declaration.property, value)) return false;
    declaration.value = std::move(value);
    return true;
}

// Parses one compound selector at s[i]; false for anything unsupported.
bool ParseCompound(std::u16string_view s, std::size_t& i, CssCompound& compound, std::uint32_t& specificity) {
    auto readName = [&](std::u16string& name) {
        std::size_t start = i;
        while (i < s.size() && IsNameChar(s[i])) ++i;
        name = std::u16string(s.substr(start, i - start));
        return !name.empty();
    };
    std::size_t start = i;
    if (i < s.size() && s[i] == u'*') {
        ++i;
    } else if (i < s.size() && IsNameChar(s[i])) {
        readName(compound.type);
        specificity += 1;
    }
    while (i < s.size() && (s[i] == u'#' || s[i] == u'.')) {
        bool id = s[i++] == u'#';
        std::u16string name;
        if (!readName(name)) return false;
        if (id) compound.id = std::move(name), specificity += 1u << 16;
        else compound.classes.push_back(std::move(name)), specificity += 1u << 8;
    }
    return i > start && (i == s.size() || IsHtmlSpace(s[i]) || s[i] == u'>');
}

bool ParseSelector(std::u16string_view text, CssSelector& selector) {
    std::u16string_view s = Trim(text);
    std::size_t i = 0;
    while (true) {
        CssCompound compound;
        if (!ParseCompound(s, i, compound, selector.specificity)) return false;
        selector.compounds.push_back(std::move(compound));
        bool space = false;
        while (i < s.size() && IsHtmlSpace(s[i])) ++i, space = true;
        if (i == s.size()) return true;
        char16_t combinator = u' ';
        if (s[i] == u'>') {
            combinator = u'>';
            ++i;
            while (i < s.size() && IsHtmlSpace(s[i])) ++i;
        } else if (!space) {
            return false;
        }
        selector.combinators.push_back(combinator);
    }
}

// Position just past the block that opens at s[open] ('{'), or the end of s.
std::size_t SkipBlock(std::u16string_view s, std::size_t open) {
    // Counting nested braces lets an at-rule such as "@media print { p { } }" be passed as one
    // block. The first character read is the opening brace, so depth is 1 before a closing one can
    // lower it.
    int depth = 0;
    for (std::size_t i = open; i < s.size(); ++i) {
        if (s[i] == u'{') ++depth;
        else if (s[i] == u'}' && --depth == 0) return i + 1;
    }
    return s.size();
}

// The block is parsed once, before the selectors, and its declarations are copied into each rule.
// A bad selector costs only itself: "p, a:hover, td" still gives rules for p and td.
void AddRules(std::u16string_view prelude, std::u16string_view block, std::vector<CssRule>& rules) {
    std::vector<CssDeclaration> declarations = ParseCssDeclarations(block);
    if (declarations.empty()) return;
    std::size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop. A start equal to size is an
    // empty piece after a final comma, which ParseSelector refuses.
    while (start <= prelude.size()) {
        std::size_t comma = prelude.find(u',', start);
        if (comma == std::u16string_view::npos) comma = prelude.size();
        CssRule rule;
        if (ParseSelector(prelude.substr(start, comma - start), rule.selector)) {
            rule.declarations = declarations;
            rules.push_back(std::move(rule));
        }
        start = comma + 1;
    }
}

bool EqualNames(std::u16string_view a, std::u16string_view b, bool caseSensitive) {
    if (caseSensitive) return a == b;
    return EqualsIgnoringAsciiCase(a, b);
}

// All the parts given must hold, and an empty compound, from "*", matches whatever it is tested
// on. Only the type follows the tree's case rule; ids and classes are compared exactly.
bool CompoundMatches(const CssCompound& compound, const MarkupTree& tree, MarkupNodeId element) {
    if (!compound.type.empty() && !EqualNames(compound.type, tree.Name(element), tree.caseSensitiveNames)) return false;
    if (!compound.id.empty()) {
        std::u16string_view id;
        if (!FindAttribute(tree, element, u"id", id) || id != compound.id) return false;
    }
    if (compound.classes.empty()) return true;
    std::vector<std::u16string_view> names = ClassNames(tree, element);
    for (const std::u16string& c : compound.classes)
        if (std::find(names.begin(), names.end(), c) == names.end()) return false;
    return true;
}

}  // namespace

std::vector<CssDeclaration> ParseCssDeclarations(std::u16string_view block) {
    // The block may come with its comments still in it. Text from ParseCssRules has none left and
    // passes through unchanged.
    std::u16string text = WithoutComments(block);
    std::vector<CssDeclaration> declarations;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(u';', start);
        if (end == std::u16string::npos) end = text.size();
        CssDeclaration declaration;
        // Empty pieces, as in "display:none;;", have no colon and fail here. Repeated properties
        // are all kept, in source order.
        if (ParseDeclaration(std::u16string_view(text).substr(start, end - start), declaration))
            declarations.push_back(std::move(declaration));
        start = end + 1;
    }
    return declarations;
}

void ParseCssRules(std::u16string_view sheet, std::vector<CssRule>& rules) {
    std::u16string text = WithoutComments(sheet);
    std::u16string_view s = text;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (IsHtmlSpace(s[i]) || s[i] == u'}')) ++i;
        if (i == s.size()) break;
        std::size_t open = s.find(u'{', i);
        if (s[i] == u'@') {
            std::size_t semicolon = s.find(u';', i);
            i = semicolon < open ? semicolon + 1 : open == std::u16string_view::npos ? s.size() : SkipBlock(s, open);
            continue;
        }
        if (open == std::u16string_view::npos) break;
        std::size_t end = SkipBlock(s, open);
        std::size_t blockEnd = end > open + 1 && s[end - 1] == u'}' ? end - 1 : end;
        AddRules(s.substr(i, open - i), s.substr(open + 1, blockEnd - open - 1), rules);
        i = end;
    }
}

bool CssSelectorMatches(const CssSelector& selector, const MarkupTree& tree, MarkupNodeId element) {
    // The selector must have at least one compound, or this index wraps round. ParseSelector never
    // returns true without one.
    std::size_t k = selector.compounds.size() - 1;
    if (!CompoundMatches(selector.compounds[k], tree, element)) return false;
    MarkupNodeId current = element;
    while (k > 0) {
        char16_t combinator = selector.combinators[k - 1];
        --k;
        // The count starts anew for each combinator, so the bound applies to one climb and not to
        // the whole selector.
        int steps = 0;
        // For '>' the body runs once, for the parent alone. For a descendant it climbs until an
        // ancestor fits, and running out of parents is a failure.
        do {
            current = tree.nodes[current].parent;
            if (current == kNoMarkupNode || ++steps > kMaxAncestorSteps) return false;
        } while (!CompoundMatches(selector.compounds[k], tree, current) && combinator == u' ');
        // A child step leaves the loop whether or not the parent fitted, so the result has to be
        // tested here.
        if (combinator == u'>' && !CompoundMatches(selector.compounds[k], tree, current)) return false;
    }
    return true;
}

std::vector<std::u16string_view> ClassNames(const MarkupTree& tree, MarkupNodeId element) {
    std::vector<std::u16string_view> names;
    std::u16string_view value;
    if (!FindAttribute(tree, element, u"class", value)) return names;
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && IsHtmlSpace(value[i])) ++i;
        std::size_t start = i;
        while (i < value.size() && !IsHtmlSpace(value[i])) ++i;
        if (i > start) names.push_back(value.substr(start, i - start));
    }
    return names;
}
