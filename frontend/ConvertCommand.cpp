#include "frontend/ConvertCommand.h"

#include "assembly/ConvertBook.h"
#include "assembly/ConvertBookToFile.h"
#include "assembly/OutputFile.h"
#include "book/EpubBook.h"
#include "frontend/DialogRules.h"
#include "frontend/DialogTexts.h"

namespace {

// The file the book record works in stays until the record is destroyed; the text written to the
// target, the completion question and the opening all happen before that.
ConvertOutcome ConvertAndWrite(const ConvertRequest& request, DialogShell& shell, ConvertResult& result) {
    EpubBook book(request.source);
    ConversionMode = request.mode;
    ConvertOptions options;
    options.mode = ConversionMode;
    options.withBookInfo = request.withBookInfo;
    options.withChapterTitles = request.withChapterTitles;
    options.chapterWorkers = request.chapterWorkers;
    options.form = request.form;
    options.stop = request.stop;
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
    if (shell.WritesResultAsItComes(request.target)) {
        const BookResult written = ConvertBookToFile(book, request.target, options, TargetCheck::AfterEmptyBook);
        empty = written.outcome == BookOutcome::NoText || written.outcome == BookOutcome::NotOpened;
        cause = written.fileCause;
    } else {
        const std::u16string text = ConvertBook(book, options);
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
