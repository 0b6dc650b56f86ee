/*
 * The std::u16string argument selects the shared overload, so this doesn't recurse.
 */
#include "app/FileSelection.h"

#include "frontend/DialogRules.h"

QString DeriveTargetPath(const QString& epubPath) {
    return QString::fromStdU16String(DeriveTargetPath(epubPath.toStdU16String()));
}
