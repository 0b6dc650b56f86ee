#pragma once
// What the benchmarks share: a scratch folder, sample markup and the summary at the end of a run.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The process's scratch folder, made on first use and removed with everything in it at exit.
// Conversions run from a benchmark use it as their work root.
const std::string& ScratchFolder();

bool WriteBenchFile(const std::string& path, std::string_view bytes);

// Generated chapters, one after another, until there are at least bytes of UTF-8 markup.
std::string TypicalMarkupUtf8(std::size_t bytes);

// Prints the console output and then two summaries: MB/s (10^6 bytes per second) of every
// benchmark that counts bytes, and for every benchmark run at two or more sizes the time of the
// largest size over the time of the smallest, next to the ratio of the sizes. A run whose time
// grows much faster than its input is marked.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(bool color) : ConsoleReporter(color ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Measure {
        std::vector<double> seconds;  // per iteration, one per repetition
        double median = -1;           // the median aggregate, when repetitions were asked for
        double bytesPerSecond = 0;
    };
    void PrintThroughput() const;
    void PrintLinearity() const;
    static double Seconds(const Measure& m);

    std::map<std::string, std::map<long long, Measure>> families_;  // function name -> size -> measure
    std::vector<std::string> order_;
};
