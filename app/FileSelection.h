#pragma once
// The rules of the two browse commands: how their dialogs are set up, which conversion mode a
// chosen book proposes, and the target path it suggests.

#include <QString>
#include <QtGlobal>

#include "app/FileDialogSetup.h"

// The open dialog for the EPUB: "选择文件", "epub文件(*.epub)", the file must exist.
FileDialogSetup EpubFileDialogSetup();

// The save dialog for the text file: "保存文件", "文本文件(*.txt)", asks before overwriting.
FileDialogSetup TxtFileDialogSetup();

// The radio button a book of this many bytes checks: IDC_SPEED_FIRST or IDC_ACCURACY_FIRST.
int ModeButtonForSize(qint64 bytes);

// The target the book proposes, as every front end derives it.
QString DeriveTargetPath(const QString& epubPath);
