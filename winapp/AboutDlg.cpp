#include "winapp/AboutDlg.h"

#include "frontend/ResourceIds.h"
#include "winapp/CenterWindow.h"
#include "winapp/Resources.h"

INT_PTR CAboutDlg::DoModal(HWND owner) {
    const DLGTEMPLATE* tmpl = FindDialogResource(m_hInstance, IDD_ABOUTBOX, m_language);
    return tmpl ? DialogBoxIndirectParamW(m_hInstance, tmpl, owner, DialogProc, 0) : -1;
}

INT_PTR CALLBACK CAboutDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            // No place of its own in the template: over the dialog that opened it.
            CenterWindow(hwnd, GetWindow(hwnd, GW_OWNER));
            return TRUE;  // the focus goes to "确定"
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(hwnd, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}
