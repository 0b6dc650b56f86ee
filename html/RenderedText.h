#pragma once
// An element's rendered text in the sense of innerText: the text of its boxes after CSS white
// space processing, with the line breaks that blocks, paragraphs, br elements and table rows
// require, and tabs between table cells. Line breaks are single line feeds.

#include <string>
#include <vector>

#include "html/BoxStyle.h"
#include "html/MarkupTree.h"

// styles holds one entry per node of tree, as ComputeBoxStyles gives them. An element that is
// not rendered gives its text content.
std::u16string CollectRenderedText(const MarkupTree& tree, const std::vector<BoxStyle>& styles,
                                   MarkupNodeId element);
