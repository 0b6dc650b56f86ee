// Any bytes as an EPUB: extraction into a private work root, location of the package, and the
// whole conversion. Afterwards nothing may be left anywhere but the book itself and the work root
// (with the empty folder that a book that cannot be opened leaves): a member written outside the
// work folder, or a work folder or lock file that outlives its book, stops the run; so does a
// current folder that is not the one before.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "assembly/ConvertBook.h"
#include "book/EpubBook.h"
#include "text/Utf.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TempFolder& scratch = FuzzScratch();
    WriteFuzzFile(scratch / "book.epub", data, size);
    // Both chapter paths, chosen by something a mutation changes without breaking the archive.
    const ConvertOptions options{.mode = size % 2 ? SpeedFirst : AccuracyFirst, .withChapterTitles = true};
    std::error_code ec;
    static const fs::path before = fs::current_path();
    {
        EpubBook book(Utf8ToUtf16(scratch / "book.epub"));
        ConvertBook(book, options);
    }
    if (fs::current_path(ec) != before) {
        std::fprintf(stderr, "the current folder moved to %s\n", fs::current_path(ec).c_str());
        std::abort();
    }
    CheckNothingLeftBehind(scratch);
    return 0;
}
