// Chapter decoding: the UTF-8 test and the UTF-8 decoder in MB/s of file bytes, and one chapter
// of up to 200 MB read and converted in either mode.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "BookGenerator.h"
#include "chapter/ChapterFileToText.h"
#include "chapter/ReadChapterText.h"
#include "text/Utf.h"

namespace {

const std::string& ChapterBytes() {
    static const std::string bytes = TypicalMarkupUtf8(8 << 20);
    return bytes;
}

void IsUtf8TextOnChapters(benchmark::State& state) {
    const std::string& bytes = ChapterBytes();
    for (auto _ : state) {
        bool utf8 =
            IsUtf8Text(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::ptrdiff_t>(bytes.size()));
        benchmark::DoNotOptimize(utf8);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void Utf8ToUtf16OnChapters(benchmark::State& state) {
    const std::string& bytes = ChapterBytes();
    for (auto _ : state) {
        std::u16string text = Utf8ToUtf16(bytes);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// One chapter file of the given size in MB, a whole XHTML page of a novel's prose, read and
// converted as the program converts a chapter, in the given mode.
void LongChapter(benchmark::State& state, ConversionModeValue mode) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    std::string path = ScratchFolder() + "/long-chapter-" + std::to_string(state.range(0)) + ".xhtml";
    {
        BenchRandom random(11);
        if (!WriteBenchFile(path, GenerateProseChapterMarkup(random, 1, bytes)))
            state.SkipWithError("cannot write the chapter file");
    }
    std::u16string wide = Utf8ToUtf16(path);
    for (auto _ : state) {
        std::u16string text = ChapterFileToText(wide, mode);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    std::remove(path.c_str());
}

}  // namespace

BENCHMARK(IsUtf8TextOnChapters);
BENCHMARK(Utf8ToUtf16OnChapters)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LongChapter, Speed, SpeedFirst)->Arg(25)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(LongChapter, Accuracy, AccuracyFirst)
    ->Arg(25)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
