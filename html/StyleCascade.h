#pragma once
// Which of the page's own style declarations apply to an element: the rules of the page's style
// elements and the element's style attribute, weighed by importance, origin, specificity and
// order.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "html/MarkupTree.h"
#include "html/StyleSheet.h"

// The winning value of each supported property, where any declaration applies.
struct CascadedValues {
    std::optional<std::u16string> values[kCssPropertyCount];

    const std::u16string* Get(CssProperty p) const {
        const std::optional<std::u16string>& v = values[static_cast<int>(p)];
        return v ? &*v : nullptr;
    }
};

class PageStyles {
public:
    // Reads the style sheets of the tree's style elements (type text/css, for all media or the
    // screen). The tree must outlive this object.
    explicit PageStyles(const MarkupTree& tree);

    CascadedValues Cascade(MarkupNodeId element) const;

private:
    std::vector<std::uint32_t> Candidates(MarkupNodeId element) const;
    std::u16string Key(std::u16string_view type) const;

    const MarkupTree& tree_;
    std::vector<CssRule> rules_;
    // Rules by what their last compound selector requires: an id, a class, a type, or nothing.
    std::unordered_map<std::u16string, std::vector<std::uint32_t>> byId_, byClass_, byType_;
    std::vector<std::uint32_t> universal_;
};
