#pragma once
// The Qt file dialog made to match a file dialog's setup (frontend/FileSelection.h).

#include <QString>

#include <optional>

#include "frontend/FileSelection.h"

class QFileDialog;
class QWidget;

// Sets up a dialog as described, its labels and buttons in the language.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogSetup& setup, UiLanguage language);

// Shows the dialog modally over owner: the chosen path, or nothing when the user cancels.
std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogSetup& setup, UiLanguage language);
