/*
 * Gives the benchmarks their temporary files and sample markup, and turns their results into two
 * closing tables. ReportRuns passes runs on to the console and files them in families_ by function
 * name and then by size, while order_ keeps the sequence in which names first appeared. Finalize
 * then prints throughput and linearity from that shared state, so the tables cover just what was
 * reported before it. Times are held in seconds throughout, whatever unit a benchmark displays.
 */
#include "BenchSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "BookGenerator.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// Times within this factor of the size ratio count as linear: caches and page faults make a
// large input somewhat dearer per byte, while a quadratic step would cost the square.
constexpr double kLinearSlack = 1.5;

}  // namespace

const std::string& ScratchFolder() {
    static TempFolder folder("plainleaf-bench");
    return folder.path();
}

bool WriteBenchFile(const std::string& path, std::string_view bytes) {
    std::error_code ec;
    // The error code is not looked at: if the folder is missing afterwards, the stream cannot open
    // and the function returns false.
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The fixed seed makes the sample the same on every call. One generator runs through the chapters,
// so they differ from each other. For 4 MB (4,194,304 bytes) it makes 16 chapters of about 256,000
// bytes and a 17th for the remainder, and the result ends slightly above the asked size because
// chapters are closed properly.
std::string TypicalMarkupUtf8(std::size_t bytes) {
    BenchRandom random(7);
    std::string markup;
    for (int number = 1; markup.size() < bytes; ++number)
        markup += GenerateChapterMarkup(random, number, std::min<std::size_t>(bytes - markup.size(), 250 * 1024), 40);
    return markup;
}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // A failed run has no meaningful time, so it appears in neither table.
        if (run.error_occurred) continue;
        const std::string& name = run.run_name.function_name;
        if (!families_.count(name)) order_.push_back(name);
        // Size 0 stands for a benchmark without an argument; PrintThroughput then omits the suffix
        // and PrintLinearity skips it.
        long long size = run.run_name.args.empty() ? 0 : std::atoll(run.run_name.args.c_str());
        Measure& m = families_[name][size];
        // CPU time is steadier on a shared machine; benchmarks that wait for the disk ask for real time.
        bool realTime = run.run_name.time_type.find("real_time") != std::string::npos;
        // Adjusted times are per iteration in the run's display unit, so 250 with milliseconds
        // becomes 250 / 1000 = 0.25 s.
        double seconds = (realTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) /
                         benchmark::GetTimeUnitMultiplier(run.time_unit);
        auto bytes = run.counters.find("bytes_per_second");
        if (run.run_type == Run::RT_Iteration) {
            m.seconds.push_back(seconds);
            // A later repetition overwrites the rate of an earlier one, and a median aggregate
            // replaces both. Other aggregates, such as mean and standard deviation, are ignored.
            if (bytes != run.counters.end()) m.bytesPerSecond = bytes->second.value;
        } else if (run.aggregate_name == "median") {
            m.median = seconds;
            if (bytes != run.counters.end()) m.bytesPerSecond = bytes->second.value;
        }
    }
}

// Prefers the reported median, where -1 means there was none. Otherwise it takes the middle of a
// sorted copy, which for an even count is the upper of the two middle values: 1, 2, 3, 4 gives 3.
// Without any time it returns 0.
double SummaryReporter::Seconds(const Measure& m) {
    if (m.median >= 0) return m.median;
    if (m.seconds.empty()) return 0;
    std::vector<double> sorted = m.seconds;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

void SummaryReporter::Finalize() {
    ConsoleReporter::Finalize();
    PrintThroughput();
    PrintLinearity();
    std::fflush(stdout);
}

void SummaryReporter::PrintThroughput() const {
    bool any = false;
    for (const std::string& name : order_)
        for (const auto& [size, m] : families_.at(name)) {
            if (m.bytesPerSecond <= 0) continue;
            // The heading waits for the first row, so a run without byte counts prints no empty
            // table.
            if (!any) std::printf("\nThroughput (MB = 10^6 bytes of input)\n%-58s %12s\n", "benchmark", "MB/s");
            any = true;
            std::string label = size ? name + "/" + std::to_string(size) : name;
            std::printf("%-58s %12.1f\n", label.c_str(), m.bytesPerSecond / 1e6);
        }
}

void SummaryReporter::PrintLinearity() const {
    bool any = false;
    for (const std::string& name : order_) {
        const auto& sizes = families_.at(name);
        if (sizes.size() < 2) continue;
        // The map is sorted by size, so its two ends are the smallest and the largest input; sizes
        // between them play no part.
        const auto& [small, smallMeasure] = *sizes.begin();
        const auto& [large, largeMeasure] = *sizes.rbegin();
        double t1 = Seconds(smallMeasure), t8 = Seconds(largeMeasure);
        if (small <= 0 || t1 <= 0) continue;
        if (!any)
            std::printf(
                "\nLinearity (time at the large size over time at the small size)\n%-44s %10s %10s %10s %10s %8s %7s\n",
                "shape", "n", "time n", "large", "time", "ratio", "sizes");
        any = true;
        // With sizes 6250 and 50000 the size ratio is 8, and a time ratio above 8 * 1.5 = 12 is
        // marked. A quadratic step would come near 64.
        double sizeRatio = static_cast<double>(large) / static_cast<double>(small);
        double ratio = t8 / t1;
        std::printf("%-44s %10lld %9.3fs %10lld %9.3fs %8.2f %6.0fx%s\n", name.c_str(), small, t1, large, t8, ratio,
                    sizeRatio, ratio > sizeRatio * kLinearSlack ? "  SUPERLINEAR" : "");
    }
}
