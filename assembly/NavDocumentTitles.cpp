/*
 * Turns an EPUB 3 navigation document into title lines or into pairs of href and label. The
 * manifest gives the document's href, which is resolved to a file; that file is parsed into a
 * MarkupTree, and both readers start from the nav element that FindTocNav picks. The title block
 * takes the top-level list items, while NavDocumentEntries by default takes the links at any
 * depth. No state is kept between calls, so each reader parses the document again.
 */
#include "assembly/NavDocumentTitles.h"

#include "epub/ChapterPath.h"
#include "book/EpubBook.h"
#include "chapter/ReadChapterText.h"
#include "html/MarkupTree.h"
#include "html/XhtmlTree.h"
#include "text/Ascii.h"
#include "text/Utf.h"

namespace {

// Whether a whitespace-separated list of tokens holds token.
bool HasToken(std::u16string_view list, std::u16string_view token) {
    // Whole tokens are compared, case included: "toc" is found in "toc landmarks" but not in
    // "toc-brief". An empty or all-blank list gives false.
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && IsHtmlSpace(list[i])) ++i;
        std::size_t end = i;
        while (end < list.size() && !IsHtmlSpace(list[end])) ++end;
        if (end > i && list.substr(i, end - i) == token) return true;
        i = end;
    }
    return false;
}

// Navigation documents written without the XHTML namespace still mean their HTML elements.
bool IsElementNamed(const MarkupTree& tree, MarkupNodeId id, std::u16string_view name) {
    const MarkupNode& node = tree.nodes[id];
    return !node.isText && (node.ns == MarkupNamespace::Html || node.ns == MarkupNamespace::Other) &&
           tree.Name(id) == name;
}

MarkupNodeId FirstChildNamed(const MarkupTree& tree, MarkupNodeId parent, std::u16string_view a,
                             std::u16string_view b = {}) {
    // Looks at direct children alone, so a match deeper down is not seen. With two names the
    // earlier child wins, whichever name it has.
    for (MarkupNodeId c = tree.nodes[parent].firstChild; c != kNoMarkupNode; c = tree.nodes[c].nextSibling)
        if (IsElementNamed(tree, c, a) || (!b.empty() && IsElementNamed(tree, c, b))) return c;
    return kNoMarkupNode;
}

// The nav whose epub:type holds "toc", else the first nav. Nodes stand in document order.
MarkupNodeId FindTocNav(const MarkupTree& tree) {
    MarkupNodeId first = kNoMarkupNode;
    // A nav marked as toc ends the search even when an unmarked one stands before it, so the
    // fallback is returned only after every node has been looked at.
    for (MarkupNodeId id = 0; id < tree.nodes.size(); ++id) {
        if (!IsElementNamed(tree, id, u"nav")) continue;
        std::u16string_view type;
        if (FindAttribute(tree, id, u"epub:type", type) && HasToken(type, u"toc")) return id;
        if (first == kNoMarkupNode) first = id;
    }
    return first;
}

// Every text below element, in order and as written; empty when it is all white space, as a
// label of the NCX is.
std::u16string LabelText(const MarkupTree& tree, MarkupNodeId element) {
    std::u16string label;
    // Stays true until a character that is not white space turns up, so an element with no text at
    // all gives an empty label too.
    bool blank = true;
    MarkupNodeId id = tree.nodes[element].firstChild;
    while (id != kNoMarkupNode) {
        const MarkupNode& node = tree.nodes[id];
        if (node.isText) {
            std::u16string_view piece = tree.Text(id);
            label += piece;
            for (char16_t c : piece) blank = blank && IsHtmlSpace(c);
        } else if (node.firstChild != kNoMarkupNode) {
            // The walk goes down without recursion: an element with children hands over to its
            // first child, and one without adds nothing.
            id = node.firstChild;
            continue;
        }
        while (id != element && tree.nodes[id].nextSibling == kNoMarkupNode) id = tree.nodes[id].parent;
        // The climb ends at element itself, which keeps the text of its siblings out. For an a
        // holding "One " and a b with "two", the walk reads "One ", goes down to "two", climbs
        // through b to a and stops with "One two".
        if (id == element) break;
        id = tree.nodes[id].nextSibling;
    }
    return blank ? std::u16string() : label;
}

void AppendLine(std::u16string_view line, std::u16string& text) {
    // An empty line is dropped together with its CR LF, so a missing title or label leaves no
    // blank line inside the block.
    if (line.empty()) return;
    text += line;
    text += u"\r\n";
}

