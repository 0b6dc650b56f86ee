// Any bytes as an EPUB: extraction into a private work root, location of the package, and the
// whole conversion. Afterwards nothing may be left anywhere but the book itself and the work root
// (with the empty folder that a book that cannot be opened leaves): a member written outside the
// work folder, or a work folder or lock file that outlives its book, stops the run; so does a
// current folder that is not the one before. The archive is then unpacked once on one thread and
// once on three, which must leave the same files and tell of the same damaged members.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "assembly/ConvertBook.h"
#include "book/Archive.h"
#include "book/EpubBook.h"
#include "text/Utf.h"

namespace fs = std::filesystem;

namespace {

// Every file below root with its bytes, every folder as "/", and what the extraction told.
struct Unpacked {
    std::map<std::string, std::string> tree;
    std::vector<std::u16string> damaged;
    ExtractAllOutcome outcome = ExtractAllOutcome::Complete;
    bool opened = false;
};

Unpacked UnpackWith(unsigned threads, const fs::path& book, const fs::path& root) {
    constexpr std::uint64_t kBudget = 64u << 20;
    Unpacked u;
    fs::create_directories(root);
    if (ArchiveHandle reader{OpenArchive(Utf8ToUtf16(book.string()), Utf8ToUtf16(root.string()), kBudget)}) {
        u.opened = true;
        u.outcome = ExtractAllArchiveItems(
            reader.get(), threads, [] { return false; }, [](std::int32_t) {});
        u.damaged = DamagedArchiveItems(reader.get());
    }
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string rel = fs::relative(it->path(), root).string();
        if (it->is_directory() && !it->is_symlink()) {
            u.tree[rel] = "/";
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        u.tree[rel] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Read-only members must not keep the folder from going.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
    return u;
}

void CheckOneThreadAndManyAgree(const TempFolder& scratch) {
    Unpacked one = UnpackWith(1, scratch / "book.epub", scratch / "one");
    Unpacked many = UnpackWith(3, scratch / "book.epub", scratch / "many");
    bool same = one.opened == many.opened && one.outcome == many.outcome;
    // A book that runs out of budget is given up wherever it stood.
    if (same && one.outcome == ExtractAllOutcome::Complete) same = one.tree == many.tree && one.damaged == many.damaged;
    if (!same) {
        std::fprintf(stderr, "one thread and three unpack the archive differently\n");
        std::abort();
    }
}

}  // namespace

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
    CheckOneThreadAndManyAgree(scratch);
    CheckNothingLeftBehind(scratch);
    return 0;
}
