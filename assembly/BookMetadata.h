#pragma once
// What a book's package document says of it.

#include <string>
#include <string_view>

#include "assembly/BookResult.h"

struct BookMetadata {
    // The first of each Dublin Core element in the metadata, each found on its own (the
    // book-information block reads the four it shows in order, so it may skip one).
    std::u16string title, creator, publisher, description, language, identifier;
};

// Unpacks the book and reads its package document into out. Converted when it was read;
// NotOpened (with the problem) when the book did not open. No chapter is converted.
BookResult ReadBookMetadata(std::u16string_view source, BookMetadata& out);
