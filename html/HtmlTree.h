#pragma once
// The tree that an HTML parser builds for a page, as browsers build it from tag soup.

#include <string_view>

#include "html/MarkupTree.h"

// Browsers stop nesting elements at this depth, so deeper pages cannot read as they do.
inline constexpr std::size_t kMaxHtmlNestingDepth = 512;

// Fills tree from UTF-8 markup, parsed as HTML. False, with tree in an unspecified state, when
// the page may nest deeper than kMaxHtmlNestingDepth or memory runs out.
bool BuildHtmlTree(MarkupTree& tree, std::string_view utf8);
