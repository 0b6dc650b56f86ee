#pragma once
// One chapter file to its plain text: ReadChapterText and MarkupToText in one step.

#include <string>
#include <string_view>

#include "chapter/ConversionMode.h"

// MarkupToText(ReadChapterText(path), mode), with the chapter's markup held once: as the file's
// own bytes where it is plain UTF-8, and let go before the text is made whole. Where the
// accuracy-first path needs the markup again (the engine reading a page as HTML, or the scanner
// after the engine gave nothing), the file is read again.
std::u16string ChapterFileToText(std::u16string_view path, ConversionModeValue mode);
