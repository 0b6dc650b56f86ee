#pragma once
// How deep an HTML parser may nest the elements of a page, judged from its tags alone, so that
// pathological nesting can be refused before a parser whose work grows with the depth sees it.

#include <cstddef>
#include <string_view>

// Follows the tree builder's main rules for closing elements (end tags in scope, implied ends of
// p, li, dt, dd, option and table parts, misnested formatting elements left open, and the list
// of formatting elements that can be reopened). Errs on the deep side. Returns as soon as the
// estimate exceeds limit, with a value above limit.
std::size_t EstimateHtmlNestingDepth(std::string_view html, std::size_t limit);
