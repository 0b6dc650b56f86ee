#pragma once
// The rules of the two browse commands (frontend/FileSelection.h), with the target path in Qt's
// string type.

#include <QString>

#include "frontend/FileSelection.h"

// The target the book proposes, as every front end derives it.
QString DeriveTargetPath(const QString& epubPath);
