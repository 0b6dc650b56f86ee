#pragma once
// One book to one text: extraction, package document, optional information and title blocks,
// then every spine chapter in reading order.

#include <string>

struct EpubBook;

// The whole output text (without byte-order mark); empty when the book could not be prepared or
// gave nothing at all. Chapters are converted in the process-wide ConversionMode.
std::u16string ConvertBook(EpubBook& book, bool withBookInfo, bool withChapterTitles);
