#pragma once
// What the main dialog asks of the system outside its own window: message boxes, the open and
// save dialogs, and opening a file with its program. Each service has the signature of the
// system call it stands for, so that the dialog's calls read as plain Win32 and a test can put
// its own answer in place of the system's.

#include <windows.h>
#include <commdlg.h>

#include <functional>

struct DialogServices {
    std::function<int(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style)> messageBox;
    std::function<BOOL(OPENFILENAMEW* setup)> getOpenFileName;
    std::function<BOOL(OPENFILENAMEW* setup)> getSaveFileName;
    std::function<HINSTANCE(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show)>
        shellExecute;
};

// The system's own: MessageBoxW, GetOpenFileNameW, GetSaveFileNameW and ShellExecuteW.
DialogServices SystemDialogServices();
