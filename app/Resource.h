#pragma once
// The program's resources as the Qt dialog holds them: the templates and the texts are the shared
// ones (frontend/DialogTemplates.h, frontend/DialogTexts.h); the icon is drawn at build time.

#include <QIcon>
#include <QString>

#include "app/DialogTemplate.h"
#include "frontend/DialogTexts.h"
#include "frontend/ResourceIds.h"

// The standard buttons: command ids of dialog buttons and answers of message boxes.
inline constexpr int IDOK = kOkCommand;
inline constexpr int IDCANCEL = kCancelCommand;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The window command of the close box.
inline constexpr unsigned SC_CLOSE = 0xF060;

// Dialog templates 102 (the main dialog) and 100 (the About box) in the language.
const DialogTemplate& LoadDialogTemplate(int id, UiLanguage language);

// The string table: the text of an id in the language, empty when there is none.
QString LoadResourceString(int id, UiLanguage language);

// A text of the dialogs in the language, in Qt's string type.
QString LoadText(DialogText id, UiLanguage language);

// Icon resource 128, the program's leaf.
QIcon LoadProgramIcon();
