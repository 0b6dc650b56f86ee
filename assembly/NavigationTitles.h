#pragma once
// The chapter-title block: document title, author and top-level table-of-contents labels.

#include <string>

struct EpubBook;
class XmlCursor;

// Appends one line (text + CR LF) for each non-empty title, author and top-level navPoint label
// of book.navPath, then a closing CR LF, which is the whole block when there is no NCX.
void AppendNavigationTitles(const EpubBook& book, XmlCursor& cursor, std::u16string& text);
