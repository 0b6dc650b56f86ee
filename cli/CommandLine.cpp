#include "cli/CommandLine.h"

#include <ostream>

#include "assembly/ConvertBook.h"
#include "assembly/OutputFile.h"
#include "book/EpubBook.h"
#include "chapter/ConversionMode.h"
#include "frontend/DialogRules.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "text/Utf.h"

namespace {


bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// Both separators count, as everywhere in the core (and on Windows both are separators).
std::string FileNameOf(const std::string& path) {
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

struct Job {
    std::string source;  // as given, for messages
    std::string target;
};

std::vector<Job> PlanJobs(const CommandLineOptions& options) {
    std::vector<Job> jobs;
    for (const std::string& book : options.books) {
        std::string target = options.target;
        if (!options.outputFolder.empty()) {
            std::string name = Utf16ToUtf8(DeriveTargetPath(Utf8ToUtf16(FileNameOf(book))));
            target = options.outputFolder + (options.outputFolder.back() == '/' || options.outputFolder.back() == '\\' ? "" : "/") + name;
        } else if (target.empty()) {
            target = Utf16ToUtf8(DeriveTargetPath(Utf8ToUtf16(book)));
        }
        jobs.push_back({book, target});
    }
    return jobs;
}

ConversionModeValue ModeFor(ModeChoice choice, std::u16string_view source) {
    if (choice == ModeChoice::Speed) return SpeedFirst;
    if (choice == ModeChoice::Accuracy) return AccuracyFirst;
    auto size = GetFileSizeOf(source);
    return size ? PreselectedMode(*size) : AccuracyFirst;
}

// One book; the failure message, or empty on success.
std::string ConvertOne(const CommandLineOptions& options, const Job& job) {
    auto source = FromNativePath(job.source);
    auto target = FromNativePath(job.target);
    if (!source) return "路径不是有效的 UTF-8，无法处理：" + job.source;
    if (!target) return "路径不是有效的 UTF-8，无法处理：" + job.target;
    if (source->empty() || !PathFileExists(*source)) return Utf16ToUtf8(kMissingSourceText);
    EpubBook book(*source);
    ConversionMode = ModeFor(options.mode, *source);
    std::u16string text = ConvertBook(book, options.withBookInfo, options.withChapterTitles);
    if (text.empty()) return Utf16ToUtf8(kEmptyResultText);
    FileErrorCause cause = WriteOutputFile(*target, text);
    if (cause != FileErrorCause::None) return Utf16ToUtf8(FileErrorMessage(cause, *target));
    return {};
}

}  // namespace


std::optional<CommandLineOptions> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLineOptions options;
    std::vector<std::string> positional;
    bool optionsEnded = false;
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
        else if (arg == "--quiet" || arg == "-q") options.quiet = true;
        else if (arg == "--help" || arg == "-h") options.help = true;
        else if (arg == "--version") options.version = true;
        else if (arg == "-o" || arg == "--output-dir") {
            if (i + 1 == args.size() || args[i + 1].empty()) {
                error = arg + " needs a folder";
                return std::nullopt;
            }
            options.outputFolder = args[++i];
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    if (options.help || options.version) return options;
    if (positional.empty()) {
        error = "no book given";
        return std::nullopt;
    }
    if (options.outputFolder.empty() && positional.size() > 2) {
        error = "several books need -o DIR";
        return std::nullopt;
    }
    if (options.outputFolder.empty() && positional.size() == 2) {
        options.target = positional.back();
        positional.pop_back();
    }
    options.books = std::move(positional);
    return options;
}

int RunCommandLine(const CommandLineOptions& options, std::ostream& out, std::ostream& err, bool showProgress) {
    if (!options.outputFolder.empty()) {
        auto folder = FromNativePath(options.outputFolder);
        if (folder) CreateFolder(*folder);
    }
    std::vector<Job> jobs = PlanJobs(options);
    std::size_t failed = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (showProgress && !options.quiet)
            out << "[" << i + 1 << "/" << jobs.size() << "] " << jobs[i].source << " -> " << jobs[i].target << std::endl;
        std::string failure = ConvertOne(options, jobs[i]);
        if (!failure.empty()) {
            ++failed;
            err << jobs[i].source << ": " << failure << std::endl;
        }
    }
    if (!options.quiet && jobs.size() > 1)
        out << "已转换 " << jobs.size() - failed << " 本，失败 " << failed << " 本。" << std::endl;
    return failed == 0 ? kExitSuccess : kExitFailure;
}

std::string UsageText() {
    return "用法: plainleaf-cli [选项] BOOK.epub [OUT.txt]\n"
           "      plainleaf-cli [选项] -o DIR BOOK.epub...\n"
           "\n"
           "把 EPUB 电子书转换为一个文本文件（UTF-16LE，带字节序标记）。\n"
           "\n"
           "  -o, --output-dir DIR   每本书在 DIR 中写一个同名 .txt 文件\n"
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
           "退出码：0 全部转换成功，1 有书转换失败，2 命令行有误。\n";
}
