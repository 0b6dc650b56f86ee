#include "app/Resource.h"

const DialogTemplate& LoadDialogTemplate(int id, UiLanguage language) {
    static const DialogTemplate kNone;
    const DialogTemplate* tmpl = FindDialogTemplate(id, language);
    return tmpl ? *tmpl : kNone;
}

QString LoadResourceString(int id, UiLanguage language) {
    if (id == IDS_ABOUTBOX) return LoadText(DialogText::AboutItem, language);
    return {};
}

QString LoadText(DialogText id, UiLanguage language) {
    const std::u16string_view text = TextOf(id, language);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QIcon LoadProgramIcon() { return QIcon(QStringLiteral(":/plainleaf/plainleaf.png")); }
