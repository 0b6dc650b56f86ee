#pragma once
// The program's resources as the Qt dialog holds them: the templates and the About item's text
// are the shared ones (frontend/DialogTemplates.h); the icon is drawn at build time.

#include <QIcon>
#include <QString>

#include "app/DialogTemplate.h"
#include "frontend/ResourceIds.h"

// The standard buttons: command ids of dialog buttons and answers of message boxes.
inline constexpr int IDOK = kOkCommand;
inline constexpr int IDCANCEL = kCancelCommand;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The window command of the close box.
inline constexpr unsigned SC_CLOSE = 0xF060;

// Dialog templates 102 (the main dialog) and 100 (the About box).
const DialogTemplate& LoadDialogTemplate(int id);

// The string table: the text of an id, empty when there is none.
QString LoadResourceString(int id);

// Icon resource 128, the program's leaf.
QIcon LoadProgramIcon();
