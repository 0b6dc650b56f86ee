#pragma once
/* The ids of the program's resources, its dialogs' controls and its window-menu item. Plain
   macros, because the Windows resource script includes this file as well as the C++ code. */

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_PLAINLEAF_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_EPUB_PATH 1000
#define IDC_TXT_PATH 1001
#define IDC_BROWSE_EPUB 1002
#define IDC_BROWSE_TXT 1003
#define IDC_BOOK_INFO 1004
#define IDC_CHAPTER_TITLES 1005
#define IDC_SPEED_FIRST 1006
#define IDC_ACCURACY_FIRST 1007

/* The About item of the window menu; the system keeps the lowest four bits of such ids. */
#define IDM_ABOUTBOX 0x0010

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
