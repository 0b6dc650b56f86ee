#include "cli/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ostream>
#include <thread>
#include <unordered_set>

#include "assembly/ConvertBookToFile.h"
#include "assembly/ConvertBookToStream.h"
#include "assembly/OutputFile.h"
#include "book/EpubBook.h"
#include "frontend/DialogRules.h"
#include "frontend/OutcomeText.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/Process.h"
#include "platform/UserPath.h"
#include "text/Ascii.h"
#include "text/Utf.h"

namespace {

constexpr std::string_view kStandardOutput = "-";

bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// Both separators count, as everywhere in the core (and on Windows both are separators).
std::string FileNameOf(const std::string& path) {
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string DerivedName(const std::string& book) { return Utf16ToUtf8(DeriveTargetPath(Utf8ToUtf16(book))); }

struct Job {
    std::string source;  // as given (a folder's books joined to it), for messages
    std::string target;
    bool renamed = false;
};

// The jobs for every book, or nothing with the reason in error.
std::optional<std::vector<Job>> PlanJobs(const CommandLineOptions& options, std::string& error) {
    std::vector<Job> jobs;
    const bool toFolder = !options.outputFolder.empty();
    for (const std::string& book : options.books) {
        if (book == kStandardOutput) {
            error = "不能从标准输入读书：请给出 EPUB 文件";
            return std::nullopt;
        }
        if (IsFolderPath(AbsoluteUserPath(book))) {
            if (!options.target.empty()) {
                error = "文件夹 " + book + " 里的书各写一个文本：不能指定 OUT.txt，请用 -o DIR";
                return std::nullopt;
            }
            // The folder's own structure, mirrored below DIR.
            for (const std::string& relative : FindBooksInFolder(AbsoluteUserPath(book))) {
                const std::string source = JoinUserPath(book, relative);
                jobs.push_back({source, toFolder ? JoinUserPath(options.outputFolder, DerivedName(relative))
                                                 : DerivedName(source)});
            }
            continue;
        }
        std::string target = options.target;
        if (toFolder) target = JoinUserPath(options.outputFolder, DerivedName(FileNameOf(book)));
        else if (target.empty()) target = DerivedName(book);
        jobs.push_back({book, target});
    }
    if (std::any_of(jobs.begin(), jobs.end(), [](const Job& job) { return job.target == kStandardOutput; }) &&
        jobs.size() != 1) {
        error = "标准输出只能容纳一本书的文本：- 只能用于一本书";
        return std::nullopt;
    }
    return jobs;
}

// The file the target names, as the system compares names (on Windows letter case is forgiven).
std::string TargetKey(const std::string& target) {
    return NativePathKey(ToNativePath(Utf8ToUtf16(AbsoluteUserPath(target))));
}

// Within one run a text written earlier is never replaced: a later book of the same name gets
// "Name (2).txt", "Name (3).txt" and so on.
void GiveEachTargetItsOwnName(std::vector<Job>& jobs) {
    std::unordered_set<std::string> taken;
    for (Job& job : jobs) {
        if (taken.insert(TargetKey(job.target)).second) continue;
        const bool hasTxt = job.target.size() >= 4 &&
                            EqualsIgnoringAsciiCase(std::string_view(job.target).substr(job.target.size() - 4), ".txt");
        const std::string stem = job.target.substr(0, job.target.size() - (hasTxt ? 4 : 0));
        const std::string ending = hasTxt ? job.target.substr(job.target.size() - 4) : "";
        for (int n = 2;; ++n) {
            std::string candidate = stem + " (" + std::to_string(n) + ")" + ending;
            if (taken.insert(TargetKey(candidate)).second) {
                job.target = std::move(candidate);
                job.renamed = true;
                break;
            }
        }
    }
}

ConversionModeValue ModeFor(ModeChoice choice, std::u16string_view source) {
    if (choice == ModeChoice::Speed) return SpeedFirst;
    if (choice == ModeChoice::Accuracy) return AccuracyFirst;
    auto size = GetFileSizeOf(source, LetterCase::Exact);
    return size ? PreselectedMode(*size) : AccuracyFirst;
}

// A file keeps the system's format unless told otherwise; standard output speaks Unix: UTF-8, LF.
OutputForm FormFor(const CommandLineOptions& options, bool toStandardOutput) {
    OutputForm form;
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

enum class BookEnd { Converted, LostChapters, Failed, ReaderGone, Stopped };

struct BookReport {
    BookEnd end = BookEnd::Converted;
    std::string lines;  // for standard error, each line whole
};

// The line of a failed book: its path, then what the front ends say of it.
BookReport Failed(const Job& job, const std::string& text) {
    return {BookEnd::Failed, job.source + ": " + text + "\n"};
}

// What is wrong with the job's paths before any work is done; nothing when it may go ahead.
std::optional<BookReport> CheckPaths(const CommandLineOptions& options, const Job& job, const std::u16string& source,
                                     const std::u16string& target) {
    const std::string native = target == u"-" ? std::string() : AbsoluteUserPath(job.target);
    const PathRefusal refusal = CheckConversionPaths(source, target, native, options.force);
    if (refusal == PathRefusal::None) return std::nullopt;
    return Failed(job, PathRefusalText(refusal, job.target, target));
}

// What the result value says of the book, in whole lines for standard error.
BookReport ReportOf(const Job& job, const BookResult& result, const std::u16string& target, int outputError) {
    BookReport report;
    for (const LostChapter& chapter : result.lostChapters)
        report.lines += job.source + ": " + LostChapterText(chapter) + "\n";
    switch (result.outcome) {
        case BookOutcome::Converted:
            report.end = result.lostChapters.empty() ? BookEnd::Converted : BookEnd::LostChapters;
            return report;
        case BookOutcome::Stopped: return {BookEnd::Stopped, {}};
        case BookOutcome::NoText:
        case BookOutcome::NotOpened:
            report.end = BookEnd::Failed;
            report.lines += job.source + ": " + BookOutcomeText(result, target) + "\n";
            return report;
        case BookOutcome::TargetError: break;
    }
    if (result.fileCause == FileErrorCause::Interrupted) return {BookEnd::Stopped, {}};
    if (target == u"-") {
        if (outputError == EPIPE) return {BookEnd::ReaderGone, {}};  // as `yes | head -1`: nothing to tell
        return Failed(job, BookOutcomeText(result, target) + " 写入标准输出失败：" + std::strerror(outputError));
    }
    return Failed(job, BookOutcomeText(result, target));
}

// One book in this process. A target that cannot be made is told before the book is unpacked.
BookReport ConvertOne(const CommandLineOptions& options, const Job& job, std::ostream& out, const StopRequest* stop) {
    const bool toStandardOutput = job.target == kStandardOutput;
    auto source = FromNativePath(AbsoluteUserPath(job.source));
    auto target = toStandardOutput ? std::optional<std::u16string>(u"-") : FromNativePath(AbsoluteUserPath(job.target));
    if (!source) return Failed(job, NotUtf8PathText(job.source));
    if (!target) return Failed(job, NotUtf8PathText(job.target));
    if (std::optional<BookReport> refused = CheckPaths(options, job, *source, *target)) return *refused;
    ConvertOptions convert;
    convert.mode = ModeFor(options.mode, *source);
    convert.withBookInfo = options.withBookInfo;
    convert.withChapterTitles = options.withChapterTitles;
    convert.chapterWorkers = options.threads;
    convert.form = FormFor(options, toStandardOutput);
    convert.stop = StopCheck(stop ? &stop->requested : nullptr);
    if (toStandardOutput) {
        OutputStream stream(out);
        const BookResult result = ConvertBookToStream(*source, stream, convert);
        return ReportOf(job, result, *target, stream.error);
    }
    return ReportOf(job, ConvertBookToFile(*source, *target, convert, TargetCheck::BeforeWork), *target, 0);
}

std::string EncodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf16Le: return "utf-16le";
        case TextEncoding::Utf8: return "utf-8";
        case TextEncoding::Utf8WithMark: return "utf-8-bom";
        case TextEncoding::Utf16Be: return "utf-16be";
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
    args.insert(args.end(), {"--", job.source, job.target});
    return args;
}

// Books done out of all, failures and time so far, on one line of the terminal that each
// update overwrites.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, bool shown, std::size_t total) : err_(err), shown_(shown), total_(total) {}
    ~ProgressLine() { Clear(); }
    void Update(std::size_t done, std::size_t failed) {
        if (!shown_) return;
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_);
        err_ << "\r\x1b[K[" << done << "/" << total_ << "] 失败 " << failed << " 本，用时 " << seconds.count() << " 秒"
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
    bool visible_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Runs the jobs and tells each outcome in whole lines.
class BatchRun {
public:
    BatchRun(const CommandLineOptions& options, std::vector<Job> jobs, std::ostream& out, std::ostream& err,
             bool showProgress, const StopRequest* stop)
        : options_(options), jobs_(std::move(jobs)), out_(out), err_(err), stop_(stop),
          progress_(err, showProgress && !options.quiet && jobs_.size() > 1, jobs_.size()) {}

    int Run(const std::string& childProgram) {
        unsigned width = options_.jobs ? options_.jobs : std::max(1u, std::thread::hardware_concurrency());
        if (childProgram.empty() || jobs_.size() < 2 || width < 2) RunHere();
        else RunSideBySide(childProgram, width);
        progress_.Clear();
        if (Stopped()) return stop_->exitCode.load();
        if (readerGone_) return kExitReaderGone;
        if (!options_.quiet && jobs_.size() > 1) {
            out_ << "已转换 " << converted_ << " 本";
            if (lostChapters_) out_ << "（其中 " << lostChapters_ << " 本缺少章节）";
            out_ << "，失败 " << failed_ << " 本";
            if (skipped_) out_ << "，跳过 " << skipped_ << " 本（文本比书新）";
            out_ << "。" << std::endl;
        }
        if (failed_) return kExitFailure;
        return lostChapters_ ? kExitLostChapters : kExitSuccess;
    }

private:
    bool Stopped() const { return stop_ && stop_->requested.load(); }

    // False when the job needs no conversion (--update and its text is newer than the book).
    bool Prepare(const Job& job) {
        if (job.target == kStandardOutput) return true;
        const std::string target = AbsoluteUserPath(job.target);
        if (options_.update && IsFileNewerThan(target, AbsoluteUserPath(job.source))) {
            ++skipped_;
            progress_.Update(converted_ + failed_ + skipped_, failed_);
            return false;
        }
        // Below -o DIR the folders of a library are made as needed (paths that are not UTF-8
        // are refused by the conversion itself, before anything is made).
        if (!options_.outputFolder.empty() && FromNativePath(target)) MakeFolders(FolderOfUserPath(target));
        return true;
    }

    void Finish(const Job& job, const BookReport& report) {
        progress_.Clear();
        err_ << report.lines << std::flush;
        switch (report.end) {
            case BookEnd::Converted:
            case BookEnd::LostChapters:
                ++converted_;
                if (report.end == BookEnd::LostChapters) ++lostChapters_;
                if (job.renamed)
                    out_ << job.source + " -> " + job.target + "（本次已写出同名文本，改用此名）\n" << std::flush;
                break;
            case BookEnd::Failed: ++failed_; break;
            case BookEnd::ReaderGone: readerGone_ = true; break;
            case BookEnd::Stopped: break;
        }
        progress_.Update(converted_ + failed_ + skipped_, failed_);
    }

    void RunHere() {
        for (const Job& job : jobs_) {
            if (Stopped() || readerGone_) return;
            if (!Prepare(job)) continue;
            Finish(job, ConvertOne(options_, job, out_, stop_));
        }
    }

    // A child's exit code and lines, as the same book converted here would have told them.
    static BookReport ReportOfChild(const Job& job, const EndedProcess& ended) {
        BookReport report{BookEnd::Failed, ended.output};
        if (!report.lines.empty() && report.lines.back() != '\n') report.lines += '\n';
        if (ended.signal)
            report.lines += job.source + ": 转换进程异常结束（信号 " + std::to_string(ended.signal) + "）\n";
        else if (ended.exitCode == kExitSuccess) report.end = BookEnd::Converted;
        else if (ended.exitCode == kExitLostChapters) report.end = BookEnd::LostChapters;
        else if (ended.exitCode > 128) report.end = BookEnd::Stopped;
        else if (report.lines.empty()) report.lines = job.source + ": 转换失败\n";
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
                if (!Prepare(jobs_[index])) continue;
                if (!children.Start(index, ChildCommand(program, options_, jobs_[index], threads)))
                    Finish(jobs_[index], Failed(jobs_[index], "无法启动转换进程"));
            }
            std::optional<EndedProcess> ended = children.WaitForOne(stop_ ? &stop_->requested : nullptr);
            if (!ended) break;
            Finish(jobs_[ended->key], ReportOfChild(jobs_[ended->key], *ended));
        }
    }

