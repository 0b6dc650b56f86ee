#pragma once
// Message boxes described by a style word, the way the Convert command asks for them: buttons,
// icon and default button in one value, the answer as the id of the pressed button.

#include <QString>

#include <memory>

#include "text/UiLanguage.h"

class QMessageBox;
class QWidget;

inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_YESNO = 0x04;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONERROR = MB_ICONSTOP;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;

// A modal box owned by owner, not yet shown. The first button is the default one; the buttons
// speak the language the rest of the program speaks.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned style,
                                            UiLanguage language);

// Shows the box and waits: IDOK, or IDYES or IDNO as pressed (Esc or the close box: IDNO).
int RunMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned style, UiLanguage language);
