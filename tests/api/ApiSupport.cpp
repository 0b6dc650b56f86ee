/*
 * Prepares the C interface's structs for the tests and produces the two texts they compare.
 * BufferText converts a book through the library, while CommandLineText runs the command line's
 * own parser and converter in this process and reads back the file it wrote. Both return an empty
 * string on failure, so a caller has to check for that before comparing.
 */
#include "api/ApiSupport.h"

#include <sstream>

#include "cli/CommandLine.h"
#include "support/TestFiles.h"

plainleaf_options Options(plainleaf_mode mode, plainleaf_encoding encoding, plainleaf_newline newline) {
    plainleaf_options options;
    plainleaf_options_init(&options);
    options.mode = mode;
    options.encoding = encoding;
    options.newline = newline;
    return options;
}

plainleaf_result Result() {
    plainleaf_result result;
    plainleaf_result_init(&result);
    return result;
}

plainleaf_chapter Chapter() {
    plainleaf_chapter chapter{};
    chapter.size = sizeof(chapter);
    return chapter;
}

std::string BufferText(const std::string& book, const plainleaf_options& options, std::string* failure) {
    ApiBuffer buffer;
    plainleaf_result result = Result();
    const plainleaf_status status =
        plainleaf_convert_buffer(book.c_str(), &options, &buffer.data, &buffer.length, &result);
    if (status != PLAINLEAF_OK && failure)
        *failure += book + ": " + plainleaf_status_name(status) + " " + result.message + "\n";
    // The bytes are copied into the returned string before buffer's destructor frees them.
    return status == PLAINLEAF_OK ? buffer.Bytes() : std::string();
}

std::string CommandLineText(const std::string& book, const std::string& target, const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--quiet", book, target});
    std::string error;
    std::optional<CommandLineOptions> options = ParseCommandLine(all, error);
    if (!options) return {};
    std::ostringstream out, err;
    const int exit = RunCommandLine(*options, out, err, false);
    // A run that lost chapters has still written its text, so it counts as a success here.
    if (exit != kExitSuccess && exit != kExitLostChapters) return {};
    return ReadBytes(target);
}
