#pragma once
// What a book's package document says of it.

#include <string>
#include <string_view>

#include "assembly/BookResult.h"

struct BookMetadata {
    std::u16string title, creator, publisher, description;  // as the book-information block has them
    std::u16string language, identifier;                    // the first dc:language and dc:identifier
};

// Unpacks the book and reads its package document into out. Converted when it was read;
// NotOpened (with the problem) when the book did not open. No chapter is converted.
BookResult ReadBookMetadata(std::u16string_view source, BookMetadata& out);
