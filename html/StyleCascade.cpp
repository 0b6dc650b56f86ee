/*
 * Works out which declared value wins for each CSS property of an element. The constructor parses
 * the tree's style elements once into one rule list and files each rule's index under a single key
 * of its last compound. Cascade then gathers candidate rules by the element's id, classes and
 * name, confirms each with the full selector match, adds the style attribute and lets Winners keep
 * the strongest declaration per property.
 */
#include "html/StyleCascade.h"
#include "text/Ascii.h"

#include <algorithm>

namespace {

bool IsStyleSheet(const MarkupTree& tree, MarkupNodeId id) {
    const MarkupNode& node = tree.nodes[id];
    if (node.isText || (node.ns != MarkupNamespace::Html && node.ns != MarkupNamespace::Svg) ||
        tree.Name(id) != u"style")
        return false;
    std::u16string_view type, media;
    // An empty type counts as CSS, like a missing one.
    if (FindAttribute(tree, id, u"type", type) && !type.empty() && !AttributeIs(tree, id, u"type", u"text/css"))
        return false;
    return !FindAttribute(tree, id, u"media", media) || media.empty() ||
           media.find(u"all") != std::u16string_view::npos || media.find(u"screen") != std::u16string_view::npos;
}

std::u16string TextOf(const MarkupTree& tree, MarkupNodeId id) {
    std::u16string text;
    for (MarkupNodeId c = tree.nodes[id].firstChild; c != kNoMarkupNode; c = tree.nodes[c].nextSibling)
        if (tree.nodes[c].isText) text.append(tree.Text(c));
    return text;
}

// The winning declaration of each property: important before normal, style attribute before
// style sheet, then higher specificity, then later order.
class Winners {
public:
    void Consider(const CssDeclaration& d, bool inlineStyle, std::uint32_t specificity, std::uint32_t order) {
        // One number compares all criteria at once: an important sheet declaration has at least
        // 2^62 and beats a normal inline one at 2^61. Specificity must stay below 2^29 or it would
        // run into the inline bit.
        std::uint64_t priority = (std::uint64_t{d.important} << 62) | (std::uint64_t{inlineStyle} << 61) |
                                 (std::uint64_t{specificity} << 32) | order;
        Winner& w = winners_[static_cast<int>(d.property)];
        // Equal priorities go to the later call, which settles repeats of a property within one
        // rule or one style attribute.
        if (!w.value || priority >= w.priority) w = {priority, &d.value};
    }

    CascadedValues Values() const {
        CascadedValues out;
        for (int p = 0; p < kCssPropertyCount; ++p)
            if (winners_[p].value) out.values[p] = *winners_[p].value;
        return out;
    }

private:
    struct Winner {
        std::uint64_t priority = 0;
        // Borrowed from the declaration, which must live until Values copies the text.
        const std::u16string* value = nullptr;
    };
    Winner winners_[kCssPropertyCount];
};

}  // namespace

PageStyles::PageStyles(const MarkupTree& tree) : tree_(tree) {
    for (MarkupNodeId id = 0; id < tree.nodes.size(); ++id)
        if (IsStyleSheet(tree, id)) ParseCssRules(TextOf(tree, id), rules_);
    // The index doubles as the rule's order in the cascade, so rules_ must not be rearranged
    // afterwards.
    for (std::uint32_t r = 0; r < rules_.size(); ++r) {
        const CssCompound& last = rules_[r].selector.compounds.back();
        if (!last.id.empty()) byId_[last.id].push_back(r);
        else if (!last.classes.empty()) byClass_[last.classes.front()].push_back(r);
        else if (!last.type.empty()) byType_[Key(last.type)].push_back(r);
        else universal_.push_back(r);
    }
}

CascadedValues PageStyles::Cascade(MarkupNodeId element) const {
    Winners winners;
    for (std::uint32_t r : Candidates(element)) {
        const CssRule& rule = rules_[r];
        if (CssSelectorMatches(rule.selector, tree_, element))
            for (const CssDeclaration& d : rule.declarations) winners.Consider(d, false, rule.selector.specificity, r);
    }
    std::u16string_view attribute;
    // Declared out here because winners points into it until the return.
    std::vector<CssDeclaration> inlineStyle;
    if (tree_.nodes[element].ns != MarkupNamespace::Other && FindAttribute(tree_, element, u"style", attribute)) {
        inlineStyle = ParseCssDeclarations(attribute);
        for (const CssDeclaration& d : inlineStyle) winners.Consider(d, true, 0, 0);
    }
    return winners.Values();
}

// Rules that may match the element, to be confirmed by their whole selector.
std::vector<std::uint32_t> PageStyles::Candidates(MarkupNodeId element) const {
    std::vector<std::uint32_t> out;
    if (rules_.empty()) return out;
    out = universal_;
    auto add = [&](const auto& map, std::u16string_view key) {
        auto it = map.find(std::u16string(key));
        if (it != map.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    };
    std::u16string_view id;
    if (FindAttribute(tree_, element, u"id", id)) add(byId_, id);
    for (std::u16string_view c : ClassNames(tree_, element)) add(byClass_, c);
    add(byType_, Key(tree_.Name(element)));
    // Sorting brings equal indexes together, as unique drops only neighbours.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Type selectors match HTML names in any case, XML names exactly.
std::u16string PageStyles::Key(std::u16string_view type) const {
    // Filing and lookup both use this, so their keys agree.
    return tree_.caseSensitiveNames ? std::u16string(type) : ToLowerAscii(type);
}
