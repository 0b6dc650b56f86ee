#pragma once
// One chapter file to UTF-16 text, markup kept: the encoding comes from the file's first bytes or,
// without a byte-order mark, from a structural UTF-8 test.

#include <cstddef>
#include <string>
#include <string_view>

enum class TextFileKind { Unreadable, Utf16LE, Utf16BE, Utf8, Ansi };

// Empty text whatever goes wrong (missing, unreadable, 4 GiB or larger), and for a file whose
// opening is that of a binary format (IsBinaryFileOpening) unless a byte-order mark comes first.
std::u16string ReadChapterText(std::u16string_view path);

// A chapter file's markup from one reading: the file's own bytes when they are UTF-8 that
// ReadChapterText would decode unchanged (strictly valid, no NUL; byte-order mark left out),
// which spares a chapter its UTF-16 copy; otherwise ReadChapterText's text.
struct ChapterMarkup {
    bool isUtf8 = false;
    std::string utf8;     // when isUtf8
    std::u16string text;  // otherwise
};
ChapterMarkup ReadChapterMarkup(std::u16string_view path);

TextFileKind ClassifyTextFile(std::u16string_view path);

// The same decision on bytes already read (the whole file).
TextFileKind ClassifyTextBytes(std::string_view bytes);

// Whether the bytes open like a picture, font, sound, film, PDF, OLE compound file or ZIP
// archive. RTF is text and not among them.
bool IsBinaryFileOpening(std::string_view bytes);

// Byte structure only: lead bytes and their continuation bytes, no range checks. Pure 7-bit text
// and an empty run give false.
bool IsUtf8Text(const unsigned char* bytes, std::ptrdiff_t count);

// Exchanges the two bytes of every UTF-16 unit, in place.
void SwapByteOrder(std::u16string& text);
