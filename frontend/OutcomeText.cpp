/*
 * Checks a conversion's paths before the work starts and puts refusals, failures and losses into
 * words. Many of the texts have two halves: the sentence the dialogs would show, which is UTF-16
 * and comes from the dialog catalogue, and a more exact reason from the command line's texts,
 * which is UTF-8. The functions switch on an enum value and join the halves where both exist;
 * outcomes that need no words give an empty string.
 */
#include "frontend/OutcomeText.h"

#include <optional>

#include "assembly/OutputFile.h"
#include "frontend/CommandLineTexts.h"
#include "frontend/DialogTexts.h"
#include "platform/FileSystem.h"
#include "platform/UserPath.h"
#include "text/Utf.h"

namespace {

// The dialog's message, then the reason.
std::string Joined(std::u16string_view defined, std::string_view cause) {
    std::string text = Utf16ToUtf8(defined);
    // The space goes in only between two halves that both have text, so neither a leading nor a
    // trailing space appears when one is empty.
    if (!text.empty() && !cause.empty()) text += ' ';
    return text.append(cause);
}

// A regular file that begins like a ZIP archive: an EPUB, most likely, that a command line of
// several books would otherwise write the first one's text over.
bool BeginsLikeZipArchive(std::u16string_view path) {
    // Four bytes are enough to tell. A file that cannot be read counts as no archive, so this
    // check does not refuse it. The second signature is how a ZIP archive without members begins.
    const std::optional<std::string> head = ReadFileBytes(path, 4, LetterCase::Exact);
    return head && (*head == std::string("PK\x03\x04", 4) || *head == std::string("PK\x05\x06", 4));
}

std::string ProblemText(const BookResult& result, UiLanguage language) {
    switch (result.problem) {
        case BookProblem::NoWorkRoot: return Say(CliText::NoWorkRoot, language, {Utf16ToUtf8(result.problemDetail)});
        case BookProblem::MissingFile: return Say(CliText::NoSuchFile, language);
        case BookProblem::NotAnArchive: return Say(CliText::NotAnArchive, language);
        case BookProblem::EmptyFile: return Say(CliText::EmptyFile, language);
        case BookProblem::ArchiveCutShort: return Say(CliText::ArchiveCutShort, language);
        case BookProblem::TooLarge: return Say(CliText::TooLarge, language);
        case BookProblem::NoPackageDocument: return Say(CliText::NoPackageDocument, language);
        // These values name no cause of their own and share the general NoText wording after the
        // switch. With no default case, a compiler can warn when a new BookProblem is not handled
        // here.
        case BookProblem::None:
        case BookProblem::NoText:
        case BookProblem::Stopped: break;
    }
    return Say(CliText::NoText, language);
}

}  // namespace

// Returns the first refusal that applies, so the order of the tests decides what the user is told
// when several things are wrong.
PathRefusal CheckConversionPaths(std::u16string_view source, std::u16string_view target,
                                 const std::string& nativeTarget, bool mayReplaceArchive) {
    // Each path is looked at once: a library run makes these checks for every book.
    const FileKind sourceKind = KindOfFile(source);
    if (sourceKind == FileKind::Missing) return PathRefusal::MissingSource;
    if (sourceKind == FileKind::Folder) return PathRefusal::SourceIsFolder;
    // Comes after the source tests: a book written to standard output must still exist and be a
    // file.
    if (target == u"-") return PathRefusal::None;
    const FileKind targetKind = KindOfFile(target);
    // Must come before the archive test: a book is usually a ZIP archive itself and would
    // otherwise be reported as TargetIsArchive. It also holds when mayReplaceArchive is true, so
    // that permission never extends to the book being read.
    if (targetKind != FileKind::Missing && IsSameFile(source, target)) return PathRefusal::TargetIsSource;
    // Only a regular file is opened for its first bytes; folders and other kinds are left alone.
    if (!mayReplaceArchive && targetKind == FileKind::Regular && BeginsLikeZipArchive(target))
        return PathRefusal::TargetIsArchive;
    // An existing target is in a folder that exists.
    const std::string folder = FolderOfUserPath(nativeTarget);
    // An empty folder part means that there is no folder to look up, so it is not a refusal.
    if (targetKind == FileKind::Missing && !folder.empty() && !IsFolderPath(folder))
        return PathRefusal::MissingTargetFolder;
    if (targetKind == FileKind::Folder) return PathRefusal::TargetIsFolder;
    return PathRefusal::None;
}

