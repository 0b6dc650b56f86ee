// Whole books through the core: extraction of a 100 MB book, a speed-first conversion of it,
// and a spine of up to 50,000 entries that runs against manifest order.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "BookGenerator.h"
#include "assembly/ConvertBook.h"
#include "book/EpubBook.h"
#include "book/PrepareBook.h"
#include "platform/NativePath.h"
#include "text/Utf.h"

namespace fs = std::filesystem;

namespace {

// The book of a shape, written once per process.
const std::string& GeneratedBook(int chapters, std::size_t chapterBytes, bool shuffled) {
    // The name spells out chapters, chapter size and order, so it serves as both key and file
    // name. Callers hold the returned reference, which stays valid because inserting into a
    // std::map moves no element.
    static std::map<std::string, std::string> books;
    std::string name = "book-" + std::to_string(chapters) + "x" + std::to_string(chapterBytes) + (shuffled ? "s" : "");
    auto found = books.find(name);
    if (found != books.end()) return found->second;
    BookShape shape;
    shape.chapters = chapters;
    shape.chapterBytes = chapterBytes;
    shape.shuffledSpine = shuffled;
    // Small chapters go without pictures; the default of one per ten chapters would add 5,000 of
    // them to a spine of 50,000.
    if (chapterBytes < 4096) shape.images = 0;
    std::string path = ScratchFolder() + "/" + name + ".epub";
    // A failed write is remembered as an empty path and not tried again in this process; Convert
    // tests for it.
    if (!WriteGeneratedBook(path, shape)) path.clear();
    return books[name] = path;
}

std::uint64_t FolderBytes(const std::u16string& folder) {
    std::uint64_t total = 0;
    // With ec given, a folder that cannot be opened yields no entries and so counts as 0 bytes.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(ToNativePath(folder), ec))
        if (entry.is_regular_file(ec)) total += entry.file_size(ec);
    return total;
}

// 400 chapters of 256,000 bytes make 102,400,000 bytes of markup, the 100 MB book.
constexpr int kBigBookChapters = 400;
constexpr std::size_t kBigBookChapterBytes = 250 * 1024;

void ExtractBook(benchmark::State& state) {
    const std::string& path = GeneratedBook(kBigBookChapters, kBigBookChapterBytes, false);
    std::uint64_t extracted = 0;
    for (auto _ : state) {
        auto book = std::make_unique<EpubBook>(Utf8ToUtf16(path));
        if (!PrepareBook(*book)) state.SkipWithError("the book could not be prepared");
        // Measuring and removing the work folder stay off the clock. The size is taken once, as
        // each round unpacks the same book.
        state.PauseTiming();
        if (!extracted) extracted = FolderBytes(book->workFolder);
        book.reset();  // removes the work folder
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * extracted));
}

// A speed-first conversion of a book of the given shape, timed from the archive to the text.
void Convert(benchmark::State& state, const std::string& path) {
    // SkipWithError does not return, but a state skipped before the loop runs no rounds.
    if (path.empty()) state.SkipWithError("the book could not be written");
    const ConvertOptions speedFirst{.mode = SpeedFirst, .withChapterTitles = true};
    std::size_t units = 0;
    for (auto _ : state) {
        auto book = std::make_unique<EpubBook>(Utf8ToUtf16(path));
        std::u16string text = ConvertBook(*book, speedFirst);
        if (text.empty()) state.SkipWithError("the book gave no text");
        units = text.size();
        state.PauseTiming();
        // Destroyed here rather than at the end of the scope, where its cleanup would be timed.
        book.reset();
        state.ResumeTiming();
    }
    // The size of the last round's text, not a rate: 50 million units at two bytes each show as
    // 100.
    state.counters["output MB"] = static_cast<double>(units * sizeof(char16_t)) / 1e6;
}

void ConvertBigBook(benchmark::State& state) {
    Convert(state, GeneratedBook(kBigBookChapters, kBigBookChapterBytes, false));
}

void SpineOutOfOrder(benchmark::State& state) {
    Convert(state, GeneratedBook(static_cast<int>(state.range(0)), 1024, true));
}

}  // namespace

BENCHMARK(ExtractBook)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(ConvertBigBook)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// The sizes are a factor of 8 apart, so time that grows linearly gives a ratio near 8.
BENCHMARK(SpineOutOfOrder)->Arg(6250)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
