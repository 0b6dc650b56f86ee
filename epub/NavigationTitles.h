#pragma once
// The chapter-title block: document title, author and top-level table-of-contents labels.

#include <string>
#include <utility>
#include <vector>

struct EpubBook;
class XmlCursor;

// Appends one line (text + CR LF) for each non-empty title, author and top-level navPoint label
// of book.navPath, then a closing CR LF, which is the whole block when there is no NCX.
void AppendNavigationTitles(const EpubBook& book, XmlCursor& cursor, std::u16string& text);

// Every navPoint of book.navPath, nested ones included, in document order: its content's src
// (as written, fragment and all) and its label. Empty when there is no NCX. topLevelOnly: the
// navMap's own navPoints alone.
std::vector<std::pair<std::u16string, std::u16string>> NavigationEntries(const EpubBook& book,
                                                                         bool topLevelOnly = false);
