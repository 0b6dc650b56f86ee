#pragma once
// The two browse commands, toolkit-free: how their file dialogs are set up, and what choosing a
// book does to the dialog's paths and mode choice.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/UiLanguage.h"

// What a file dialog is asked to be.
struct FileDialogSetup {
    bool isSave = false;  // a save dialog, else an open dialog
    std::u16string_view title;
    std::u16string_view filterLabel;       // "epub文件(*.epub)"
    std::u16string_view filterPattern;     // "*.epub"
    std::u16string_view defaultExtension;  // empty: none
    bool fileMustExist = false;
    bool hideReadOnly = true;
    bool confirmOverwrite = true;  // an open dialog never asks, whatever it is told
    int maxPathChars = 260;        // room for the chosen path, its NUL included
};

// The open dialog for the book: "选择文件", "epub文件(*.epub)", the file must exist.
FileDialogSetup EpubFileDialogSetup(UiLanguage language);

// The save dialog for the text file: "保存文件", "文本文件(*.txt)", default extension "*.txt".
FileDialogSetup TxtFileDialogSetup(UiLanguage language);

// The filter in the system's list form: label, NUL, pattern, NUL, and the closing NUL.
std::u16string FilterList(const FileDialogSetup& setup);

// The radio button that a book of this many bytes checks: IDC_SPEED_FIRST or IDC_ACCURACY_FIRST.
int ModeButtonForSize(std::uint64_t bookBytes);

// What choosing a book gives the dialog.
struct ChosenBook {
    std::u16string epubPath;        // the path as chosen
    std::u16string txtPath;         // derived from it, replacing whatever was there
    std::optional<int> modeButton;  // nothing when the book cannot be opened: the choice stays
};

// The book at path, as the browse command takes it: its size (opened for reading and shared
// with nobody, as a book held open elsewhere cannot be) proposes the mode.
ChosenBook ChooseBook(std::u16string_view path);

// A book named on the command line ("Open with" from the file manager): made absolute against
// the current folder, then taken as if chosen in the open dialog.
ChosenBook ChooseBookArgument(std::u16string_view argument);
