#include "cli/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "assembly/ConvertBookToFile.h"
#include "assembly/ConvertBookToStream.h"
#include "assembly/OutputFile.h"
#include "cli/Report.h"
#include "book/EpubBook.h"
#include "chinese/ChineseConversion.h"
#include "frontend/CommandLineTexts.h"
#include "frontend/DialogRules.h"
#include "frontend/OutcomeText.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "platform/NativePath.h"
#include "platform/Process.h"
#include "platform/UserPath.h"
#include "text/Ascii.h"
#include "text/Utf.h"

namespace {

constexpr std::string_view kStandardOutput = "-";

// The size test leaves a lone "-" out: it is a positional argument, the name of standard output,
// and not an option.
bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// Both separators count, as everywhere in the core (and on Windows both are separators).
std::string FileNameOf(const std::string& path) {
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The names here are UTF-8 while DeriveTargetPath works on UTF-16, hence the conversion both ways.
std::string DerivedName(const std::string& book) { return Utf16ToUtf8(DeriveTargetPath(Utf8ToUtf16(book))); }

// With --split the target is a folder named after the book: the text's name without ".txt".
std::string DerivedTarget(const CommandLineOptions& options, const std::string& book) {
    std::string name = DerivedName(book);
    if (options.split) name.resize(name.size() - 4);
    return name;
}

struct Job {
    std::string source;  // as given (a folder's books joined to it), for messages
    std::string target;
    bool renamed = false;
    std::string refusal;  // why the book cannot be converted at all, found while planning
    // Both as AbsoluteUserPath makes them, once while planning: each check and the conversion
    // itself take these rather than resolve the user's folders again (empty for standard output).
    std::string absoluteSource, absoluteTarget;
};

// The target's absolute path, which standard output has none of.
std::string AbsoluteTargetOf(const std::string& target, AbsolutePaths& paths) {
    return target == kStandardOutput ? std::string() : paths.Of(target);
}

// The jobs for every book, or nothing with the reason in error.
std::optional<std::vector<Job>> PlanJobs(const CommandLineOptions& options, AbsolutePaths& paths, std::string& error) {
    std::vector<Job> jobs;
    const bool toFolder = !options.outputFolder.empty();
    for (const std::string& book : options.books) {
        if (book == kStandardOutput) {
            error = Say(CliText::NoStandardInput, options.language);
            return std::nullopt;
        }
        std::string absolute = paths.Of(book);
        if (IsFolderPath(absolute)) {
            if (!options.target.empty()) {
                error = Say(CliText::FolderWithTarget, options.language, {book});
                return std::nullopt;
            }
            // The folder's own structure, mirrored below DIR.
            for (const std::string& relative : FindBooksInFolder(absolute)) {
                std::string source = JoinUserPath(book, relative);
                std::string target = toFolder ? JoinUserPath(options.outputFolder, DerivedTarget(options, relative))
                                              : DerivedTarget(options, source);
                std::string absoluteSource = paths.Of(source);
                std::string absoluteTarget = paths.Of(target);
                jobs.push_back({std::move(source),
                                std::move(target),
                                false,
                                {},
                                std::move(absoluteSource),
                                std::move(absoluteTarget)});
            }
            continue;
        }
        std::string target = options.target;
        if (toFolder) target = JoinUserPath(options.outputFolder, DerivedTarget(options, FileNameOf(book)));
        else if (target.empty()) target = DerivedTarget(options, book);
        std::string absoluteTarget = AbsoluteTargetOf(target, paths);
        jobs.push_back({book, std::move(target), false, {}, std::move(absolute), std::move(absoluteTarget)});
    }
    if (std::any_of(jobs.begin(), jobs.end(), [](const Job& job) { return job.target == kStandardOutput; }) &&
        jobs.size() != 1) {
        error = Say(CliText::StandardOutputTakesOneBook, options.language);
        return std::nullopt;
    }
    return jobs;
}

// The entries of the list that options name, or nothing with the reason in error.
std::optional<std::vector<std::string>> ReadBookList(const CommandLineOptions& options, std::istream* in,
                                                     std::string& error) {
    std::optional<std::string> bytes;
    if (options.listFile == kStandardOutput) {
        if (in) bytes = std::string(std::istreambuf_iterator<char>(*in), {});
    } else if (std::optional<std::u16string> path = FromNativePath(AbsoluteUserPath(options.listFile))) {
        if (KindOfFile(*path) == FileKind::Folder) {
            error = Say(CliText::ListIsFolder, options.language, {options.listFile});
            return std::nullopt;
        }
        bytes = ReadFileBytes(*path, UINT64_MAX, LetterCase::Exact);
    }
    if (!bytes) {
        error = Say(CliText::CannotReadList, options.language, {options.listFile});
        return std::nullopt;
    }
    return SplitBookList(*bytes, options.listSeparator);
}

// The jobs for the books of a list: sorted by their absolute paths and each book once, so that
// every run given the same list plans the same jobs in the same order. Below -o DIR a book's
// target mirrors its path below the base folder (by default the books' deepest common folder).
std::vector<Job> PlanListedJobs(const CommandLineOptions& options, const std::vector<std::string>& entries,
                                AbsolutePaths& absolutePaths) {
    struct Listed {
        std::string key;  // one file by any spelling: on Windows letter case is forgiven
        std::string absolute, listed;
    };
    std::vector<Listed> books;
    books.reserve(entries.size());
    for (const std::string& entry : entries) {
        std::string absolute = absolutePaths.Of(entry);
        books.push_back({NativePathKey(absolute), std::move(absolute), entry});
    }
    std::sort(books.begin(), books.end(), [](const Listed& a, const Listed& b) {
        return std::tie(a.key, a.absolute) < std::tie(b.key, b.absolute);
    });
    books.erase(
        std::unique(books.begin(), books.end(), [](const Listed& a, const Listed& b) { return a.key == b.key; }),
        books.end());
    std::string base;
    if (!options.outputFolder.empty()) {
        if (!options.baseFolder.empty()) base = AbsoluteUserPath(options.baseFolder);
        else {
            std::vector<std::string> absolute;
            absolute.reserve(books.size());
            for (const Listed& book : books) absolute.push_back(book.absolute);
            base = CommonFolder(absolute);
        }
    }
    std::vector<Job> jobs;
    jobs.reserve(books.size());
    for (auto& [key, absolute, listed] : books) {
        Job job{listed, {}, false, {}, {}, {}};
        // Refused here, not by the conversion, so that no system makes some other name of it.
        if (!IsStrictUtf8(listed)) job.refusal = NotUtf8PathText(listed, options.language);
        else if (options.outputFolder.empty()) job.target = DerivedTarget(options, listed);
        else if (std::optional<std::string> below = PathBelow(absolute, base))
            job.target = JoinUserPath(options.outputFolder, DerivedTarget(options, *below));
        else job.refusal = Say(CliText::OutsideBase, options.language, {options.baseFolder});
        if (job.refusal.empty()) {
            job.absoluteSource = std::move(absolute);
            job.absoluteTarget = absolutePaths.Of(job.target);
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// The file an absolute target names, as the system compares names (on Windows letter case is
// forgiven).
std::string TargetKey(const std::string& absoluteTarget) {
    return NativePathKey(ToNativePath(Utf8ToUtf16(absoluteTarget)));
}

// Within one run a text written earlier is never replaced: a later book of the same name gets
// "Name (2).txt", "Name (3).txt" and so on.
void GiveEachTargetItsOwnName(std::vector<Job>& jobs, AbsolutePaths& paths) {
    std::unordered_set<std::string> taken;
    for (Job& job : jobs) {
        if (!job.refusal.empty() || taken.insert(TargetKey(job.absoluteTarget)).second) continue;
        const bool hasTxt = job.target.size() >= 4 &&
                            EqualsIgnoringAsciiCase(std::string_view(job.target).substr(job.target.size() - 4), ".txt");
        const std::string stem = job.target.substr(0, job.target.size() - (hasTxt ? 4 : 0));
        const std::string ending = hasTxt ? job.target.substr(job.target.size() - 4) : "";
        for (int n = 2;; ++n) {
            std::string candidate = stem + " (" + std::to_string(n) + ")" + ending;
            std::string absolute = paths.Of(candidate);
            if (taken.insert(TargetKey(absolute)).second) {
                job.target = std::move(candidate);
                job.absoluteTarget = std::move(absolute);
                job.renamed = true;
                break;
            }
        }
    }
}

// An explicit choice wins before the file is looked at. Otherwise the book's size decides, and a
// book whose size can't be had is converted for accuracy.
ConversionModeValue ModeFor(ModeChoice choice, std::u16string_view source) {
    if (choice == ModeChoice::Speed) return SpeedFirst;
    if (choice == ModeChoice::Accuracy) return AccuracyFirst;
    auto size = GetFileSizeOf(source, LetterCase::Exact);
    return size ? PreselectedMode(*size) : AccuracyFirst;
}

// A file keeps the system's format unless told otherwise; standard output speaks Unix: UTF-8, LF.
OutputForm FormFor(const CommandLineOptions& options, bool toStandardOutput) {
    OutputForm form;
    // The defaults for standard output have to be set before the explicit options, which then
    // replace encoding and line ending separately: with --encoding utf-16le alone, standard output
    // still gets LF.
    if (toStandardOutput) form = {TextEncoding::Utf8, LineEnding::Lf};
    if (options.encoding) form.encoding = *options.encoding;
    if (options.lineEnding) form.lineEnding = *options.lineEnding;
    return form;
}

// Standard output as the stream of the text for "-": each piece goes out at once.
class OutputStream : public ByteStream {
public:
    explicit OutputStream(std::ostream& out) : out_(out) {}
    bool Write(std::string_view bytes) override {
        errno = 0;
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out_.flush();
        if (out_) return true;
        error = errno ? errno : EIO;
        return false;
    }
    int error = 0;  // errno of the failed write

private:
    std::ostream& out_;
};

// Busy: another process holds the lock of the book's target.
enum class BookEnd { Converted, LostChapters, Failed, ReaderGone, Stopped, Busy };

struct BookReport {
    BookEnd end = BookEnd::Converted;
    std::string lines;                                  // for standard error, each line whole
    std::optional<std::uint64_t> chapters, characters;  // as the conversion counted them, where it tells
};

// The line of a failed book: its path, then what the front ends say of it.
BookReport Failed(const Job& job, const std::string& text) {
    return {BookEnd::Failed, job.source + ": " + text + "\n", {}, {}};
}

// What is wrong with the job's paths before any work is done; nothing when it may go ahead.
std::optional<BookReport> CheckPaths(const CommandLineOptions& options, const Job& job, const std::u16string& source,
                                     const std::u16string& target) {
    const PathRefusal refusal = CheckConversionPaths(source, target, job.absoluteTarget, options.force);
    const bool beforeTarget = refusal == PathRefusal::MissingSource || refusal == PathRefusal::SourceIsFolder ||
                              refusal == PathRefusal::TargetIsSource || refusal == PathRefusal::MissingTargetFolder;
    // A folder of texts is always new: whatever the target names already stays as it is.
    if (options.split && !beforeTarget && KindOfFile(target) != FileKind::Missing)
        return Failed(job, SplitTargetExistsText(job.target, target, options.language));
    if (refusal == PathRefusal::None) return std::nullopt;
    return Failed(job, PathRefusalText(refusal, job.target, target, options.language));
}

// What the result value says of the book, in whole lines for standard error.
BookReport ReportOf(const Job& job, const BookResult& result, const std::u16string& target, TextEncoding encoding,
                    int outputError, UiLanguage language) {
    BookReport report;
    for (const LostChapter& chapter : result.lostChapters)
        report.lines += job.source + ": " + LostChapterText(chapter, language) + "\n";
    switch (result.outcome) {
        case BookOutcome::Converted:
            report.end = result.lostChapters.empty() ? BookEnd::Converted : BookEnd::LostChapters;
            report.chapters = result.chapters;
            report.characters = result.characters;
            if (result.replaced)
                report.lines += job.source + ": " + ReplacedCharactersText(result, encoding, language) + "\n";
            return report;
        case BookOutcome::Stopped: return {BookEnd::Stopped, {}, {}, {}};
        case BookOutcome::NoText:
        case BookOutcome::NotOpened:
            report.end = BookEnd::Failed;
            report.lines += job.source + ": " + BookOutcomeText(result, target, encoding, language) + "\n";
            return report;
        case BookOutcome::NotEncodable: return Failed(job, BookOutcomeText(result, target, encoding, language));
        case BookOutcome::TargetError: break;
    }
    if (result.fileCause == FileErrorCause::Interrupted) return {BookEnd::Stopped, {}, {}, {}};
    if (target == u"-") {
        if (outputError == EPIPE) return {BookEnd::ReaderGone, {}, {}, {}};  // as `yes | head -1`: nothing to tell
        return Failed(job, BookOutcomeText(result, target, encoding, language) + " " +
                               Say(CliText::StandardOutputFailed, language, {std::strerror(outputError)}));
    }
    return Failed(job, BookOutcomeText(result, target, encoding, language));
}

// One book in this process. A target that cannot be made is told before the book is unpacked.
BookReport ConvertOne(const CommandLineOptions& options, const Job& job, std::ostream& out, const StopRequest* stop,
                      const std::shared_ptr<const ChineseConverter>& chinese) {
    const bool toStandardOutput = job.target == kStandardOutput;
    auto source = FromNativePath(job.absoluteSource);
    auto target = toStandardOutput ? std::optional<std::u16string>(u"-") : FromNativePath(job.absoluteTarget);
    if (!source) return Failed(job, NotUtf8PathText(job.source, options.language));
    if (!target) return Failed(job, NotUtf8PathText(job.target, options.language));
    if (std::optional<BookReport> refused = CheckPaths(options, job, *source, *target)) return *refused;
    ConvertOptions convert;
    convert.mode = ModeFor(options.mode, *source);
    convert.withBookInfo = options.withBookInfo;
    convert.withChapterTitles = options.withChapterTitles;
    convert.chapterWorkers = options.threads;
    convert.form = FormFor(options, toStandardOutput);
    convert.stop = StopCheck(stop ? &stop->requested : nullptr);
    convert.strictEncoding = options.strictEncoding;
    convert.chinese = chinese;
    if (options.split)
        return ReportOf(job, ConvertBookToFolder(*source, *target, convert, *options.split), *target,
                        convert.form.encoding, 0, options.language);
    if (toStandardOutput) {
        OutputStream stream(out);
        const BookResult result = ConvertBookToStream(*source, stream, convert);
        return ReportOf(job, result, *target, convert.form.encoding, stream.error, options.language);
    }
    return ReportOf(job, ConvertBookToFile(*source, *target, convert, TargetCheck::BeforeWork), *target,
                    convert.form.encoding, 0, options.language);
}

std::string EncodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf16Le: return "utf-16le";
        case TextEncoding::Utf8: return "utf-8";
        case TextEncoding::Utf8WithMark: return "utf-8-bom";
        case TextEncoding::Utf16Be: return "utf-16be";
        case TextEncoding::Gb18030: return "gb18030";
        case TextEncoding::Gbk: return "gbk";
        case TextEncoding::Big5: return "big5";
    }
    return "utf-16le";
}

// The command that converts one job in a process of its own, with the options of this run.
// Each child converts its chapters on its share of the processors only.
std::vector<std::string> ChildCommand(const std::string& program, const CommandLineOptions& options, const Job& job,
                                      unsigned threads) {
    const OutputForm form = FormFor(options, false);
    std::vector<std::string> args = {program,
                                     "--quiet",
                                     "-j",
                                     "1",
                                     "--threads",
                                     std::to_string(threads),
                                     options.withBookInfo ? "--book-info" : "--no-book-info",
                                     options.withChapterTitles ? "--chapter-titles" : "--no-chapter-titles",
                                     "--encoding",
                                     EncodingName(form.encoding),
                                     "--newline",
                                     form.lineEnding == LineEnding::Lf ? "lf" : "crlf"};
    if (options.mode == ModeChoice::Speed) args.push_back("--speed");
    if (options.mode == ModeChoice::Accuracy) args.push_back("--accuracy");
    if (options.force) args.push_back("--force");
    if (options.strictEncoding) args.push_back("--strict-encoding");
    if (!options.chinese.empty()) args.insert(args.end(), {"--chinese", options.chinese});
    if (options.split) args.insert(args.end(), {"--split", *options.split == SplitBy::Chapters ? "chapters" : "toc"});
    args.insert(args.end(), {"--for-batch", "--", job.source, job.target});
    return args;
}

// Books done out of all, failures and time so far, on one line of the terminal that each
// update overwrites.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, bool shown, std::size_t total, UiLanguage language)
        : err_(err), shown_(shown), total_(total), language_(language) {}
    ~ProgressLine() { Clear(); }
    void Update(std::size_t done, std::size_t failed) {
        if (!shown_) return;
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_);
        err_ << "\r\x1b[K"
             << Say(CliText::Progress, language_,
                    {std::to_string(done), std::to_string(total_), std::to_string(failed),
                     std::to_string(seconds.count())})
             << std::flush;
        visible_ = true;
    }
    void Clear() {
        if (visible_) err_ << "\r\x1b[K" << std::flush;
        visible_ = false;
    }

private:
    std::ostream& err_;
    bool shown_;
    std::size_t total_;
    UiLanguage language_;
    bool visible_ = false;
    // A steady clock, so that setting the system's time during a long run doesn't disturb the
    // seconds shown.
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

const char* OutcomeName(BookEnd end) {
    switch (end) {
        case BookEnd::Converted: return "converted";
        case BookEnd::LostChapters: return "lost-chapters";
        case BookEnd::Failed: return "failed";
        case BookEnd::Busy: return "busy";
        case BookEnd::ReaderGone:
        case BookEnd::Stopped: break;
    }
    return "stopped";
}

// The report's cause: the lines told for the book, without the book's name in front of each.
std::string CauseOf(const Job& job, const std::string& lines) {
    std::string cause;
    const std::string prefix = job.source + ": ";
    for (std::string_view rest = lines; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (line.substr(0, prefix.size()) == prefix) line.remove_prefix(prefix.size());
        if (line.empty()) continue;
        if (!cause.empty()) cause += "; ";
        cause += line;
    }
    return cause;
}

// Runs the jobs and tells each outcome in whole lines; with a report, one line per book there
// too, written as the book ends.
class BatchRun {
public:
    BatchRun(const CommandLineOptions& options, std::vector<Job> jobs, std::ostream& out, std::ostream& err,
             bool showProgress, const StopRequest* stop, AppendingFile* report,
             std::shared_ptr<const ChineseConverter> chinese)
        : options_(options), jobs_(std::move(jobs)), out_(out), err_(err), stop_(stop), report_(report),
          chinese_(std::move(chinese)), restarts_(report ? TaskRestartCount() : 0), started_(jobs_.size()),
          locks_(jobs_.size()),
          progress_(err, showProgress && !options.quiet && jobs_.size() > 1, jobs_.size(), options.language) {}

    int Run(const std::string& childProgram) {
        // The processors are counted only for a run of several books (the count reads a file).
        const bool several = !childProgram.empty() && jobs_.size() >= 2;
        const unsigned width = !several        ? 1
                               : options_.jobs ? options_.jobs
                                               : std::max(1u, std::thread::hardware_concurrency());
        if (width < 2) RunHere();
        else RunSideBySide(childProgram, width);
        progress_.Clear();
        if (Stopped()) return stop_->exitCode.load();
        if (readerGone_) return kExitReaderGone;
        if (!options_.quiet && jobs_.size() > 1) {
            const UiLanguage language = options_.language;
            out_ << Say(CliText::SummaryConverted, language, {std::to_string(converted_)});
            if (lostChapters_) out_ << Say(CliText::SummaryWithLostChapters, language, {std::to_string(lostChapters_)});
            out_ << Say(CliText::SummaryFailed, language, {std::to_string(failed_)});
            if (skipped_) out_ << Say(CliText::SummarySkipped, language, {std::to_string(skipped_)});
            if (busy_) out_ << Say(CliText::SummaryBusy, language, {std::to_string(busy_)});
            out_ << Say(CliText::SummaryEnd, language) << std::endl;
        }
        if (failed_ || reportFailed_) return kExitFailure;
        return lostChapters_ ? kExitLostChapters : kExitSuccess;
    }

private:
    // Without a StopRequest the run can't be stopped; a true result therefore also means that
    // stop_ isn't null, which Run relies on to read the exit code.
    bool Stopped() const { return stop_ && stop_->requested.load(); }

    // False when the job needs no conversion: it was refused while planning, another process is
    // writing its target, or --update finds its text newer than the book. Its lock on the target
    // is held from here until the book is done.
    bool Prepare(std::size_t index) {
        Job& job = jobs_[index];
        started_[index] = std::chrono::steady_clock::now();
        if (!job.refusal.empty()) {
            Finish(index, Failed(job, job.refusal));
            return false;
        }
        if (job.target == kStandardOutput) return true;
        std::optional<std::u16string> wide = FromNativePath(job.absoluteTarget);
        // Below -o DIR the folders of a library are made as needed (paths that are not UTF-8
        // are refused by the conversion itself, before anything is made). Where a folder was
        // missing while planning, its path resolves only now: once for each folder.
        if (!options_.outputFolder.empty() && wide) {
            MakeFolders(FolderOfUserPath(job.absoluteTarget));
            job.absoluteTarget = madeFolders_.Of(job.target);
            wide = FromNativePath(job.absoluteTarget);
        }
        // A device or FIFO is written where it is, by whoever opens it: nothing to lock beside it.
        // A batch's own child finds the lock taken by the batch.
        const FileKind kind = wide && !options_.forBatch ? KindOfFile(*wide) : FileKind::Unknown;
        if (kind == FileKind::Regular || kind == FileKind::Missing) {
            bool busy = false;
            locks_[index] = FolderLock::TryLockFile(*wide, &busy);
            if (busy) {
                Finish(index, {BookEnd::Busy,
                               job.source + ": " + Say(CliText::TargetBusy, options_.language, {job.target}) + "\n",
                               {},
                               {}});
                return false;
            }
        }
        if (options_.update && IsFileNewerThan(job.absoluteTarget, job.absoluteSource)) {
            ++skipped_;
            Record(index, "skipped", {}, {});
            locks_[index].reset();
            progress_.Update(converted_ + failed_ + skipped_, failed_);
            return false;
        }
        return true;
    }

    void Finish(std::size_t index, const BookReport& report) {
        const Job& job = jobs_[index];
        progress_.Clear();
        err_ << report.lines << std::flush;
        switch (report.end) {
            case BookEnd::Converted:
            case BookEnd::LostChapters:
                ++converted_;
                if (report.end == BookEnd::LostChapters) ++lostChapters_;
                if (job.renamed)
                    out_ << Say(CliText::Renamed, options_.language, {job.source, job.target}) + "\n" << std::flush;
                break;
            case BookEnd::Failed: ++failed_; break;
            case BookEnd::ReaderGone: readerGone_ = true; break;
            case BookEnd::Busy: ++busy_; break;
            case BookEnd::Stopped: break;
        }
        if (options_.forBatch && report.chapters && report.characters)
            out_ << kFiguresTag << *report.chapters << " " << *report.characters << "\n" << std::flush;
        Record(index, OutcomeName(report.end), CauseOf(job, report.lines), report);
        locks_[index].reset();
        progress_.Update(converted_ + failed_ + skipped_, failed_);
    }

    // The book's line in the report, once its text stands (or it failed).
    void Record(std::size_t index, const char* outcome, std::string cause, const BookReport& figures) {
        if (!report_) return;
        const Job& job = jobs_[index];
        ReportLine line;
        line.book = job.source;
        line.target = job.target;
        line.outcome = outcome;
        line.cause = std::move(cause);
        line.chapters = figures.chapters;
        line.characters = figures.characters;
        const bool written = figures.end == BookEnd::Converted || figures.end == BookEnd::LostChapters;
        if (written && line.outcome != "skipped" && job.target != kStandardOutput)
            if (std::optional<std::u16string> target = FromNativePath(job.absoluteTarget))
                line.bytes = GetFileSizeOf(*target, LetterCase::Exact);
        line.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_[index]).count();
        line.restarts = restarts_;
        if (report_->Append(FormatReportLine(line)) || reportFailed_) return;
        reportFailed_ = true;
        err_ << "plainleaf-cli: " << Say(CliText::ReportIncomplete, options_.language, {options_.reportFile}) << "\n"
             << std::flush;
    }

    void RunHere() {
        for (std::size_t index = 0; index < jobs_.size(); ++index) {
            if (Stopped() || readerGone_) return;
            if (!Prepare(index)) continue;
            Finish(index, ConvertOne(options_, jobs_[index], out_, stop_, chinese_));
        }
    }

    // The figures a child tells on a line of its own, taken out of the lines it said.
    static void TakeFigures(BookReport& report) {
        const std::size_t at = report.lines.rfind(kFiguresTag);
        if (at == std::string::npos || (at > 0 && report.lines[at - 1] != '\n')) return;
        const std::size_t end = std::min(report.lines.find('\n', at), report.lines.size());
        const std::string_view figures =
            std::string_view(report.lines).substr(at + kFiguresTag.size(), end - at - kFiguresTag.size());
        std::uint64_t chapters = 0, characters = 0;
        const std::size_t space = figures.find(' ');
        if (space != std::string_view::npos &&
            std::from_chars(figures.data(), figures.data() + space, chapters).ptr == figures.data() + space &&
            std::from_chars(figures.data() + space + 1, figures.data() + figures.size(), characters).ptr ==
                figures.data() + figures.size()) {
            report.chapters = chapters;
            report.characters = characters;
        }
        report.lines.erase(at, end - at + (end < report.lines.size() ? 1 : 0));
    }

    // A child's exit code and lines, as the same book converted here would have told them.
    BookReport ReportOfChild(const Job& job, const EndedProcess& ended) const {
        const UiLanguage language = options_.language;
        BookReport report{BookEnd::Failed, ended.output, {}, {}};
        TakeFigures(report);
        if (!report.lines.empty() && report.lines.back() != '\n') report.lines += '\n';
        if (ended.signal)
            report.lines +=
                job.source + ": " + Say(CliText::ProcessEndedBySignal, language, {std::to_string(ended.signal)}) + "\n";
        else if (ended.exitCode == kExitSuccess) report.end = BookEnd::Converted;
        else if (ended.exitCode == kExitLostChapters) report.end = BookEnd::LostChapters;
        else if (ended.exitCode > 128) report.end = BookEnd::Stopped;
        else if (report.lines.empty())
            report.lines = job.source + ": " + Say(CliText::ConversionFailed, language) + "\n";
        return report;
    }

    void RunSideBySide(const std::string& program, unsigned width) {
        ChildProcesses children;
        const unsigned running = static_cast<unsigned>(std::min<std::size_t>(width, jobs_.size()));
        const unsigned threads = ThreadsPerBook(std::thread::hardware_concurrency(), running, options_.threads);
        std::size_t next = 0;
        for (;;) {
            while (!Stopped() && children.Running() < width && next < jobs_.size()) {
                const std::size_t index = next++;
                if (!Prepare(index)) continue;
                if (!children.Start(index, ChildCommand(program, options_, jobs_[index], threads)))
                    Finish(index, Failed(jobs_[index], Say(CliText::CannotStartProcess, options_.language)));
            }
            std::optional<EndedProcess> ended = children.WaitForOne(stop_ ? &stop_->requested : nullptr);
            if (!ended) break;
            Finish(ended->key, ReportOfChild(jobs_[ended->key], *ended));
        }
    }

    const CommandLineOptions& options_;
    std::vector<Job> jobs_;
    std::ostream& out_;
    std::ostream& err_;
    const StopRequest* stop_;
    AppendingFile* report_;
    // The books of this process are converted one after the other: one converter serves them all.
    std::shared_ptr<const ChineseConverter> chinese_;
    unsigned restarts_;
    std::vector<std::chrono::steady_clock::time_point> started_;
    std::vector<std::unique_ptr<FolderLock>> locks_;
    AbsolutePaths madeFolders_;  // the targets' folders below -o DIR, resolved once they exist
    ProgressLine progress_;
    std::size_t converted_ = 0, failed_ = 0, skipped_ = 0, lostChapters_ = 0, busy_ = 0;
    bool readerGone_ = false;
    bool reportFailed_ = false;
};

// The unfinished texts that runs which were killed left beside their targets; only those that no
// live process holds go. (Their work folders go as soon as a book is unpacked.)
void RemoveLeftovers(const std::vector<Job>& jobs, bool split) {
    std::unordered_set<std::string> folders;
    for (const Job& job : jobs)
        if (job.target != kStandardOutput && job.refusal.empty()) folders.insert(FolderOfUserPath(job.absoluteTarget));
    for (const std::string& folder : folders)
        if (std::optional<std::u16string> wide = FromNativePath(folder.empty() ? "." : folder)) {
            RemoveStalePartFiles(*wide);
            if (split) RemoveStaleSplitFolders(*wide);
        }
}

// The value of an option given as "--name VALUE" or "--name=VALUE" (and "-jN"); nothing when missing.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name) {
    // Expects an argument that HasName has accepted for the same name. When the value is the next
    // argument, i is moved onto it, so the caller's loop doesn't read it again as a book or an
    // option.
    const std::string& arg = args[i];
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0) {
        std::string_view rest = std::string_view(arg).substr(name.size());
        // rest has at least one character here, as arg is longer than name. "--threads=4", "-j4"
        // and "-j=4" all give 4; "--threads=" gives an empty value, which the callers refuse.
        if (rest[0] == '=') rest.remove_prefix(1);
        else if (name.size() != 2) return std::nullopt;  // "-jN" only for the short form
        return std::string(rest);
    }
    if (i + 1 == args.size()) return std::nullopt;
    return args[++i];
}

