// plainleaf-make-book: writes a synthetic book for measurements.
//   plainleaf-make-book OUT.epub [--chapters N] [--kb K] [--seed S] [--shuffled-spine] [--images N]
//                       [--prose]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "BookGenerator.h"

namespace {

// Returns the exit status so that main can end with it directly; 2 means wrong arguments, 1 a book
// that could not be written.
int Usage() {
    std::fprintf(stderr,
                 "usage: plainleaf-make-book OUT.epub [--chapters N] [--kb K] [--seed S] [--shuffled-spine] "
                 "[--images N] [--prose]\n");
    return 2;
}

// Accepts the text only if the number reaches to its end: "12" passes, while "12k" and an empty
// string fail. value is overwritten even on failure.
bool ParseNumber(const char* text, unsigned long long& value) {
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    BookShape shape;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        unsigned long long value = 0;
        // The next argument is tried as a number ahead of time. Only an option that takes it steps
        // over it with ++i; after a plain switch it is read as an argument of its own.
        bool hasValue = i + 1 < argc && ParseNumber(argv[i + 1], value);
        // A missing or out-of-range number fails its branch and, because of the leading dash, ends
        // in Usage, as with --chapters 0. A second output name ends there too.
        if (arg == "--shuffled-spine") shape.shuffledSpine = true;
        else if (arg == "--prose") shape.prose = true;
        else if (arg == "--chapters" && hasValue && value > 0 && value <= 60000)
            shape.chapters = static_cast<int>(value), ++i;
        else if (arg == "--kb" && hasValue && value > 0 && value <= 1024 * 1024) shape.chapterBytes = value * 1024, ++i;
        else if (arg == "--seed" && hasValue) shape.seed = value, ++i;
        else if (arg == "--images" && hasValue && value <= 60000) shape.images = static_cast<int>(value), ++i;
        else if (!arg.starts_with("-") && out.empty()) out = arg;
        else return Usage();
    }
    if (out.empty()) return Usage();
    if (!WriteGeneratedBook(out, shape)) {
        std::fprintf(stderr, "plainleaf-make-book: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
