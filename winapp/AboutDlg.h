#pragma once
// The About box (template 100): the icon, the program's name and version, a notice and "确定".
// It exchanges no data; "确定", Esc and the close box end it.

#include <windows.h>

#include "text/UiLanguage.h"

class CAboutDlg {
public:
    CAboutDlg(HINSTANCE instance, UiLanguage language) : m_hInstance(instance), m_language(language) {}

    // Shows the box modally over owner, which stays disabled until it closes.
    INT_PTR DoModal(HWND owner);

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE m_hInstance;
    UiLanguage m_language;
};