// A long name must be matched whole or be followed by "=", so "--threadsX" is an unknown option. A
// short one takes whatever follows: "-jobs" is read as -j with the value "obs" and refused as a
// number.
bool HasName(const std::string& arg, std::string_view name) {
    return arg == name || (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
                           (arg[name.size()] == '=' || (name.size() == 2 && name[1] != '-')));
}

std::optional<TextEncoding> ParseEncoding(std::string_view name) {
    const std::string lower = ToLowerAscii(name);
    if (lower == "utf-16le") return TextEncoding::Utf16Le;
    if (lower == "utf-8") return TextEncoding::Utf8;
    if (lower == "utf-8-bom") return TextEncoding::Utf8WithMark;
    if (lower == "utf-16be") return TextEncoding::Utf16Be;
    if (lower == "gb18030") return TextEncoding::Gb18030;
    if (lower == "gbk") return TextEncoding::Gbk;
    if (lower == "big5") return TextEncoding::Big5;
    return std::nullopt;
}

}  // namespace

std::optional<CommandLineOptions> ParseCommandLine(const std::vector<std::string>& args, std::string& error,
                                                   UiLanguage language) {
    CommandLineOptions options;
    options.language = language;
    auto say = [language](CliText id, std::initializer_list<std::string_view> arguments = {}) {
        return Say(id, language, arguments);
    };
    std::vector<std::string> positional;
    bool optionsEnded = false;
    auto fail = [&](std::string reason) {
        error = std::move(reason);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || !IsOption(arg)) positional.push_back(arg);
        else if (arg == "--") optionsEnded = true;
        else if (arg == "--book-info") options.withBookInfo = true;
        else if (arg == "--no-book-info") options.withBookInfo = false;
        else if (arg == "--chapter-titles") options.withChapterTitles = true;
        else if (arg == "--no-chapter-titles") options.withChapterTitles = false;
        else if (arg == "--speed") options.mode = ModeChoice::Speed;
        else if (arg == "--accuracy") options.mode = ModeChoice::Accuracy;
        else if (arg == "--update") options.update = true;
        else if (arg == "--force") options.force = true;
        else if (arg == "--quiet" || arg == "-q") options.quiet = true;
        else if (arg == "--help" || arg == "-h") options.help = true;
        else if (arg == "--version") options.version = true;
        else if (arg == "--merge-reports") options.mergeReports = true;
        else if (arg == "--for-batch") options.forBatch = true;
        else if (HasName(arg, "--list0") || HasName(arg, "--list")) {
            const bool nul = HasName(arg, "--list0");
            const std::optional<std::string> value = OptionValue(args, i, nul ? "--list0" : "--list");
            if (!value || value->empty()) return fail(say(CliText::ListNeedsFile, {nul ? "--list0" : "--list"}));
            options.listFile = *value;
            options.listSeparator = nul ? '\0' : '\n';
        } else if (HasName(arg, "--shard")) {
            const std::optional<std::string> value = OptionValue(args, i, "--shard");
            if (value && *value == "auto") {
                options.shardOfArrayTask = true;
                options.shard.reset();
            } else {
                options.shardOfArrayTask = false;
                options.shard = ParseShard(value.value_or(""), error, language);
                if (!options.shard) return std::nullopt;
            }
        } else if (HasName(arg, "--base")) {
            const std::optional<std::string> value = OptionValue(args, i, "--base");
            if (!value || value->empty()) return fail(say(CliText::BaseNeedsFolder));
            options.baseFolder = *value;
        } else if (HasName(arg, "--report")) {
            const std::optional<std::string> value = OptionValue(args, i, "--report");
            if (!value || value->empty() || *value == kStandardOutput) return fail(say(CliText::ReportNeedsFile));
            options.reportFile = *value;
        } else if (arg == "-o" || arg == "--output-dir") {
            if (i + 1 == args.size() || args[i + 1].empty()) return fail(say(CliText::NeedsFolder, {arg}));
            options.outputFolder = args[++i];
            if (options.outputFolder == kStandardOutput) return fail(say(CliText::OutputFolderIsStandardOutput));
        } else if (HasName(arg, "-j") || HasName(arg, "--jobs")) {
            const std::optional<std::string> value = OptionValue(args, i, arg[1] == '-' ? "--jobs" : "-j");
            unsigned jobs = 0;
            const char* end = value ? value->data() + value->size() : nullptr;
            if (!value || value->empty() || std::from_chars(value->data(), end, jobs).ptr != end || jobs < 1 ||
                jobs > kMaxJobs)
                return fail(say(CliText::JobsRange, {std::to_string(kMaxJobs)}));
            options.jobs = jobs;
        } else if (HasName(arg, "--threads")) {
            const std::optional<std::string> value = OptionValue(args, i, "--threads");
            unsigned threads = 0;
            const char* end = value ? value->data() + value->size() : nullptr;
            if (!value || value->empty() || std::from_chars(value->data(), end, threads).ptr != end || threads < 1 ||
                threads > kMaxThreads)
                return fail(say(CliText::ThreadsRange, {std::to_string(kMaxThreads)}));
            options.threads = threads;
        } else if (HasName(arg, "--encoding")) {
            const std::optional<std::string> value = OptionValue(args, i, "--encoding");
            std::optional<TextEncoding> encoding = value ? ParseEncoding(*value) : std::nullopt;
            if (!encoding) return fail(say(CliText::EncodingNames));
            options.encoding = encoding;
        } else if (arg == "--strict-encoding") {
            options.strictEncoding = true;
        } else if (HasName(arg, "--chinese")) {
            const std::optional<std::string> value = OptionValue(args, i, "--chinese");
            if (!value || !IsChineseConfigName(Utf8ToUtf16(*value))) {
                std::string names;
                for (std::u16string_view name : ChineseConfigNames())
                    names += (names.empty() ? "" : " ") + Utf16ToUtf8(name);
                return fail(say(CliText::ChineseNeedsConfig, {names}) +
                            (value ? say(CliText::ChineseNotConfig, {*value}) : std::string()));
            }
            options.chinese = *value;
        } else if (HasName(arg, "--split")) {
            const std::optional<std::string> value = OptionValue(args, i, "--split");
            const std::string lower = value ? ToLowerAscii(*value) : "";
            if (lower != "chapters" && lower != "toc") return fail(say(CliText::SplitNames));
            options.split = lower == "toc" ? SplitBy::TableOfContents : SplitBy::Chapters;
        } else if (HasName(arg, "--newline")) {
            const std::optional<std::string> value = OptionValue(args, i, "--newline");
            const std::string lower = value ? ToLowerAscii(*value) : "";
            if (lower != "crlf" && lower != "lf") return fail(say(CliText::NewlineNames));
            options.lineEnding = lower == "lf" ? LineEnding::Lf : LineEnding::CrLf;
        } else {
            return fail(say(CliText::UnknownOption, {arg}));
        }
    }
    if (options.help || options.version) return options;
    if (options.mergeReports) {
        if (positional.empty()) return fail(say(CliText::MergeNeedsReports));
        options.books = std::move(positional);
        return options;
    }
    if (!options.baseFolder.empty() && (options.listFile.empty() || options.outputFolder.empty()))
        return fail(say(CliText::BaseGoesWithList));
    if (!options.listFile.empty()) {
        if (!positional.empty()) return fail(say(CliText::ListNamesTheBooks));
        return options;
    }
    if (positional.empty()) return fail(say(CliText::NoBook));
    if (options.outputFolder.empty() && positional.size() > 2) return fail(say(CliText::SeveralBooksNeedFolder));
    if (options.outputFolder.empty() && positional.size() == 2) {
        options.target = positional.back();
        positional.pop_back();
    }
    if (std::count(positional.begin(), positional.end(), std::string(kStandardOutput)) > 0)
        return fail(say(CliText::StandardOutputIsNoBook));
    if (options.split && options.target == kStandardOutput) return fail(say(CliText::SplitToStandardOutput));
    options.books = std::move(positional);
    return options;
}

