/*
 * Looks up the program's templates, texts and icon by id or resource path.
 */
#include "app/Resource.h"

const DialogTemplate& LoadDialogTemplate(int id) {
    // Static, so the reference returned for an unknown id stays valid.
    static const DialogTemplate kNone;
    const DialogTemplate* tmpl = FindDialogTemplate(id);
    return tmpl ? *tmpl : kNone;
}

QString LoadResourceString(int id) {
    if (id == IDS_ABOUTBOX) return QString::fromUtf16(kAboutItemText.data(), qsizetype(kAboutItemText.size()));
    return {};
}

QIcon LoadProgramIcon() { return QIcon(QStringLiteral(":/plainleaf/plainleaf.png")); }
