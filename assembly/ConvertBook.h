#pragma once
// One book to one text in memory: extraction, package document, optional information and title
// blocks, then every spine chapter in reading order. For the dialog's own writer and for tests;
// the other entry points (ConvertBookToFile, ConvertBookToStream) never hold the whole text.

#include <cstddef>
#include <string>
#include <string_view>

#include "assembly/BookResult.h"
#include "assembly/ConvertOptions.h"

struct EpubBook;

// The longest text a book may give: 2^28 units, a 512 MiB file, ten times the longest real
// books. A spine that names one large chapter thousands of times would otherwise fill all memory
// from a few kilobytes of archive; such a book, like one that exhausts memory anyway, gives
// empty text.
inline constexpr std::size_t kMaxBookTextUnits = std::size_t{1} << 28;

// The whole text (without byte-order mark, CR LF line ends whatever options.form says); empty
// when the book could not be prepared or gave nothing at all. The text is bounded by maxTextUnits
// (at most the usual bound). What the book lacked is left in the record.
std::u16string ConvertBook(EpubBook& book, const ConvertOptions& options, std::size_t maxTextUnits = kMaxBookTextUnits);

// The same from a path, with the outcome; text is empty unless the outcome is Converted.
// characters counts the text's code points; bytesWritten stays 0.
BookResult ConvertBookToString(std::u16string_view source, const ConvertOptions& options, std::u16string& text);
