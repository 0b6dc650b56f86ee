#include "assembly/BookMetadata.h"

#include <iterator>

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
    if (!cursor.LoadFile(book.packagePath)) return ResultOf(book, BookOutcome::Converted);
    std::u16string* fields[] = {&out.title,       &out.creator,  &out.publisher,
                                &out.description, &out.language, &out.identifier};
    const char16_t* names[] = {u"dc:title",       u"dc:creator",  u"dc:publisher",
                               u"dc:description", u"dc:language", u"dc:identifier"};
    for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i] = FirstMetadataValue(cursor, names[i]);
    return ResultOf(book, BookOutcome::Converted);
}
