#include "frontend/OutcomeText.h"

#include <optional>

#include "assembly/OutputFile.h"
#include "frontend/DialogRules.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/UserPath.h"
#include "text/Utf.h"

namespace {

// The dialog's message, then the reason.
std::string Joined(std::u16string_view defined, std::string_view cause) {
    std::string text = Utf16ToUtf8(defined);
    if (!text.empty() && !cause.empty()) text += ' ';
    return text.append(cause);
}

// An existing file that begins like a ZIP archive: an EPUB, most likely, that a command line of
// several books would otherwise write the first one's text over.
bool IsZipArchive(const std::string& path) {
    const std::optional<std::u16string> wide = FromNativePath(path);
    if (!wide || KindOfFile(*wide) != FileKind::Regular) return false;
    const std::optional<std::string> head = ReadFileBytes(*wide, 4, LetterCase::Exact);
    return head && (*head == std::string("PK\x03\x04", 4) || *head == std::string("PK\x05\x06", 4));
}

std::string ProblemText(const BookResult& result) {
    switch (result.problem) {
        case BookProblem::NoWorkRoot: return "无法创建工作文件夹 " + Utf16ToUtf8(result.problemDetail);
        case BookProblem::MissingFile: return "没有这个文件";
        case BookProblem::NotAnArchive: return "这个文件不是 ZIP 归档（EPUB 书是 ZIP 归档）";
        case BookProblem::EmptyFile: return "这个文件是空的";
        case BookProblem::ArchiveCutShort: return "ZIP 归档不完整：文件被截断或已损坏";
        case BookProblem::TooLarge: return "解压后的大小超过一本书的上限";
        case BookProblem::NoPackageDocument: return "书中没有包文件（.opf）";
        case BookProblem::None:
        case BookProblem::NoText:
        case BookProblem::Stopped: break;
    }
    return "书中没有可以转换的文本";
}

}  // namespace

PathRefusal CheckConversionPaths(std::u16string_view source, std::u16string_view target,
                                 const std::string& nativeTarget, bool mayReplaceArchive) {
    if (!PathFileExists(source, LetterCase::Exact)) return PathRefusal::MissingSource;
    if (KindOfFile(source) == FileKind::Folder) return PathRefusal::SourceIsFolder;
    if (target == u"-") return PathRefusal::None;
    if (IsSameFile(source, target)) return PathRefusal::TargetIsSource;
    if (!mayReplaceArchive && IsZipArchive(nativeTarget)) return PathRefusal::TargetIsArchive;
    const std::string folder = FolderOfUserPath(nativeTarget);
    if (!folder.empty() && !IsFolderPath(folder)) return PathRefusal::MissingTargetFolder;
    if (KindOfFile(target) == FileKind::Folder) return PathRefusal::TargetIsFolder;
    return PathRefusal::None;
}

std::string PathRefusalText(PathRefusal refusal, std::string_view targetAsGiven, std::u16string_view target) {
    const std::string given(targetAsGiven);
    switch (refusal) {
        case PathRefusal::None: break;
        case PathRefusal::MissingSource: return Joined(kMissingSourceText, "没有这个文件");
        case PathRefusal::SourceIsFolder: return Joined(kMissingSourceText, "这是一个文件夹");
        case PathRefusal::TargetIsSource: return "目标 " + given + " 就是这本书本身：不会把文本写在书上";
        case PathRefusal::TargetIsArchive:
            return "目标 " + given +
                   " 是一个 ZIP 归档（EPUB），不会覆盖它；转换几本书请用 -o DIR，确要覆盖请加 --force";
        case PathRefusal::MissingTargetFolder:
            return Joined(FileErrorMessage(FileErrorCause::BadPath, target),
                          "输出文件夹不存在：" + FolderOfUserPath(given));
        case PathRefusal::TargetIsFolder:
            return Joined(FileErrorMessage(FileErrorCause::AccessDenied, target), "这是一个文件夹");
    }
    return {};
}

std::string NotUtf8PathText(std::string_view path) { return "路径不是有效的 UTF-8，无法处理：" + std::string(path); }

namespace {

// The encoding's name as readers know it.
std::string EncodingLabel(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Gb18030: return "GB18030";
        case TextEncoding::Gbk: return "GBK";
        case TextEncoding::Big5: return "Big5";
        case TextEncoding::Utf16Le: return "UTF-16LE";
        case TextEncoding::Utf16Be: return "UTF-16BE";
        case TextEncoding::Utf8:
        case TextEncoding::Utf8WithMark: break;
    }
    return "UTF-8";
}

}  // namespace

std::string ReplacedCharactersText(const BookResult& result, TextEncoding encoding) {
    return "有 " + std::to_string(result.replaced) + " 个字符无法用 " + EncodingLabel(encoding) + " 表示，已写成 ?";
}

std::string SplitTargetExistsText(std::string_view targetAsGiven, std::u16string_view target) {
    return Joined(
        FileErrorMessage(FileErrorCause::AccessDenied, target),
        "目标 " + std::string(targetAsGiven) + " 已存在：每章一个文本时写出一个新文件夹，不会覆盖已有的文件或文件夹");
}

std::string ChineseProblemText(const ChineseOpening& opened) {
    const std::string detail = Utf16ToUtf8(opened.detail);
    switch (opened.problem) {
        case ChineseProblem::MissingDictionary: return "找不到简繁转换的词典文件 " + detail;
        case ChineseProblem::BadDictionary: return "简繁转换的词典文件无法读取：" + detail;
        case ChineseProblem::UnknownConfig: return "没有这种简繁转换：" + detail;
        case ChineseProblem::None: break;
    }
    return "无法进行简繁转换";
}

std::string BookOutcomeText(const BookResult& result, std::u16string_view target, TextEncoding encoding) {
    switch (result.outcome) {
        case BookOutcome::NotEncodable:
            return "书中有 " + EncodingLabel(encoding) + " 无法表示的字符，按 --strict-encoding 没有写出文本";
        case BookOutcome::NoText:
        case BookOutcome::NotOpened: return Joined(kEmptyResultText, ProblemText(result));
        case BookOutcome::TargetError: return Utf16ToUtf8(FileErrorMessage(result.fileCause, target));
        case BookOutcome::Converted:
        case BookOutcome::Stopped: break;
    }
    return {};
}

std::string LostChapterText(const LostChapter& chapter) {
    const std::string member = Utf16ToUtf8(chapter.member);
    std::string text;
    if (!chapter.title.empty()) text = Utf16ToUtf8(chapter.title) + "：";
    return text + (chapter.damaged ? "书中 " + member + " 的数据已损坏，这一章没有转换"
                                   : "书中缺少 " + member + "，这一章没有转换");
}