    const CommandLineOptions& options_;
    std::vector<Job> jobs_;
    std::ostream& out_;
    std::ostream& err_;
    const StopRequest* stop_;
    ProgressLine progress_;
    std::size_t converted_ = 0, failed_ = 0, skipped_ = 0, lostChapters_ = 0;
    bool readerGone_ = false;
};

// The unfinished texts that runs which were killed left beside their targets; only those that no
// live process holds go. (Their work folders go as soon as a book is unpacked.)
void RemoveLeftovers(const std::vector<Job>& jobs) {
    std::unordered_set<std::string> folders;
    for (const Job& job : jobs)
        if (job.target != kStandardOutput) folders.insert(FolderOfUserPath(AbsoluteUserPath(job.target)));
    for (const std::string& folder : folders)
        if (std::optional<std::u16string> wide = FromNativePath(folder.empty() ? "." : folder))
            RemoveStalePartFiles(*wide);
}

// The value of an option given as "--name VALUE" or "--name=VALUE" (and "-jN"); nothing when missing.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name) {
    const std::string& arg = args[i];
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0) {
        std::string_view rest = std::string_view(arg).substr(name.size());
        if (rest[0] == '=') rest.remove_prefix(1);
        else if (name.size() != 2) return std::nullopt;  // "-jN" only for the short form
        return std::string(rest);
    }
    if (i + 1 == args.size()) return std::nullopt;
    return args[++i];
}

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
    return std::nullopt;
}

}  // namespace