void AppendTocLabels(const MarkupTree& tree, std::u16string& text) {
    MarkupNodeId nav = FindTocNav(tree);
    if (nav == kNoMarkupNode) return;
    MarkupNodeId list = FirstChildNamed(tree, nav, u"ol");
    if (list == kNoMarkupNode) return;
    // Steps through the list's own items; an ol nested in an li is never entered, which keeps the
    // block to the top level.
    for (MarkupNodeId li = tree.nodes[list].firstChild; li != kNoMarkupNode; li = tree.nodes[li].nextSibling) {
        if (!IsElementNamed(tree, li, u"li")) continue;
        // A span counts as well as a link, since a heading that leads nowhere still has a label.
        // An li with neither as a direct child adds no line.
        MarkupNodeId label = FirstChildNamed(tree, li, u"a", u"span");
        if (label != kNoMarkupNode) AppendLine(LabelText(tree, label), text);
    }
}

// The table of contents as a tree, when the document is well-formed.
bool ReadNavTree(const std::u16string& navDocument, MarkupTree& tree) {
    // A tree without nodes counts as a failure, the same as a document that does not parse.
    return BuildXhtmlTree(tree, Utf16ToUtf8(ReadChapterText(navDocument))) && !tree.nodes.empty();
}

}  // namespace

std::u16string NavDocumentHref(const EpubBook& book) {
    // An item marked nav but with an empty href is passed over and the search goes on to the next
    // one.
    for (const ManifestItem& item : book.manifest)
        if (HasToken(item.properties, u"nav") && !item.href.empty()) return item.href;
    return {};
}

std::u16string FindNavDocument(const EpubBook& book) {
    std::u16string href = NavDocumentHref(book);
    // The empty href is caught here so that ResolveChapterPath is asked only about a real one.
    return href.empty() ? std::u16string() : ResolveChapterPath(book, href);
}

void AppendNavDocumentTitles(const EpubBook& book, const std::u16string& navDocument, std::u16string& text) {
    MarkupTree tree;
    // Title and creator come from the book, yet they are written only if the document parses. A
    // parsed document without a usable list still gives those two lines.
    if (ReadNavTree(navDocument, tree)) {
        AppendLine(book.title, text);
        AppendLine(book.creator, text);
        AppendTocLabels(tree, text);
    }
    text += u"\r\n";
}

std::vector<std::pair<std::u16string, std::u16string>> NavDocumentEntries(const std::u16string& navDocument,
                                                                          bool topLevelOnly) {
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    MarkupTree tree;
    if (!ReadNavTree(navDocument, tree)) return entries;
    const MarkupNodeId nav = FindTocNav(tree);
    if (nav == kNoMarkupNode) return entries;
    if (topLevelOnly) {
        const MarkupNodeId list = FirstChildNamed(tree, nav, u"ol");
        if (list == kNoMarkupNode) return entries;
        for (MarkupNodeId li = tree.nodes[list].firstChild; li != kNoMarkupNode; li = tree.nodes[li].nextSibling) {
            if (!IsElementNamed(tree, li, u"li")) continue;
            // Only an a with an href makes a pair. An li labelled by a span has a line in the
            // title block but no pair here, so the two results cannot be matched by position.
            const MarkupNodeId link = FirstChildNamed(tree, li, u"a");
            std::u16string_view href;
            if (link != kNoMarkupNode && FindAttribute(tree, link, u"href", href))
                entries.emplace_back(std::u16string(href), LabelText(tree, link));
        }
        return entries;
    }
    // Nodes stand in document order, a node's descendants right after it and before the next
    // node that is not one of them.
    MarkupNodeId end = nav;
    while (end != kNoMarkupNode && tree.nodes[end].nextSibling == kNoMarkupNode) end = tree.nodes[end].parent;
    // The first id after the nav's subtree. If the nav is node 5, its descendants are 6 to 11 and
    // its next sibling is 12, stop is 12. A nav that is a last child takes the sibling of its
    // nearest ancestor that has one, and without such an ancestor the range runs to the end of the
    // nodes.
    const std::size_t stop = end == kNoMarkupNode ? tree.nodes.size() : tree.nodes[end].nextSibling;
    // Covers everything inside the nav, so a link outside its ol is returned as well. A link with
    // a blank label still gives a pair, with an empty string.
    for (MarkupNodeId id = nav + 1; id < stop; ++id) {
        std::u16string_view href;
        if (IsElementNamed(tree, id, u"a") && FindAttribute(tree, id, u"href", href))
            entries.emplace_back(std::u16string(href), LabelText(tree, id));
    }
    return entries;
}
