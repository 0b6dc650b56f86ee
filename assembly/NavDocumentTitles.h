#pragma once
// The chapter-title block from an EPUB 3 navigation document, for books without an NCX.

#include <string>
#include <utility>
#include <vector>

struct EpubBook;

// The file of the first manifest item whose properties hold the token "nav"; empty when there is
// none or its href names no file of the book.
std::u16string FindNavDocument(const EpubBook& book);

// The href of that item as the manifest writes it; empty when there is none.
std::u16string NavDocumentHref(const EpubBook& book);

// Appends the block in the NCX block's layout: the book's title and creator (each when not
// empty), the label of each top-level entry of the document's table of contents, then a closing
// CR LF. A document that is not well-formed XML gives the closing CR LF alone.
void AppendNavDocumentTitles(const EpubBook& book, const std::u16string& navDocument, std::u16string& text);

// Every link of the document's table of contents, nested ones included, in document order: its
// href (as written, fragment and all) and its label. Empty when the document is not well-formed.
// topLevelOnly: the links of the list's own items alone (the entries of the chapter-title block).
std::vector<std::pair<std::u16string, std::u16string>> NavDocumentEntries(const std::u16string& navDocument,
                                                                          bool topLevelOnly = false);
