#pragma once
// What the fuzz targets share: writing the files they hand to the core (in a TempFolder of
// support/TestFiles.h), and the input bytes as markup.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/TestFiles.h"

// The scratch folder of a fuzz target's run, which holds the work root (XDG_CACHE_HOME) too.
const TempFolder& FuzzScratch();

// Aborts when anything is left in scratch but book.epub and the work root (with the empty folder
// that a book that cannot be opened leaves): a member written outside the work folder, or a work
// folder or lock file that outlives its book.
void CheckNothingLeftBehind(const TempFolder& scratch);

// Replaces the file at path with the bytes; aborts when it cannot (the fuzzer's own fault).
void WriteFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// Bytes that open with FF FE are taken as UTF-16LE units (lone surrogates and all); any other
// bytes as UTF-8, malformed sequences becoming U+FFFD.
std::u16string MarkupFromBytes(const std::uint8_t* data, std::size_t size);
