/*
 * Reads a book's NCX in two ways: as a block of title lines, and as pairs of target and label.
 * Both rely on the cursor's position: a navPoint that was entered is left again before the next
 * one is sought. AppendLabelOf serves both by appending a line to whatever text it is given.
 */
#include "epub/NavigationTitles.h"

#include "book/EpubBook.h"
#include "xml/XmlCursor.h"

namespace {

// Elements are found by this namespace too, whatever prefix the file writes them with.
constexpr std::u16string_view kNcxNamespace = u"http://www.daisy.org/z3986/2005/ncx/";

// Reads the "text" child of the element just found, leaving the cursor after that element.
void AppendLabelOf(XmlCursor& cursor, const char16_t* labelElement, std::u16string& text) {
    if (!cursor.FindElementInNamespace(labelElement, kNcxNamespace)) return;
    cursor.EnterElement();
    if (cursor.FindElementInNamespace(u"text", kNcxNamespace)) {
        std::u16string label = cursor.GetText();
        if (!label.empty()) text += label + u"\r\n";
    }
    cursor.LeaveElement();
}

// Nested navPoints are not entered, so their labels stay out of the block.
void AppendNavMap(XmlCursor& cursor, std::u16string& text) {
    if (!cursor.FindElementInNamespace(u"navMap", kNcxNamespace)) return;
    cursor.EnterElement();
    while (cursor.FindElementInNamespace(u"navPoint", kNcxNamespace)) {
        cursor.EnterElement();
        AppendLabelOf(cursor, u"navLabel", text);
        cursor.LeaveElement();
    }
    cursor.LeaveElement();
}

// Deep enough for any real table of contents, shallow enough for the call stack.
constexpr int kMaxNavPointDepth = 64;

void CollectNavPoints(XmlCursor& cursor, int depth, int maxDepth,
                      std::vector<std::pair<std::u16string, std::u16string>>& entries) {
    while (cursor.FindElementInNamespace(u"navPoint", kNcxNamespace)) {
        cursor.EnterElement();
        std::u16string label;
        AppendLabelOf(cursor, u"navLabel", label);
        // The line end belongs to the title block; "One" with CR LF, 5 characters, goes back to 3
        // here.
        if (label.ends_with(u"\r\n")) label.resize(label.size() - 2);
        // The search starts again at the first child, so a content element written before its
        // navLabel is found too.
        cursor.ResetChild();
        if (cursor.FindElementInNamespace(u"content", kNcxNamespace)) {
            cursor.EnterElement();
            entries.emplace_back(cursor.GetAttribute(u"src"), std::move(label));
            cursor.LeaveElement();
        }
        cursor.ResetChild();
        // This navPoint's pair is already stored, so parents precede their children. With maxDepth
        // 0 the test 0 < 0 fails at once and the top level alone is read. A navPoint without
        // content gets no pair, yet its children are still read.
        if (depth < maxDepth) CollectNavPoints(cursor, depth + 1, maxDepth, entries);
        cursor.LeaveElement();
    }
}

}  // namespace

std::vector<std::pair<std::u16string, std::u16string>> NavigationEntries(const EpubBook& book, bool topLevelOnly) {
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    XmlCursor cursor;
    if (book.navPath.empty() || !cursor.LoadFile(book.navPath)) return entries;
    if (!cursor.FindElementInNamespace(u"navMap", kNcxNamespace)) return entries;
    cursor.EnterElement();
    CollectNavPoints(cursor, 0, topLevelOnly ? 0 : kMaxNavPointDepth, entries);
    return entries;
}

void AppendNavigationTitles(const EpubBook& book, XmlCursor& cursor, std::u16string& text) {
    if (!book.navPath.empty() && cursor.LoadFile(book.navPath)) {
        // The three reads move one position forward, so title, author and navMap are expected in
        // this order.
        AppendLabelOf(cursor, u"docTitle", text);
        AppendLabelOf(cursor, u"docAuthor", text);
        AppendNavMap(cursor, text);
    }
    text += u"\r\n";
}