unsigned ThreadsPerBook(unsigned processors, unsigned running, unsigned threads) {
    if (threads) return threads;
    // Rounded down and kept from 1 to kMaxThreads: 8 processors for 3 books give 2, 2 for 4 books
    // give 1, and 64 for 2 books give 8 instead of 32. An unknown processor count of 0 also gives
    // 1.
    return std::clamp(processors / std::max(running, 1u), 1u, kMaxThreads);
}

namespace {

// The books that no report mentions are told against the list, when one is given.
int RunMerge(const CommandLineOptions& options, std::ostream& out, std::ostream& err, std::istream* in) {
    std::optional<std::vector<std::string>> list;
    if (!options.listFile.empty()) {
        std::string error;
        list = ReadBookList(options, in, error);
        if (!list) {
            err << "plainleaf-cli: " << error << std::endl;
            return kExitFailure;
        }
    }
    return MergeReports(options.books, list ? &*list : nullptr, out, err, options.language);
}

// Opens the report for appending; false, with the reason told, when it cannot be written.
bool OpenReport(const std::string& file, AppendingFile& report, std::ostream& err, UiLanguage language) {
    const std::string native = AbsoluteUserPath(file);
    const std::optional<std::u16string> wide = FromNativePath(native);
    const std::string folder = FolderOfUserPath(native);
    std::string reason;
    if (!wide) reason = Say(CliText::ReportPathNotUtf8, language);
    else if (!folder.empty() && !IsFolderPath(folder))
        reason = Say(CliText::ReportFolderMissing, language, {FolderOfUserPath(file)});
    else if (KindOfFile(*wide) == FileKind::Folder) reason = Say(CliText::ReportIsFolder, language);
    else if (report.Open(*wide) != FileErrorCause::None) reason = Say(CliText::ReportCannotOpen, language);
    if (reason.empty()) return true;
    err << "plainleaf-cli: " << Say(CliText::CannotWriteReport, language, {file, reason}) << std::endl;
    return false;
}

}  // namespace