std::optional<CommandLineOptions> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLineOptions options;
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
        else if (arg == "-o" || arg == "--output-dir") {
            if (i + 1 == args.size() || args[i + 1].empty()) return fail(arg + " needs a folder");
            options.outputFolder = args[++i];
            if (options.outputFolder == kStandardOutput)
                return fail("-o needs a folder; - (standard output) holds one book's text only");
        } else if (HasName(arg, "-j") || HasName(arg, "--jobs")) {
            const std::optional<std::string> value = OptionValue(args, i, arg[1] == '-' ? "--jobs" : "-j");
            unsigned jobs = 0;
            const char* end = value ? value->data() + value->size() : nullptr;
            if (!value || value->empty() || std::from_chars(value->data(), end, jobs).ptr != end || jobs < 1 ||
                jobs > kMaxJobs)
                return fail("-j needs a number of books at once from 1 to " + std::to_string(kMaxJobs));
            options.jobs = jobs;
        } else if (HasName(arg, "--threads")) {
            const std::optional<std::string> value = OptionValue(args, i, "--threads");
            unsigned threads = 0;
            const char* end = value ? value->data() + value->size() : nullptr;
            if (!value || value->empty() || std::from_chars(value->data(), end, threads).ptr != end || threads < 1 ||
                threads > kMaxThreads)
                return fail("--threads needs a number of threads per book from 1 to " + std::to_string(kMaxThreads));
            options.threads = threads;
        } else if (HasName(arg, "--encoding")) {
            const std::optional<std::string> value = OptionValue(args, i, "--encoding");
            std::optional<TextEncoding> encoding = value ? ParseEncoding(*value) : std::nullopt;
            if (!encoding) return fail("--encoding needs utf-16le, utf-8, utf-8-bom or utf-16be");
            options.encoding = encoding;
        } else if (HasName(arg, "--newline")) {
            const std::optional<std::string> value = OptionValue(args, i, "--newline");
            const std::string lower = value ? ToLowerAscii(*value) : "";
            if (lower != "crlf" && lower != "lf") return fail("--newline needs crlf or lf");
            options.lineEnding = lower == "lf" ? LineEnding::Lf : LineEnding::CrLf;
        } else {
            return fail("unknown option " + arg);
        }
    }
    if (options.help || options.version) return options;
    if (positional.empty()) return fail("no book given");
    if (options.outputFolder.empty() && positional.size() > 2) return fail("several books need -o DIR");
    if (options.outputFolder.empty() && positional.size() == 2) {
        options.target = positional.back();
        positional.pop_back();
    }
    if (std::count(positional.begin(), positional.end(), std::string(kStandardOutput)) > 0)
        return fail("- names standard output, where the text goes; a book must be a file");
    options.books = std::move(positional);
    return options;
}

