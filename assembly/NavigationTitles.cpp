/*
 * Walks the NCX file of the book with a single cursor and appends its title, author and top-level
 * entry labels as lines, pairing each EnterElement with a LeaveElement so that the next search
 * runs at the right level.
 */
#include "assembly/NavigationTitles.h"

#include "book/EpubBook.h"
#include "platform/XmlCursor.h"

namespace {

// Reads the "text" child of the element just found, leaving the cursor after that element.
void AppendLabelOf(XmlCursor& cursor, const char16_t* labelElement, std::u16string& text) {
    if (!cursor.FindElement(labelElement)) return;
    cursor.EnterElement();
    if (cursor.FindElement(u"text")) {
        std::u16string label = cursor.GetText();
        if (!label.empty()) text += label + u"\r\n";
    }
    cursor.LeaveElement();
}

void AppendNavMap(XmlCursor& cursor, std::u16string& text) {
    if (!cursor.FindElement(u"navMap")) return;
    cursor.EnterElement();
    // Leaving each navPoint before the next search keeps the loop on the children of navMap, so
    // navPoints nested inside another are not listed.
    while (cursor.FindElement(u"navPoint")) {
        cursor.EnterElement();
        AppendLabelOf(cursor, u"navLabel", text);
        cursor.LeaveElement();
    }
    cursor.LeaveElement();
}

}  // namespace

void AppendNavigationTitles(const EpubBook& book, XmlCursor& cursor, std::u16string& text) {
    if (!book.navPath.empty() && cursor.LoadFile(book.navPath)) {
        AppendLabelOf(cursor, u"docTitle", text);
        AppendLabelOf(cursor, u"docAuthor", text);
        AppendNavMap(cursor, text);
    }
    text += u"\r\n";
}
