#include "html/HtmlEngine.h"

#include <algorithm>
#include <new>
#include <vector>

#include "html/BoxStyle.h"
#include "html/HtmlTree.h"
#include "html/MarkupTree.h"
#include "html/PageSections.h"
#include "html/RenderedText.h"
#include "text/Utf.h"
#include "html/XhtmlTree.h"

namespace {

// The body as the document's body attribute finds it: the first body (or frameset) child of
// an html root element.
MarkupNodeId FindBody(const MarkupTree& tree) {
    if (tree.nodes.empty() || !tree.IsElement(0, MarkupNamespace::Html, u"html")) return kNoMarkupNode;
    for (MarkupNodeId c = tree.nodes[0].firstChild; c != kNoMarkupNode; c = tree.nodes[c].nextSibling)
        if (tree.IsElement(c, MarkupNamespace::Html, u"body") || tree.IsElement(c, MarkupNamespace::Html, u"frameset"))
            return c;
    return kNoMarkupNode;
}

// In place, so that a large text is not held twice.
void LineFeedsToCrLf(std::u16string& text) {
    auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\n'));
    if (feeds == 0) return;
    std::size_t from = text.size();
    text.resize(text.size() + feeds);
    char16_t* units = text.data();
    std::size_t to = text.size();
    // From the end, each run after a line feed moves up by the number of feeds before it.
    while (feeds > 0) {
        std::size_t lf = from;
        while (units[lf - 1] != u'\n') --lf;
        std::size_t run = from - lf;
        std::char_traits<char16_t>::move(units + to - run, units + lf, run);
        to -= run;
        units[--to] = u'\n';
        units[--to] = u'\r';
        from = lf - 1;
        --feeds;
    }
}

// Pages this large are rendered a section at a time when they can be.
constexpr std::size_t kSectionedPageBytes = std::size_t{16} << 20;
constexpr std::size_t kSectionBytes = std::size_t{1} << 20;

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// A byte-order mark left at the start of the markup is no part of the page.
void DropByteOrderMark(std::string& utf8) {
    if (utf8.starts_with(kUtf8ByteOrderMark)) utf8.erase(0, kUtf8ByteOrderMark.size());
}

}  // namespace

std::u16string RenderBodyText(std::u16string_view markup) {
    try {
        return RenderBodyTextUtf8(Utf16ToUtf8(markup), [markup] { return Utf16ToUtf8(markup); });
    } catch (const std::bad_alloc&) {
        return {};
    }
}

namespace {

std::optional<std::u16string> RenderSections(std::string_view utf8, std::size_t sectionBytes) {
    PageSections sections;
    if (!SplitPageSections(utf8, sectionBytes, sections)) return std::nullopt;
    // The text is about as long as the markup, seldom longer: room for that much spares the
    // copies of a growing string.
    SectionedBodyText text(utf8.size());
    for (std::size_t i = 0; i < sections.sections.size(); ++i) {
        MarkupTree tree;
        std::string document = SectionDocument(sections, i);
        if (!BuildXhtmlTreeInPlace(tree, document)) return std::nullopt;
        std::string().swap(document);
        MarkupNodeId body = FindBody(tree);
        if (body == kNoMarkupNode) return std::nullopt;
        const PageSection& section = sections.sections[i];
        if (!text.Add(tree, ComputeBoxStyles(tree), body, section.openAtStart.size(), section.openAtEnd.size(),
                      i + 1 == sections.sections.size()))
            return std::nullopt;
    }
    std::u16string out = text.Take();
    LineFeedsToCrLf(out);
    return out;
}

}  // namespace

std::optional<std::u16string> RenderBodyTextInSections(std::string_view utf8, std::size_t sectionBytes) {
    try {
        return RenderSections(utf8, sectionBytes);
    } catch (const std::bad_alloc&) {
        return std::nullopt;  // the whole page may still fit
    }
}

std::u16string RenderBodyTextUtf8(std::string markup, const std::function<std::string()>& reread) {
    try {
        std::u16string text;
        {
            DropByteOrderMark(markup);
            if (markup.size() >= kSectionedPageBytes) {
                if (auto sectioned = RenderBodyTextInSections(markup, kSectionBytes)) return std::move(*sectioned);
            }
            MarkupTree tree;
            MarkupNodeId body = kNoMarkupNode;
            // Well-formed XML without an XHTML body reads as what it most likely is: HTML.
            if (BuildXhtmlTreeInPlace(tree, markup)) body = FindBody(tree);
            if (body == kNoMarkupNode) {
                markup = reread();
                DropByteOrderMark(markup);
                if (BuildHtmlTree(tree, markup)) body = FindBody(tree);
            }
            if (body == kNoMarkupNode) return {};
            // What is done with goes as soon as it is done with, which bounds a huge chapter's peak.
            std::string().swap(markup);
            std::vector<BoxStyle> styles = ComputeBoxStyles(tree);
            text = CollectRenderedText(tree, styles, body);
        }
        LineFeedsToCrLf(text);
        return text;
    } catch (const std::bad_alloc&) {
        return {};
    }
}
