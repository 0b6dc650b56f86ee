#pragma once
// Everything a conversion is told: how chapters become text, which blocks head the text, how
// many threads convert chapters, the bytes of the result, and when to stop. A value, passed down;
// nothing below the front ends reads process-wide state instead. The stop check's type lives with
// the book record (book/StopCheck.h), since the extraction asks it between members too.

#include <memory>

#include "book/StopCheck.h"
#include "chapter/ConversionMode.h"

struct ChineseConverter;

// How the result's characters become bytes. The default is the system's format: FF FE, UTF-16LE,
// CR LF as the book text has them. The legacy Chinese encodings (no mark) are the program's own
// tables, the same on every system; GBK and Big5 write '?' for a character they cannot hold.
enum class TextEncoding { Utf16Le, Utf8, Utf8WithMark, Utf16Be, Gb18030, Gbk, Big5 };
enum class LineEnding { CrLf, Lf };

struct OutputForm {
    TextEncoding encoding = TextEncoding::Utf16Le;
    LineEnding lineEnding = LineEnding::CrLf;
    bool operator==(const OutputForm&) const = default;
};

struct ConvertOptions {
    ConversionModeValue mode = AccuracyFirst;
    bool withBookInfo = true;        // the book-information block at the head
    bool withChapterTitles = false;  // the chapter-title block after it
    unsigned chapterWorkers = 0;     // threads a book may use at most; 0: one per core (at most eight)
    OutputForm form{};               // for the entry points that give bytes
    StopCheck stop{};                // asked between members and between chapters
    // A character that form.encoding cannot hold fails the book (outcome NotEncodable, nothing
    // written) instead of becoming '?'.
    bool strictEncoding = false;
    // Simplified <-> Traditional for the chapters, their titles and the book information's values
    // (chinese/ChineseConversion.h); null: none. A converter serves one conversion at a time.
    std::shared_ptr<const ChineseConverter> chinese{};
};
