#pragma once
// Every text the dialogs show, in Chinese (the program's own, exactly as it always was) and in
// English: the two templates' captions and controls, the window menu's About item, the message
// boxes, the file-error messages, and the labels of the file dialogs and message-box buttons
// that the toolkits would otherwise fill in by themselves.

#include <span>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"
#include "text/UiLanguage.h"

enum class DialogText {
    // Template 102 and string 101.
    MainCaption,
    ConvertButton,
    QuitButton,
    EpubLabel,
    TxtLabel,
    BrowseButton,
    FilesGroup,
    BookInfoCheck,
    ChapterTitlesCheck,
    SpeedFirstRadio,
    AccuracyFirstRadio,
    AboutItem,
    // Template 100.
    AboutCaption,
    AboutVersion,
    AboutNotice,
    AboutOkButton,
    AboutMore,
    // The Convert command's boxes. The application title captions the boxes without a caption of
    // their own: the executable's name, as the program has no title string.
    ApplicationTitle,
    MissingSource,
    MissingTarget,
    EmptyResult,
    EmptyResultCaption,
    Completed,
    CompletedCaption,
    // The file-error box, "%1" standing for the path.
    AccessDenied,
    SharingViolation,
    BadPath,
    DiskFull,
    TooManyOpenFiles,
    UnexpectedFileError,
    // The file dialogs.
    OpenDialogTitle,
    SaveDialogTitle,
    EpubFilter,
    TxtFilter,
    LookInLabel,
    FileNameLabel,
    FileTypeLabel,
    OpenButton,
    SaveButton,
    CancelButton,
    // Message-box buttons.
    OkButton,
    YesButton,
    NoButton,
};

struct DialogTextEntry {
    DialogText id;
    Translation<std::u16string_view> text;
};

// The catalogue, one entry per DialogText in declaration order.
std::span<const DialogTextEntry> DialogCatalogue();

// A text in the language (Chinese where the English one is missing).
std::u16string_view TextOf(DialogText id, UiLanguage language);

// The message for a file that could not be written, naming the path ("对 %1 的访问被拒绝。").
std::u16string FileErrorMessage(FileErrorCause cause, std::u16string_view path, UiLanguage language);
