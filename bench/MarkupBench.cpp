// Markup to text, both paths: throughput on typical chapter markup, and each adversarial shape
// at n and 8n units.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BookGenerator.h"
#include "chapter/MarkupToText.h"
#include "chapter/MarkupToTextByEngine.h"
#include "text/Utf.h"

namespace {

std::u16string Repeated(std::u16string_view piece, std::size_t units) {
    std::u16string text;
    text.reserve(units + piece.size());
    while (text.size() < units) text += piece;
    text.resize(units);
    return text;
}

std::u16string TypicalMarkup(std::size_t units) {
    static const std::u16string sample = Utf8ToUtf16(TypicalMarkupUtf8(4 << 20));
    return Repeated(sample, units);
}

// One whole chapter as a book holds it: a single well-formed XHTML document of about 250 KB, in
// the generator's mixed shape or its prose shape. (TypicalMarkup cuts a run of such chapters off
// mid-document, which the engine reads through its HTML parser.)
std::u16string MixedChapter(std::size_t) {
    static const std::u16string chapter = [] {
        BenchRandom random(7);
        return Utf8ToUtf16(GenerateChapterMarkup(random, 1, 250 * 1024, 40));
    }();
    return chapter;
}

std::u16string ProseChapter(std::size_t) {
    static const std::u16string chapter = [] {
        BenchRandom random(7);
        return Utf8ToUtf16(GenerateProseChapterMarkup(random, 1, 250 * 1024));
    }();
    return chapter;
}

// Every shape of input that a careless scanner or parser handles in quadratic time.
std::u16string AllOpenings(std::size_t units) { return std::u16string(units, u'<'); }
std::u16string OpeningsWithoutClose(std::size_t units) { return Repeated(u"word <tag a=1 ", units); }
std::u16string UnclosedBeforeClosed(std::size_t units) { return Repeated(u"x<y<z>", units); }
std::u16string ScriptsWithoutEnd(std::size_t units) { return Repeated(u"<script>document.write('<b>x</b>');", units); }
std::u16string StylesWithoutEnd(std::size_t units) { return Repeated(u"<style>p{margin:0}", units); }
std::u16string Ampersands(std::size_t units) { return Repeated(u"ab&c d&amp;e&#8220;", units); }
std::u16string DeepNesting(std::size_t units) {
    std::size_t depth = units / 12;
    return Repeated(u"<div>", depth * 5) + u"text" + Repeated(u"</div>", depth * 6);
}

// The n and 8n runs of a shape read the same amount of memory per round: the small input is
// held in as many copies as make up the large one, taken in turn. Otherwise the small input
// would stay in the caches and the large one not, and the ratio would measure the caches.
constexpr std::size_t kShapeFootprintUnits = 32 << 20;

template <typename Convert>
void RunConversion(benchmark::State& state, Convert convert, std::u16string (*shape)(std::size_t), bool rotate) {
    const std::u16string input = shape(static_cast<std::size_t>(state.range(0)));
    const std::size_t copies =
        rotate ? std::max<std::size_t>(1, kShapeFootprintUnits / std::max<std::size_t>(1, input.size())) : 1;
    const std::vector<std::u16string> inputs(copies, input);
    std::size_t next = 0;
    for (auto _ : state) {
        std::u16string text = convert(inputs[next]);
        benchmark::DoNotOptimize(text.data());
        next = next + 1 == copies ? 0 : next + 1;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size() * sizeof(char16_t)));
}

std::u16string Fast(std::u16string_view in) { return MarkupToTextFast(in); }
std::u16string Engine(std::u16string_view in) { return MarkupToTextByEngine(in); }

void FastChapter(benchmark::State& state) { RunConversion(state, Fast, TypicalMarkup, false); }
void EngineChapter(benchmark::State& state) { RunConversion(state, Engine, TypicalMarkup, false); }
void FastWholeChapter(benchmark::State& state, std::u16string (*chapter)(std::size_t)) {
    RunConversion(state, Fast, chapter, false);
}
void EngineWholeChapter(benchmark::State& state, std::u16string (*chapter)(std::size_t)) {
    RunConversion(state, Engine, chapter, false);
}
void FastShape(benchmark::State& state, std::u16string (*shape)(std::size_t)) {
    RunConversion(state, Fast, shape, true);
}
void EngineShape(benchmark::State& state, std::u16string (*shape)(std::size_t)) {
    RunConversion(state, Engine, shape, true);
}

constexpr std::int64_t kChapterUnits = 256 * 1024;  // a typical chapter in UTF-16 units
constexpr std::int64_t kFastN = 1 << 20;
constexpr std::int64_t kEngineN = 128 * 1024;

}  // namespace

// One chapter converted again and again, warm in the caches as a chapter just decoded is.
BENCHMARK(FastChapter)->Arg(kChapterUnits);
BENCHMARK(EngineChapter)->Arg(kChapterUnits)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FastWholeChapter, Mixed, MixedChapter)->Arg(0);
BENCHMARK_CAPTURE(EngineWholeChapter, Mixed, MixedChapter)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FastWholeChapter, Prose, ProseChapter)->Arg(0);
BENCHMARK_CAPTURE(EngineWholeChapter, Prose, ProseChapter)->Arg(0)->Unit(benchmark::kMillisecond);

#define PLAINLEAF_SHAPE(shape)                                                                               \
    BENCHMARK_CAPTURE(FastShape, shape, shape)->Arg(kFastN)->Arg(8 * kFastN)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(EngineShape, shape, shape)->Arg(kEngineN)->Arg(8 * kEngineN)->Unit(benchmark::kMillisecond)

PLAINLEAF_SHAPE(TypicalMarkup);
PLAINLEAF_SHAPE(AllOpenings);
PLAINLEAF_SHAPE(OpeningsWithoutClose);
PLAINLEAF_SHAPE(UnclosedBeforeClosed);
PLAINLEAF_SHAPE(ScriptsWithoutEnd);
PLAINLEAF_SHAPE(StylesWithoutEnd);
PLAINLEAF_SHAPE(Ampersands);
PLAINLEAF_SHAPE(DeepNesting);