// The dialog sentences name the core path in target, while the command line's reasons repeat
// targetAsGiven, so that users recognise what they typed. None gives an empty string.
std::string PathRefusalText(PathRefusal refusal, std::string_view targetAsGiven, std::u16string_view target,
                            UiLanguage language) {
    const std::u16string_view missingSource = TextOf(DialogText::MissingSource, language);
    switch (refusal) {
        case PathRefusal::None: break;
        case PathRefusal::MissingSource: return Joined(missingSource, Say(CliText::NoSuchFile, language));
        case PathRefusal::SourceIsFolder: return Joined(missingSource, Say(CliText::IsAFolder, language));
        case PathRefusal::TargetIsSource: return Say(CliText::TargetIsSource, language, {targetAsGiven});
        case PathRefusal::TargetIsArchive: return Say(CliText::TargetIsArchive, language, {targetAsGiven});
        case PathRefusal::MissingTargetFolder:
            return Joined(FileErrorMessage(FileErrorCause::BadPath, target, language),
                          Say(CliText::NoOutputFolder, language, {FolderOfUserPath(std::string(targetAsGiven))}));
        case PathRefusal::TargetIsFolder:
            return Joined(FileErrorMessage(FileErrorCause::AccessDenied, target, language),
                          Say(CliText::IsAFolder, language));
    }
    return {};
}

std::string NotUtf8PathText(std::string_view path, UiLanguage language) {
    return Say(CliText::NotUtf8Path, language, {path});
}

namespace {

// The encoding's name as readers know it.
std::string EncodingLabel(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Gb18030: return "GB18030";
        case TextEncoding::Gbk: return "GBK";
        case TextEncoding::Big5: return "Big5";
        case TextEncoding::Utf16Le: return "UTF-16LE";
        case TextEncoding::Utf16Be: return "UTF-16BE";
        // Both UTF-8 forms carry the same label; the mark makes no difference to which characters
        // fit.
        case TextEncoding::Utf8:
        case TextEncoding::Utf8WithMark: break;
    }
    return "UTF-8";
}

}  // namespace

std::string ReplacedCharactersText(const BookResult& result, TextEncoding encoding, UiLanguage language) {
    return Say(CliText::ReplacedCharacters, language, {std::to_string(result.replaced), EncodingLabel(encoding)});
}

std::string SplitTargetExistsText(std::string_view targetAsGiven, std::u16string_view target, UiLanguage language) {
    // The same AccessDenied sentence as for a target that is a folder, with a different reason
    // after it.
    return Joined(FileErrorMessage(FileErrorCause::AccessDenied, target, language),
                  Say(CliText::SplitTargetExists, language, {targetAsGiven}));
}

std::string ChineseProblemText(const ChineseOpening& opened, UiLanguage language) {
    const std::string detail = Utf16ToUtf8(opened.detail);
    switch (opened.problem) {
        case ChineseProblem::MissingDictionary: return Say(CliText::MissingDictionary, language, {detail});
        case ChineseProblem::BadDictionary: return Say(CliText::BadDictionary, language, {detail});
        case ChineseProblem::UnknownConfig: return Say(CliText::UnknownChineseConfig, language, {detail});
        // A result without a named problem still gets the general ChineseFailed text instead of an
        // empty one.
        case ChineseProblem::None: break;
    }
    return Say(CliText::ChineseFailed, language);
}

std::string BookOutcomeText(const BookResult& result, std::u16string_view target, TextEncoding encoding,
                            UiLanguage language) {
    switch (result.outcome) {
        case BookOutcome::NotEncodable: return Say(CliText::NotEncodable, language, {EncodingLabel(encoding)});
        case BookOutcome::NoText:
        case BookOutcome::NotOpened:
            return Joined(TextOf(DialogText::EmptyResult, language), ProblemText(result, language));
        // Relies on fileCause being set: with FileErrorCause::None, FileErrorMessage returns
        // nothing and this text is empty too.
        case BookOutcome::TargetError: return Utf16ToUtf8(FileErrorMessage(result.fileCause, target, language));
        case BookOutcome::Converted:
        case BookOutcome::Stopped: break;
    }
    return {};
}

std::string LostChapterText(const LostChapter& chapter, UiLanguage language) {
    const std::string member = Utf16ToUtf8(chapter.member);
    std::string text;
    if (!chapter.title.empty()) text = Say(CliText::ChapterTitle, language, {Utf16ToUtf8(chapter.title)});
    // Nothing is put between the two texts, so any separator after the title has to be part of the
    // ChapterTitle wording. An untitled chapter is told by its member name alone.
    return text + Say(chapter.damaged ? CliText::DamagedChapter : CliText::MissingChapter, language, {member});
}
