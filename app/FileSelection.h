#pragma once
// The rules of the two browse commands: how their dialogs are set up, which conversion mode a
// chosen book proposes, and the target path it suggests.

#include <QString>
#include <QtGlobal>

#include "app/FileDialogSetup.h"

// Books of this size or more propose the speed-first mode.
inline constexpr qint64 kSpeedFirstMinBytes = 1048576;

// The open dialog for the EPUB: "选择文件", "epub文件(*.epub)", the file must exist.
FileDialogSetup EpubFileDialogSetup();

// The save dialog for the text file: "保存文件", "文本文件(*.txt)", asks before overwriting.
FileDialogSetup TxtFileDialogSetup();

// The radio button a book of this many bytes checks: IDC_SPEED_FIRST or IDC_ACCURACY_FIRST.
int ModeButtonForSize(qint64 bytes);

// The book's path with a final ".epub" (any case of A to Z) replaced by ".txt"; any other
// path gets ".txt" appended.
QString DeriveTargetPath(const QString& epubPath);
