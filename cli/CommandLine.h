#pragma once
// plainleaf-cli: the conversion core behind a command line, one book or a whole folder's worth.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

enum class ModeChoice { BySize, Speed, Accuracy };

struct CommandLineOptions {
    std::vector<std::string> books;  // native paths as given
    std::string target;              // OUT.txt for a single book; empty: derived
    std::string outputFolder;        // -o DIR
    bool withBookInfo = true;
    bool withChapterTitles = false;
    ModeChoice mode = ModeChoice::BySize;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// Exit codes: every book converted, some book failed, the command line itself was wrong.
enum ExitCode : int { kExitSuccess = 0, kExitFailure = 1, kExitUsage = 2 };

// The options, or nothing with the reason in error.
std::optional<CommandLineOptions> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

// Converts every book; progress lines (when asked for) and the summary go to out, errors to err.
int RunCommandLine(const CommandLineOptions& options, std::ostream& out, std::ostream& err, bool showProgress);

std::string UsageText();
