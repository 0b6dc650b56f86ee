#include "html/HtmlEngine.h"

#include <new>
#include <vector>

#include "html/BoxStyle.h"
#include "html/HtmlTree.h"
#include "html/MarkupTree.h"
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

std::u16string WithCrLf(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() + text.size() / 16);
    for (char16_t c : text) {
        if (c == u'\n') out.push_back(u'\r');
        out.push_back(c);
    }
    return out;
}

}  // namespace

std::u16string RenderBodyText(std::u16string_view markup) {
    if (!markup.empty() && markup.front() == 0xFEFF) markup.remove_prefix(1);
    try {
        std::string utf8 = Utf16ToUtf8(markup);
        MarkupTree tree;
        MarkupNodeId body = kNoMarkupNode;
        // Well-formed XML without an XHTML body reads as what it most likely is: HTML.
        if (BuildXhtmlTree(tree, utf8)) body = FindBody(tree);
        if (body == kNoMarkupNode && BuildHtmlTree(tree, utf8)) body = FindBody(tree);
        if (body == kNoMarkupNode) return {};
        std::vector<BoxStyle> styles = ComputeBoxStyles(tree);
        return WithCrLf(CollectRenderedText(tree, styles, body));
    } catch (const std::bad_alloc&) {
        return {};
    }
}
