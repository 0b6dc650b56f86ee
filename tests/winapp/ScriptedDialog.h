#pragma once
// The Win32 main dialog, made without a loop of its own, with its outside world scripted:
// message boxes are recorded and answered, the file dialogs answer what the test says, and
// opening a file is only recorded.

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/ResourceIds.h"
#include "winapp/PlainleafDlg.h"

struct ShownBox {
    HWND owner = nullptr;
    std::wstring text, caption;
    UINT style = 0;
};

struct ShownFileDialog {
    bool save = false;
    HWND owner = nullptr;
    std::wstring title, filter, initialFile;
    std::optional<std::wstring> defaultExtension;
    DWORD flags = 0, maxFile = 0;
};

struct ShellCall {
    HWND owner = nullptr;
    std::wstring verb, file;
    bool hasParameters = false, hasFolder = false;
    INT show = 0;
};

class ScriptedDialog {
public:
    // The book, if any, is taken as if named on the command line. The dialog speaks the language
    // asked for: Wine's UI language is fixed when the test process starts, so the tests say which
    // one they look at.
    explicit ScriptedDialog(std::optional<std::u16string> bookArgument = std::nullopt,
                            UiLanguage language = UiLanguage::Chinese);
    ScriptedDialog(const ScriptedDialog&) = delete;
    ScriptedDialog& operator=(const ScriptedDialog&) = delete;

    HWND hwnd() const { return dlg_->GetSafeHwnd(); }
    CPlainleafDlg& dlg() { return *dlg_; }

    // Types into an edit box, as the user would, without the dialog taking it over yet.
    void Type(int id, const std::wstring& text) const { SetDlgItemTextW(hwnd(), id, text.c_str()); }
    std::wstring Text(int id) const;
    // The button's command, as a click sends it.
    void Click(int id) const;
    bool Checked(int id) const { return IsDlgButtonChecked(hwnd(), id) == BST_CHECKED; }
    void CheckMode(int id) const { CheckRadioButton(hwnd(), IDC_SPEED_FIRST, IDC_ACCURACY_FIRST, id); }

    std::vector<ShownBox> boxes;
    std::deque<int> answers;                // given to the boxes in turn; IDOK when none is left
    std::function<void()> whileBoxIsShown;  // runs while each box is "on screen"
    std::vector<ShownFileDialog> fileDialogs;
    std::optional<std::wstring> fileDialogAnswer;  // nothing: the user cancels
    std::vector<ShellCall> opened;

private:
    int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style);
    BOOL FileDialog(bool save, OPENFILENAMEW* setup);

    std::unique_ptr<CPlainleafDlg> dlg_;
};

// The edit box texts of the dialog, 1000 then 1001.
std::pair<std::wstring, std::wstring> PathTexts(const ScriptedDialog& dialog);

// Holds a file open with the given access, shared with nobody, as another program may.
class HeldOpen {
public:
    HeldOpen(const std::wstring& path, DWORD access)
        : handle_(CreateFileW(path.c_str(), access, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldOpen() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// A test path in Windows' own spelling ('\' between folders) from the tests' UTF-8 form.
std::wstring WinPath(const std::string& utf8);
