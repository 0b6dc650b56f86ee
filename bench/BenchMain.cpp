#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>

#include "BenchSupport.h"

int main(int argc, char** argv) {
    // Work folders of the conversions go below the scratch folder, not into the user's cache.
    setenv("XDG_CACHE_HOME", ScratchFolder().c_str(), 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    SummaryReporter reporter(isatty(STDOUT_FILENO) != 0);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
