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
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "assembly/ConvertBook.h"
#include "book/EpubBook.h"
#include "text/Utf.h"

namespace fs = std::filesystem;

namespace {

const TempFolder& Scratch() {
    static TempFolder folder("plainleaf-fuzz");
    static bool ready = [] {
        setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        return true;
    }();
    (void)ready;
    return folder;
}

void CheckNothingLeftBehind(const TempFolder& scratch) {
    const std::set<std::string> allowed = {"book.epub", "cache", "cache/plainleaf", "cache/plainleaf/book"};
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(scratch.path(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string rel = fs::relative(it->path(), scratch.path()).string();
        bool emptyFolder = rel != "cache/plainleaf/book" || fs::is_empty(it->path());
        if (!allowed.count(rel) || !emptyFolder) {
            std::fprintf(stderr, "left behind: %s\n", rel.c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TempFolder& scratch = Scratch();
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
