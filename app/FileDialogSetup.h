#pragma once
// What a file dialog is asked to be, as plain data, and the Qt dialog made to match it.

#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

struct FileDialogSetup {
    bool isSave = false;        // a save dialog, else an open dialog
    QString title;
    QString filter;             // one entry: its label with the pattern in parentheses
    QString defaultSuffix;      // added by the dialog to a name typed without one; empty: none
    bool fileMustExist = false;
    bool confirmOverwrite = false;
};

// Sets up a dialog as described, its labels and buttons in Chinese.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogSetup& setup);

// Shows the dialog modally over owner: the chosen path, or nothing when the user cancels.
std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogSetup& setup);
