#pragma once
// Metadata, spine and manifest of the package document, into the book record.

struct EpubBook;
class XmlCursor;

// Fills title, creator, publisher, description, language, identifier, spineIdrefs and manifest
// from book.packagePath. A missing or malformed document leaves them empty; nothing is reported.
void ReadPackageDocument(EpubBook& book, XmlCursor& cursor);
