#pragma once
// Unpacks a book into a work folder of its own and finds its package document and navigation file.

#include <cstdint>
#include <string>
#include <string_view>

struct EpubBook;

// Extracts book.sourcePath into a fresh work folder below the work root, then locates the
// package document (and the navigation file, when there is one). True when the package document
// was found; then packagePath names an existing file inside workFolder and contentFolder is its
// folder. The process's current folder is the same afterwards, whatever the outcome.
bool PrepareBook(EpubBook& book);

// The same with a bound of its own on the bytes that the extraction may write (at most the usual
// one). A book that reaches the bound gives false, and its work folder is removed.
bool PrepareBook(EpubBook& book, std::uint64_t maxExtractedBytes);
