#pragma once
// One book to one text: extraction, package document, optional information and title blocks,
// then every spine chapter in reading order.

#include <cstddef>
#include <string>

struct EpubBook;

// The whole output text (without byte-order mark); empty when the book could not be prepared or
// gave nothing at all. Chapters are converted in the process-wide ConversionMode.
std::u16string ConvertBook(EpubBook& book, bool withBookInfo, bool withChapterTitles);

// The longest text a book may give: 2^28 units, a 512 MiB file, ten times the longest real
// books. A spine that names one large chapter thousands of times would otherwise fill all memory
// from a few kilobytes of archive; such a book, like one that exhausts memory anyway, gives
// empty text.
inline constexpr std::size_t kMaxBookTextUnits = std::size_t{1} << 28;

// The same with a bound of its own on the text (at most the usual one), and the chapters on as
// many threads as ChapterWorkerCount(workers) gives.
std::u16string ConvertBook(EpubBook& book, bool withBookInfo, bool withChapterTitles, std::size_t maxTextUnits,
                           unsigned workers = 0);