unsigned ThreadsPerBook(unsigned processors, unsigned running, unsigned threads) {
    if (threads) return threads;
    return std::clamp(processors / std::max(running, 1u), 1u, kMaxThreads);
}

int RunCommandLine(const CommandLineOptions& options, std::ostream& out, std::ostream& err, bool showProgress,
                   const std::string& childProgram, const StopRequest* stop) {
    std::string error;
    std::optional<std::vector<Job>> jobs = PlanJobs(options, error);
    if (!jobs) {
        err << "plainleaf-cli: " << error << std::endl;
        return kExitUsage;
    }
    if (jobs->empty()) {
        err << "plainleaf-cli: 没有找到 EPUB 文件（*.epub）" << std::endl;
        return kExitFailure;
    }
    if (!options.outputFolder.empty()) {
        const std::string folder = AbsoluteUserPath(options.outputFolder);
        if (FromNativePath(folder)) MakeFolders(folder);
    }
    if (jobs->size() > 1) GiveEachTargetItsOwnName(*jobs);
    RemoveLeftovers(*jobs);
    return BatchRun(options, std::move(*jobs), out, err, showProgress, stop).Run(childProgram);
}

std::string UsageText() {
    return "用法: plainleaf-cli [选项] BOOK.epub [OUT.txt | -]\n"
           "      plainleaf-cli [选项] -o DIR BOOK.epub|FOLDER...\n"
           "      plainleaf-cli [选项] FOLDER...\n"
           "\n"
           "把 EPUB 电子书转换为一个文本文件（默认 UTF-16LE，带字节序标记，CR LF 换行）。\n"
           "目标为 - 时文本写到标准输出（默认 UTF-8，无标记，LF 换行）。\n"
           "文件夹里的 .epub 文件（含子文件夹）逐一转换；用 -o DIR 时在 DIR 下保持同样的子文件夹。\n"
           "\n"
           "  -o, --output-dir DIR   每本书在 DIR 中写一个同名 .txt 文件（同名的书依次改为 \"名 (2).txt\"）\n"
           "  -j, --jobs N           同时转换 N 本书（1 到 256，默认为处理器个数）\n"
           "  --threads N            每本书用 N 个线程转换章节（1 到 8，默认为处理器个数除以同时转换的书数）\n"
           "  --update               文本已存在且比书新时跳过这本书\n"
           "  --force                允许覆盖已有的 EPUB（ZIP 归档）文件；书本身永远不会被覆盖\n"
           "  --encoding ENC         utf-16le、utf-8、utf-8-bom 或 utf-16be\n"
           "  --newline NL           crlf 或 lf\n"
           "  --book-info            导出书籍信息（默认）\n"
           "  --no-book-info         不导出书籍信息\n"
           "  --chapter-titles       导出章节标题\n"
           "  --no-chapter-titles    不导出章节标题（默认）\n"
           "  --speed                速度优先\n"
           "  --accuracy             精度优先\n"
           "                         （默认：1 MB 及以上的书速度优先，更小的精度优先）\n"
           "  -q, --quiet            不显示进度和汇总\n"
           "  -h, --help             显示本帮助\n"
           "  --version              显示版本\n"
           "\n"
           "退出码：0 全部转换成功，1 有书转换失败，2 命令行有误，3 有书缺少章节（没有书失败），\n"
           "130/143 被 Ctrl-C（SIGINT）或 SIGTERM 中止。\n";
}

std::string UsageHint() { return "用 plainleaf-cli --help 查看用法。\n"; }

std::string VersionText() { return "plainleaf-cli " PLAINLEAF_VERSION "\n"; }
