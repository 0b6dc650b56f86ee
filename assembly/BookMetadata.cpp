#include "assembly/BookMetadata.h"

#include "assembly/BookText.h"
#include "epub/PackageDocument.h"
#include "book/EpubBook.h"
#include "book/PrepareBook.h"
#include "xml/XmlCursor.h"

BookResult ReadBookMetadata(std::u16string_view source, BookMetadata& out) {
    out = {};
    EpubBook book{std::u16string(source)};
    if (!PrepareBook(book)) return ResultOf(book, BookOutcome::NotOpened);
    XmlCursor cursor;
    ReadPackageDocument(book, cursor);
    out = {book.title, book.creator, book.publisher, book.description, book.language, book.identifier};
    return ResultOf(book, BookOutcome::Converted);
}
