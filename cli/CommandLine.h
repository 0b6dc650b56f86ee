#pragma once
// plainleaf-cli: the conversion core behind a command line, one book or whole libraries.

#include <atomic>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembly/ConvertBookToFolder.h"
#include "assembly/ConvertOptions.h"
#include "cli/Library.h"
#include "text/UiLanguage.h"

enum class ModeChoice { BySize, Speed, Accuracy };

struct CommandLineOptions {
    std::vector<std::string> books;  // native paths as given: books or folders of books
    std::string target;              // OUT.txt (or "-": standard output) for a single book; empty: derived
    std::string outputFolder;        // -o DIR
    bool withBookInfo = true;
    bool withChapterTitles = false;
    ModeChoice mode = ModeChoice::BySize;
    std::optional<TextEncoding> encoding;  // nothing: the default of the target's kind
    std::optional<LineEnding> lineEnding;
    bool strictEncoding = false;   // a character the encoding cannot hold fails the book
    std::string chinese;           // --chinese CONFIG (OpenCC's name); empty: none
    std::optional<SplitBy> split;  // --split: a folder of texts per book instead of one text
    unsigned jobs = 0;             // books converted at once; 0: one per processor
    unsigned threads = 0;          // threads converting one book's chapters; 0: the processors' share
    bool update = false;           // skip a book whose target is newer than it
    bool force = false;            // an existing EPUB (ZIP archive) may be written over
    bool quiet = false;
    std::string listFile;  // --list/--list0 FILE ("-": standard input): the books, one per entry
    char listSeparator = '\n';
    std::optional<Shard> shard;     // --shard K/N: this run's share of the books
    bool shardOfArrayTask = false;  // --shard auto: the share from the Slurm array task
    std::string baseFolder;         // --base DIR: the folder that listed books mirror below -o DIR
    std::string reportFile;         // --report FILE: one JSON line per book, appended
    bool mergeReports = false;      // --merge-reports: books name reports to merge, not books
    // Run by a batch for one of its books: the batch holds the target's lock, and the book's
    // figures go to standard output for it (a line that kFiguresTag begins).
    bool forBatch = false;
    bool help = false;
    bool version = false;
    UiLanguage language = UiLanguage::Chinese;  // of everything the run says
};

// Exit codes: every book converted, some book failed, the command line itself was wrong, some
// book lost chapters (and none failed), the reader of standard output went away; a stop asked
// for by a signal ends with 128 + the signal's number (130 for SIGINT, 143 for SIGTERM).
enum ExitCode : int {
    kExitSuccess = 0,
    kExitFailure = 1,
    kExitUsage = 2,
    kExitLostChapters = 3,
    kExitReaderGone = 141
};

// Set from a signal handler (both members are lock-free atomics): the run stops at the next
// chapter of each book, leaves nothing behind and ends with exitCode.
struct StopRequest {
    std::atomic<bool> requested{false};
    std::atomic<int> exitCode{130};
};

inline constexpr unsigned kMaxJobs = 256;
inline constexpr std::string_view kFiguresTag = "plainleaf-cli figures: ";
inline constexpr unsigned kMaxThreads = 8;

// The threads each of `running` books converted side by side may take: the processors shared
// out among them, at least one each. An explicit --threads wins.
unsigned ThreadsPerBook(unsigned processors, unsigned running, unsigned threads = 0);

// The options, or nothing with the reason in error; both speak the language.
std::optional<CommandLineOptions> ParseCommandLine(const std::vector<std::string>& args, std::string& error,
                                                   UiLanguage language = UiLanguage::Chinese);

// Converts every book. The text for the target "-" goes to out, and nothing else does then; the
// summary and the note on a renamed target go to out otherwise; failures to err, each line whole.
// showProgress: err is a terminal, which then gets a progress line for a batch. With
// childProgram (plainleaf-cli itself) a batch runs its books side by side, each in a process
// of its own; without it, one after the other in this one.
// A write to out that fails leaves errno set (EPIPE when its reader went away).
// A list "-" is read from in.
int RunCommandLine(const CommandLineOptions& options, std::ostream& out, std::ostream& err, bool showProgress,
                   const std::string& childProgram = {}, const StopRequest* stop = nullptr, std::istream* in = nullptr);

std::string UsageText(UiLanguage language);

// The line after a wrong command line's error: where the usage is told.
std::string UsageHint(UiLanguage language);

// What --version prints.
std::string VersionText();