int RunCommandLine(const CommandLineOptions& options, std::ostream& out, std::ostream& err, bool showProgress,
                   const std::string& childProgram, const StopRequest* stop, std::istream* in) {
    if (options.mergeReports) return RunMerge(options, out, err, in);
    std::string error;
    std::optional<Shard> shard = options.shard;
    if (options.shardOfArrayTask && !(shard = ShardOfArrayTask(error, options.language))) {
        err << "plainleaf-cli: " << error << std::endl;
        return kExitUsage;
    }
    // Each folder of the user's paths is resolved once for the whole run.
    AbsolutePaths paths;
    std::optional<std::vector<Job>> jobs;
    if (options.listFile.empty()) jobs = PlanJobs(options, paths, error);
    else if (std::optional<std::vector<std::string>> entries = ReadBookList(options, in, error))
        jobs = PlanListedJobs(options, *entries, paths);
    if (!jobs) {
        err << "plainleaf-cli: " << error << std::endl;
        return options.listFile.empty() ? kExitUsage : kExitFailure;
    }
    if (jobs->empty()) {
        err << "plainleaf-cli: "
            << (options.listFile.empty() ? Say(CliText::NoBooksFound, options.language)
                                         : Say(CliText::NoBooksInList, options.language, {options.listFile}))
            << std::endl;
        return kExitFailure;
    }
    AppendingFile report;
    if (!options.reportFile.empty() && !OpenReport(options.reportFile, report, err, options.language))
        return kExitFailure;
    if (!options.outputFolder.empty()) {
        const std::string folder = AbsoluteUserPath(options.outputFolder);
        if (FromNativePath(folder)) MakeFolders(folder);
    }
    // The dictionaries are checked before any book: without them no book could be converted.
    std::shared_ptr<const ChineseConverter> chinese;
    if (!options.chinese.empty()) {
        ChineseOpening opened = OpenChineseConverter(Utf8ToUtf16(options.chinese));
        if (!opened.converter) {
            err << "plainleaf-cli: " << ChineseProblemText(opened, options.language) << std::endl;
            return kExitFailure;
        }
        chinese = std::move(opened.converter);
    }
    // Every run of a sharded library names the targets of the whole library alike before it
    // takes its share, so that the "(2)" of a book is the same whichever run converts it.
    if (jobs->size() > 1) GiveEachTargetItsOwnName(*jobs, paths);
    if (shard) {
        std::vector<Job> share;
        for (std::size_t i = shard->index; i < jobs->size(); i += shard->count) share.push_back(std::move((*jobs)[i]));
        *jobs = std::move(share);
    }
    // A batch's child converts one of the batch's books, whose leftovers the batch has removed.
    if (!options.forBatch) RemoveLeftovers(*jobs, options.split.has_value());
    return BatchRun(options, std::move(*jobs), out, err, showProgress, stop,
                    options.reportFile.empty() ? nullptr : &report, std::move(chinese))
        .Run(childProgram);
}

std::string UsageText(UiLanguage language) { return Say(CliText::Usage, language); }

std::string UsageHint(UiLanguage language) { return Say(CliText::UsageHint, language); }

// PLAINLEAF_VERSION has to expand to a string literal, since the three pieces are joined at
// compile time.
std::string VersionText() { return "plainleaf-cli " PLAINLEAF_VERSION "\n"; }
