// Markup to text, both paths: throughput on typical chapter markup, and each adversarial shape
// at n and 8n units.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "chapter/MarkupToText.h"
#include "chapter/MarkupToTextByEngine.h"
#include "platform/Utf.h"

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

template <typename Convert>
void RunConversion(benchmark::State& state, Convert convert, std::u16string (*shape)(std::size_t)) {
    const std::u16string input = shape(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::u16string text = convert(input);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size() * sizeof(char16_t)));
}

void Fast(benchmark::State& state, std::u16string (*shape)(std::size_t)) {
    RunConversion(state, [](const std::u16string& in) { return MarkupToTextFast(in); }, shape);
}

void Engine(benchmark::State& state, std::u16string (*shape)(std::size_t)) {
    RunConversion(state, [](const std::u16string& in) { return MarkupToTextByEngine(in); }, shape);
}

constexpr std::int64_t kChapterUnits = 256 * 1024;  // a typical chapter in UTF-16 units
constexpr std::int64_t kFastN = 1 << 20;
constexpr std::int64_t kEngineN = 128 * 1024;

}  // namespace

BENCHMARK_CAPTURE(Fast, TypicalChapter, TypicalMarkup)->Arg(kChapterUnits);
BENCHMARK_CAPTURE(Engine, TypicalChapter, TypicalMarkup)->Arg(kChapterUnits)->Unit(benchmark::kMillisecond);

#define PLAINLEAF_SHAPE(shape)                                                                          \
    BENCHMARK_CAPTURE(Fast, shape, shape)->Arg(kFastN)->Arg(8 * kFastN)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(Engine, shape, shape)->Arg(kEngineN)->Arg(8 * kEngineN)->Unit(benchmark::kMillisecond)

PLAINLEAF_SHAPE(TypicalMarkup);
PLAINLEAF_SHAPE(AllOpenings);
PLAINLEAF_SHAPE(OpeningsWithoutClose);
PLAINLEAF_SHAPE(UnclosedBeforeClosed);
PLAINLEAF_SHAPE(ScriptsWithoutEnd);
PLAINLEAF_SHAPE(StylesWithoutEnd);
PLAINLEAF_SHAPE(Ampersands);
PLAINLEAF_SHAPE(DeepNesting);
