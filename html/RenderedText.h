#pragma once
// An element's rendered text in the sense of innerText: the text of its boxes after CSS white
// space processing, with the line breaks that blocks, paragraphs, br elements and table rows
// require, and tabs between table cells. Line breaks are single line feeds.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "html/BoxStyle.h"
#include "html/MarkupTree.h"

// styles holds one entry per node of tree, as ComputeBoxStyles gives them. An element that is
// not rendered gives its text content.
std::u16string CollectRenderedText(const MarkupTree& tree, const std::vector<BoxStyle>& styles, MarkupNodeId element);

// The rendered text of a body that comes in sections (PageSections), each parsed into a tree of
// its own: the same text as CollectRenderedText gives for the whole body, or a refusal.
class SectionedBodyText {
public:
    // expectedUnits: room to reserve for the text, so that a large one is not copied as it grows.
    explicit SectionedBodyText(std::size_t expectedUnits);
    ~SectionedBodyText();
    SectionedBodyText(const SectionedBodyText&) = delete;
    SectionedBodyText& operator=(const SectionedBodyText&) = delete;

    // Adds the next section: its tree, styles and body, and how many elements below the body it
    // reopens at its start and leaves open at its end. False when its text could depend on
    // another section's (a table, say, or a body that is not a plain block): then the text of
    // the sections is not the body's, and the page must be rendered whole.
    bool Add(const MarkupTree& tree, const std::vector<BoxStyle>& styles, MarkupNodeId body, std::size_t openAtStart,
             std::size_t openAtEnd, bool last);

    std::u16string Take();

private:
    struct State;
    std::unique_ptr<State> state_;
};
