// The library measured on a folder of real books, in this process (no process start in any figure):
//
//  1. Two conversions at once against one at a time: one thread converts every book once, then
//     two threads each convert every book once, side by side; each conversion with one chapter
//     thread, so that the two cores are the two conversions. The ratio of the rates (books per
//     second) is 2 x the one thread's time / the two threads' time: 2.0 when nothing is shared.
//  2. plainleaf_convert_file against the command line's own conversion of the same book into a
//     file (RunCommandLine, as plainleaf-cli runs it, with the same default options), each book's
//     median over the rounds; the ratio is the command line's time / the library's.
//
// Usage: plainleaf-library-bench CORPUS-FOLDER WORK-FOLDER [ROUNDS]   (ROUNDS default 5)
// The work folder holds the texts and the work root; it must exist.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/CommandLine.h"
#include "plainleaf/plainleaf.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Every book into a buffer, one chapter thread each; false when one fails.
bool ConvertAll(const std::vector<std::string>& books) {
    plainleaf_options options;
    plainleaf_options_init(&options);
    options.threads = 1;
    bool ok = true;
    for (const std::string& book : books) {
        char* text = nullptr;
        size_t length = 0;
        ok &= plainleaf_convert_buffer(book.c_str(), &options, &text, &length, nullptr) == PLAINLEAF_OK;
        plainleaf_free(text);
    }
    return ok;
}

bool ByLibrary(const std::string& book, const std::string& target) {
    return plainleaf_convert_file(book.c_str(), target.c_str(), nullptr, nullptr) == PLAINLEAF_OK;
}

bool ByCommandLine(const std::string& book, const std::string& target) {
    std::string error;
    const std::optional<CommandLineOptions> options = ParseCommandLine({"--quiet", book, target}, error);
    std::ostringstream out, err;
    const int exit = options ? RunCommandLine(*options, out, err, false) : kExitUsage;
    return exit == kExitSuccess || exit == kExitLostChapters;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER WORK-FOLDER [ROUNDS]\n", argv[0]);
        return 2;
    }
    std::vector<std::string> books;
    for (const fs::directory_entry& entry : fs::directory_iterator(argv[1]))
        if (entry.path().extension() == ".epub") books.push_back(entry.path().string());
    std::sort(books.begin(), books.end());
    const std::string work = fs::absolute(argv[2]).string();
    const int rounds = argc == 4 ? std::max(1, std::atoi(argv[3])) : 5;
    if (books.empty()) {
        std::fprintf(stderr, "no EPUB books in %s\n", argv[1]);
        return 1;
    }
    setenv("XDG_CACHE_HOME", (work + "/cache").c_str(), 1);
    std::printf("%zu books, %d rounds, %u processors (medians; a shared machine makes them wander)\n\n", books.size(),
                rounds, std::thread::hardware_concurrency());

    // 1. One at a time against two at once.
    bool ok = ConvertAll(books);  // warms the page cache and the allocator
    std::vector<double> alone, together, ratios;
    for (int round = 0; round < rounds; ++round) {
        alone.push_back(Seconds([&] { ok &= ConvertAll(books); }));
        together.push_back(Seconds([&] {
            bool first = true, second = true;
            std::thread other([&] { second = ConvertAll(books); });
            first = ConvertAll(books);
            other.join();
            ok &= first && second;
        }));
        ratios.push_back(2 * alone.back() / together.back());
    }
    std::printf("one at a time:  %.3f s for the corpus\n", Median(alone));
    std::printf("two at once:    %.3f s for the corpus twice\n", Median(together));
    std::printf("rate ratio:     %.2fx (median of the rounds' ratios; goal >= 1.8)\n\n", Median(ratios));

    // 2. The library against the command line's own conversion, book by book.
    std::printf("%-44s %10s %10s %7s\n", "book", "library s", "cli s", "cli/lib");
    double libraryTotal = 0, cliTotal = 0;
    std::vector<double> bookRatios;
    for (const std::string& book : books) {
        const std::string target = work + "/text.txt";
        std::vector<double> library, cli;
        ok &= ByLibrary(book, target) && ByCommandLine(book, target);  // warm-up
        for (int round = 0; round < rounds; ++round) {
            library.push_back(Seconds([&] { ok &= ByLibrary(book, target); }));
            cli.push_back(Seconds([&] { ok &= ByCommandLine(book, target); }));
        }
        const double l = Median(library), c = Median(cli);
        libraryTotal += l;
        cliTotal += c;
        bookRatios.push_back(c / l);
        std::printf("%-44s %10.4f %10.4f %7.2f\n", fs::path(book).filename().string().c_str(), l, c, c / l);
    }
    std::printf("%-44s %10.4f %10.4f %7.2f\n", "all books (sum of medians)", libraryTotal, cliTotal,
                cliTotal / libraryTotal);
    std::printf("median of the books' ratios: %.2f (1.00: as fast; above: the library is faster)\n",
                Median(bookRatios));
    if (!ok) std::printf("\nSOME CONVERSIONS FAILED: the figures are not to be trusted\n");
    return ok ? 0 : 1;
}
