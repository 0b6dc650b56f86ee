#pragma once
// The program's resources: ids of the dialogs, their controls and the icon, the About item's
// text.

#include <QIcon>
#include <QString>

#include "app/DialogTemplate.h"

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDD_PLAINLEAF_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128;

// The standard buttons: command ids of dialog buttons and answers of message boxes.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

inline constexpr int IDC_EPUB_PATH = 1000;
inline constexpr int IDC_TXT_PATH = 1001;
inline constexpr int IDC_BROWSE_EPUB = 1002;
inline constexpr int IDC_BROWSE_TXT = 1003;
inline constexpr int IDC_BOOK_INFO = 1004;
inline constexpr int IDC_CHAPTER_TITLES = 1005;
inline constexpr int IDC_SPEED_FIRST = 1006;
inline constexpr int IDC_ACCURACY_FIRST = 1007;

// The window commands the dialog's window menu sends.
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;
inline constexpr unsigned SC_CLOSE = 0xF060;


// Dialog templates 102 (the main dialog) and 100 (the About box); an empty template for other ids.
DialogTemplate LoadDialogTemplate(int id);

// The string table: the text of an id, empty when there is none.
QString LoadResourceString(int id);

// Icon resource 128, the program's leaf.
QIcon LoadProgramIcon();
