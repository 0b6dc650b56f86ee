#pragma once
// The Convert command of every front end, toolkit-free: the input checks, the book record, the
// conversion, the result written, and each outcome told through the front end's shell.

#include <string>
#include <string_view>
#include <vector>

#include "assembly/ConvertOptions.h"
#include "assembly/TextEncoder.h"
#include "book/EpubBook.h"
#include "frontend/ConversionMode.h"
#include "platform/FileSystem.h"
#include "text/UiLanguage.h"

// Writes the text to the file at path in the given form; the system's format goes out byte for
// byte as it always has. A failure leaves an existing file as it was.
FileErrorCause WriteTextFile(std::u16string_view path, std::u16string_view text, const OutputForm& form);

enum class MessageIcon { None, Error };

// What the command needs of the toolkit around it. Every box is modal and owned by the window.
class DialogShell {
public:
    virtual ~DialogShell() = default;
    // A box with an OK button.
    virtual void ShowMessage(std::u16string_view text, std::u16string_view caption, MessageIcon icon) = 0;
    // A question with Yes (the default) and No and the question icon; true for Yes.
    virtual bool AskYesNo(std::u16string_view text, std::u16string_view caption) = 0;
    // Opens the file with the program that the desktop associates with it; the outcome is not looked at.
    virtual void OpenFile(std::u16string_view path) = 0;
    // Where the result goes; by default the file at target.
    virtual FileErrorCause WriteResult(std::u16string_view target, std::u16string_view text, const OutputForm& form) {
        return WriteTextFile(target, text, form);
    }
    // Whether the result may go to the file at target chapter by chapter while the book is
    // converted (so that the whole text is never held), rather than through WriteResult once it
    // is known. A shell whose WriteResult does not write that file says no.
    virtual bool WritesResultAsItComes(std::u16string_view /*target*/) const { return true; }
};

// The command's inputs, as the window holds them when the command starts.
struct ConvertRequest {
    std::u16string source;
    std::u16string target;
    bool withBookInfo = true;
    bool withChapterTitles = false;
    ConversionModeValue mode = AccuracyFirst;
    OutputForm form;
    unsigned chapterWorkers = 0;  // threads converting the chapters; 0: one per core
    // When it asks to stop, the conversion stops at the next chapter and nothing is written.
    StopCheck stop;
    UiLanguage language = UiLanguage::Chinese;  // of the boxes
};

// TargetIsSource: the target is the book itself (the same file, by whatever name), which is
// never written over; told as a bad path. Stopped: the stop check ended the conversion.
enum class ConvertOutcome { MissingSource, MissingTarget, TargetIsSource, EmptyResult, FileError, Written, Stopped };

// What the command did, for front ends that tell more than its boxes do.
struct ConvertResult {
    ConvertOutcome outcome = ConvertOutcome::MissingSource;
    BookProblem problem = BookProblem::None;          // with EmptyResult: why the book gave no text
    std::u16string problemDetail;                     // with NoWorkRoot: the folder and the system's words
    FileErrorCause fileCause = FileErrorCause::None;  // with FileError
    std::vector<LostChapter> lostChapters;            // chapters left out for want of their file
};

// Runs the command: checks the paths, sets the process-wide ConversionMode from request.mode and
// converts the book in that mode, writes the result and offers to open it, telling each outcome
// through shell. The book's work folder lives until the last box of the command is answered,
// except after a file error, whose box comes once the book is gone.
ConvertResult RunConvertCommand(const ConvertRequest& request, DialogShell& shell);
