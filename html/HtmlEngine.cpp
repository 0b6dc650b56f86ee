#include "html/HtmlEngine.h"

#include <algorithm>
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
    out.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\n')));
    std::size_t from = 0;
    for (std::size_t lf = text.find(u'\n'); lf != std::u16string_view::npos; lf = text.find(u'\n', from)) {
        out.append(text.substr(from, lf - from));
        out.append(u"\r\n");
        from = lf + 1;
    }
    out.append(text.substr(from));
    return out;
}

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

std::u16string RenderBodyTextUtf8(std::string markup, const std::function<std::string()>& reread) {
    try {
        std::u16string text;
        {
            DropByteOrderMark(markup);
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
        return WithCrLf(text);
    } catch (const std::bad_alloc&) {
        return {};
    }
}
