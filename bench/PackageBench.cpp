// The package document through the XmlCursor: loading and walking manifest and spine.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "BookGenerator.h"
#include "epub/PackageDocument.h"
#include "book/EpubBook.h"
#include "text/Utf.h"
#include "xml/XmlCursor.h"

namespace {

// A package document of items chapters, written once per size.
std::u16string PackageFile(int items, bool shuffled) {
    BookShape shape;
    shape.chapters = items;
    // Without pictures the manifest holds the chapters, the NCX and the style sheet, which is the
    // count LoadAndWalk checks: 10,000 chapters give 10,002 entries.
    shape.images = 0;
    shape.shuffledSpine = shuffled;
    std::string path = ScratchFolder() + "/package-" + std::to_string(items) + (shuffled ? "-shuffled" : "") + ".opf";
    WriteBenchFile(path, GeneratePackageDocument(shape));
    return Utf8ToUtf16(path);
}

void LoadAndWalk(benchmark::State& state, bool shuffled) {
    const int items = static_cast<int>(state.range(0));
    // Written before the loop, so that generating the document is not timed.
    std::u16string path = PackageFile(items, shuffled);
    for (auto _ : state) {
        // A fresh book and cursor each round keep entries of the last round out of the manifest
        // count; making and destroying them is part of the time.
        EpubBook book;
        book.packagePath = path;
        XmlCursor cursor;
        ReadPackageDocument(book, cursor);
        if (book.manifest.size() != static_cast<std::size_t>(items) + 2) state.SkipWithError("manifest not read");
        benchmark::DoNotOptimize(book.spineIdrefs.data());
    }
    // Items of all rounds over the measured time: 10 rounds of 12,500 items in half a second give
    // 250,000.
    state.counters["items/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * items, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(LoadAndWalk, PackageDocument, false)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAndWalk, PackageItems, true)->Arg(12500)->Arg(100000)->Unit(benchmark::kMillisecond);
