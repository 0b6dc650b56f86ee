#include "frontend/ConvertCommand.h"

#include "assembly/ConvertBook.h"
#include "assembly/ConvertBookToFile.h"
#include "assembly/OutputFile.h"
#include "book/EpubBook.h"
#include "frontend/DialogRules.h"
#include "frontend/DialogTexts.h"
#include "text/Utf.h"

namespace {

std::u16string WithLineFeedsOnly(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) out.push_back(text[i]);
    return out;
}

void AppendUtf16(std::string& bytes, std::u16string_view text, bool bigEndian) {
    bytes.reserve(bytes.size() + 2 * text.size());
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
}

// The file the book record works in stays until the record is destroyed; the text written to the
// target, the completion question and the opening all happen before that.
// A device or a FIFO takes what is written and cannot give it back, while the book's text may be
// begun early and taken back; such a target gets the text once it stands.
bool CanTakeBack(std::u16string_view target) {
    const FileKind kind = KindOfFile(target);
    return kind != FileKind::Stream && kind != FileKind::BlockDevice;
}

ConvertOutcome ConvertAndWrite(const ConvertRequest& request, DialogShell& shell, ConvertResult& result) {
    EpubBook book(request.source);
    book.stopRequested = request.stopRequested;
    ConversionMode = request.mode;
    bool empty = false;
    FileErrorCause& cause = result.fileCause;
    // Whatever comes of it, the caller hears what the book lacked.
    struct Report {
        EpubBook& book;
        ConvertResult& result;
        ~Report() {
            result.problem = book.problem;
            result.problemDetail = book.problemDetail;
            result.lostChapters = book.lostChapters;
        }
    } report{book, result};
    if (request.form == OutputForm{} && shell.WritesResultAsItComes(request.target) && CanTakeBack(request.target)) {
        const BookFileResult result = ConvertBookToFile(book, request.withBookInfo, request.withChapterTitles,
                                                        request.target, request.chapterWorkers);
        empty = result.outcome == BookFileOutcome::EmptyText;
        cause = result.cause;
    } else {
        const std::u16string text = ConvertBook(book, request.withBookInfo, request.withChapterTitles,
                                                kMaxBookTextUnits, request.chapterWorkers);
        empty = text.empty();
        if (!empty) cause = shell.WriteResult(request.target, text, request.form);
    }
    if (book.problem == BookProblem::Stopped) return ConvertOutcome::Stopped;
    if (empty) {
        shell.ShowMessage(TextOf(DialogText::EmptyResult, request.language),
                          TextOf(DialogText::EmptyResultCaption, request.language), MessageIcon::Error);
        return ConvertOutcome::EmptyResult;
    }
    if (cause == FileErrorCause::Interrupted) return ConvertOutcome::Stopped;
    if (cause != FileErrorCause::None) return ConvertOutcome::FileError;
    if (shell.AskYesNo(TextOf(DialogText::Completed, request.language),
                       TextOf(DialogText::CompletedCaption, request.language)))
        shell.OpenFile(request.target);
    return ConvertOutcome::Written;
}

}  // namespace

std::string EncodeText(std::u16string_view text, const OutputForm& form) {
    std::u16string lineFeedsOnly;
    if (form.lineEnding == LineEnding::Lf) {
        lineFeedsOnly = WithLineFeedsOnly(text);
        text = lineFeedsOnly;
    }
    std::string bytes;
    switch (form.encoding) {
        case TextEncoding::Utf16Le:
            bytes = "\xFF\xFE";
            AppendUtf16(bytes, text, false);
            break;
        case TextEncoding::Utf16Be:
            bytes = "\xFE\xFF";
            AppendUtf16(bytes, text, true);
            break;
        case TextEncoding::Utf8WithMark: bytes = "\xEF\xBB\xBF" + Utf16ToUtf8(text); break;
        case TextEncoding::Utf8: bytes = Utf16ToUtf8(text); break;
    }
    return bytes;
}

FileErrorCause WriteTextFile(std::u16string_view path, std::u16string_view text, const OutputForm& form) {
    if (form == OutputForm{}) return WriteOutputFile(path, text);
    return ReplaceFileContents(path, EncodeText(text, form));
}

ConvertResult RunConvertCommand(const ConvertRequest& request, DialogShell& shell) {
    ConvertResult result;
    const UiLanguage language = request.language;
    const std::u16string_view title = TextOf(DialogText::ApplicationTitle, language);
    if (request.source.empty() || !PathFileExists(request.source, LetterCase::Exact)) {
        shell.ShowMessage(TextOf(DialogText::MissingSource, language), title, MessageIcon::None);
        return result;
    }
    if (request.target.empty()) {
        shell.ShowMessage(TextOf(DialogText::MissingTarget, language), title, MessageIcon::None);
        result.outcome = ConvertOutcome::MissingTarget;
        return result;
    }
    // Writing the text over the book would destroy the book; whatever the name, it is refused.
    if (IsSameFile(request.source, request.target)) {
        shell.ShowMessage(FileErrorMessage(FileErrorCause::BadPath, request.target, language), title,
                          MessageIcon::Error);
        result.outcome = ConvertOutcome::TargetIsSource;
        result.fileCause = FileErrorCause::BadPath;
        return result;
    }
    result.outcome = ConvertAndWrite(request, shell, result);
    // Like an error passing out of the command: the book and its work folder are gone by now.
    if (result.outcome == ConvertOutcome::FileError)
        shell.ShowMessage(FileErrorMessage(result.fileCause, request.target, language), title, MessageIcon::Error);
    return result;
}
