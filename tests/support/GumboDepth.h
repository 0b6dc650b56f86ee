#pragma once
// The depth of the tree that gumbo builds for a page: what the nesting estimate must never fall
// short of (tests/html/HtmlNestingTest.cpp).

#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

// Levels the nesting estimate leaves out: the html and body elements, which the parser puts in
// place whether or not the page writes them, and the one empty element that a stray </p> or </br>
// makes at the bottom of the tree (it can hold nothing, so it adds one level at most).
inline constexpr std::size_t kUncountedHtmlDepth = 3;

// Elements on the longest chain from the document element down, the document element included.
inline std::size_t GumboTreeDepth(std::string_view utf8) {
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.data(), utf8.size());
    std::size_t deepest = 0;
    std::vector<std::pair<const GumboNode*, std::size_t>> stack{{output->root, 1}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        const GumboVector& children = node->v.element.children;
        for (unsigned k = 0; k < children.length; ++k) {
            auto* child = static_cast<const GumboNode*>(children.data[k]);
            if (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE)
                stack.push_back({child, depth + 1});
        }
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return deepest;
}
