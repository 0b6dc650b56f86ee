// Any bytes as an EPUB, walked chapter by chapter through the C interface: open, then next until
// the end or until the walk is dropped half-way, then close. Every status must be one the header
// names, every chapter well-formed (NUL-terminated UTF-8 of the length given, indexes in order),
// and afterwards nothing may be left but the book and the work root.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "plainleaf/plainleaf.h"
#include "text/Utf.h"

namespace {

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "chapter walk: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TempFolder& scratch = FuzzScratch();
    const std::string book = scratch / "book.epub";
    WriteFuzzFile(book, data, size);
    // The mode, the line ends and where the walk is dropped (0: never) are chosen by things a
    // mutation changes without breaking the archive.
    plainleaf_options options;
    plainleaf_options_init(&options);
    options.mode = size % 2 ? PLAINLEAF_MODE_SPEED : PLAINLEAF_MODE_ACCURACY;
    options.newline = size % 3 ? PLAINLEAF_NEWLINE_CRLF : PLAINLEAF_NEWLINE_LF;
    options.threads = 1 + size % 2;
    const std::size_t dropAfter = size / 6 % 4;

    plainleaf_result result;
    plainleaf_result_init(&result);
    plainleaf_chapters* chapters = nullptr;
    const plainleaf_status opened = plainleaf_chapters_open(book.c_str(), &options, &chapters, &result);
    Require(opened == result.status, "the result's status is not the one returned");
    Require(IsStrictUtf8(result.message), "the message is not UTF-8");
    if (opened != PLAINLEAF_OK) {
        Require(!chapters, "a failed open gave a handle");
        Require(opened < 0 && opened != PLAINLEAF_ERROR_ARGUMENT && opened >= PLAINLEAF_ERROR_NO_MEMORY,
                "an open failed with a status the header does not give for a book");
    } else {
        plainleaf_chapter chapter;
        std::memset(&chapter, 0, sizeof(chapter));
        chapter.size = sizeof(chapter);
        for (std::size_t index = 0;; ++index) {
            if (dropAfter && index == dropAfter) break;
            const plainleaf_status status = plainleaf_chapters_next(chapters, &chapter);
            if (status == PLAINLEAF_END) break;
            Require(status == PLAINLEAF_OK, "next failed on a book that opened");
            Require(chapter.index == index, "chapters out of order");
            Require(chapter.text && chapter.text[chapter.text_length] == '\0', "text not NUL-terminated");
            Require(std::strlen(chapter.text) == chapter.text_length, "a NUL inside the text");
            Require(IsStrictUtf8({chapter.text, chapter.text_length}), "text not UTF-8");
            Require(chapter.href && IsStrictUtf8(chapter.href) && chapter.title && IsStrictUtf8(chapter.title),
                    "href or title not UTF-8");
        }
        plainleaf_chapters_close(chapters);
    }
    CheckNothingLeftBehind(scratch);
    return 0;
}
