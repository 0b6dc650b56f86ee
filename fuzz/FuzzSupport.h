#pragma once
// What the fuzz targets share: writing the files they hand to the core (in a TempFolder of
// support/TestFiles.h), and the input bytes as markup.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/TestFiles.h"

// Replaces the file at path with the bytes; aborts when it cannot (the fuzzer's own fault).
void WriteFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// Bytes that open with FF FE are taken as UTF-16LE units (lone surrogates and all); any other
// bytes as UTF-8, malformed sequences becoming U+FFFD.
std::u16string MarkupFromBytes(const std::uint8_t* data, std::size_t size);
