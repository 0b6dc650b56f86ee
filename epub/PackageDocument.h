#pragma once
// Metadata, spine and manifest of the package document, into the book record.

#include <string>
#include <string_view>

struct EpubBook;
class XmlCursor;

// Fills title, creator, publisher, description, language, identifier, spineIdrefs and manifest
// from book.packagePath. A missing or malformed document leaves them empty; nothing is reported.
void ReadPackageDocument(EpubBook& book, XmlCursor& cursor);

// The text of the first element of that Dublin Core name (e.g. u"dc:description") anywhere in the
// loaded document's metadata, found on its own: unlike the book-information block's reading, an
// element written before another one does not hide it. Empty when there is none.
std::u16string FirstMetadataValue(XmlCursor& cursor, std::u16string_view dcName);
