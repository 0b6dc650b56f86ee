/*
 * Runs the real main dialog against recorders: the constructor hands it four callbacks, and each
 * stores what the dialog asked for before it replies. Helpers such as Click drive the window, and
 * the test then reads boxes, fileDialogs and opened. Replies come from answers and
 * fileDialogAnswer, so these are set before the action that needs them. The callbacks hold this,
 * so the object must stay in place as long as the dialog lives.
 */
#include "ScriptedDialog.h"

#include <algorithm>

#include "support/TestFiles.h"

ScriptedDialog::ScriptedDialog(std::optional<std::u16string> bookArgument, UiLanguage language) {
    DialogServices services;
    services.messageBox = [this](HWND owner, LPCWSTR text, LPCWSTR caption, UINT style) {
        return MessageBox(owner, text, caption, style);
    };
    services.getOpenFileName = [this](OPENFILENAMEW* setup) { return FileDialog(false, setup); };
    services.getSaveFileName = [this](OPENFILENAMEW* setup) { return FileDialog(true, setup); };
    services.shellExecute = [this](HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder,
                                   INT show) {
        opened.push_back({owner, verb ? verb : L"", file ? file : L"", parameters != nullptr, folder != nullptr, show});
        // ShellExecute reports success by a value above 32, so 42 reads as a file opened.
        return reinterpret_cast<HINSTANCE>(42);
    };
    dlg_ = std::make_unique<CPlainleafDlg>(std::move(services), GetModuleHandleW(nullptr), language);
    if (bookArgument) dlg_->TakeBookWhenOpened(*bookArgument);
    dlg_->Create();
}

int ScriptedDialog::MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style) {
    boxes.push_back({owner, text ? text : L"", caption ? caption : L"", style});
    // The box is already recorded and its answer not yet taken, so the hook can look at
    // boxes.back() and still queue the answer.
    if (whileBoxIsShown) whileBoxIsShown();
    if (answers.empty()) return IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

BOOL ScriptedDialog::FileDialog(bool save, OPENFILENAMEW* setup) {
    ShownFileDialog shown;
    shown.save = save;
    shown.owner = setup->hwndOwner;
    shown.title = setup->lpstrTitle ? setup->lpstrTitle : L"";
    // The filter list ends at its first empty string; the closing NUL is kept in the copy.
    for (const wchar_t* p = setup->lpstrFilter; p && *p; p += wcslen(p) + 1) shown.filter.append(p, wcslen(p) + 1);
    shown.filter.push_back(L'\0');
    shown.initialFile = setup->lpstrFile ? setup->lpstrFile : L"";
    if (setup->lpstrDefExt) shown.defaultExtension = setup->lpstrDefExt;
    shown.flags = setup->Flags;
    shown.maxFile = setup->nMaxFile;
    fileDialogs.push_back(shown);
    // The NUL needs a place too: with nMaxFile 260 the longest answer is 259 characters. A longer
    // one looks like a cancel and leaves the buffer as it was.
    if (!fileDialogAnswer || fileDialogAnswer->size() >= setup->nMaxFile) return FALSE;
    std::copy(fileDialogAnswer->begin(), fileDialogAnswer->end(), setup->lpstrFile);
    setup->lpstrFile[fileDialogAnswer->size()] = L'\0';
    return TRUE;
}

std::wstring ScriptedDialog::Text(int id) const {
    HWND item = GetDlgItem(hwnd(), id);
    // GetWindowTextW counts the NUL in the size it takes but not in the length it returns: for
    // "abc" it takes 4 and returns 3.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
    return text;
}

void ScriptedDialog::Click(int id) const {
    SendMessageW(hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hwnd(), id)));
}

std::pair<std::wstring, std::wstring> PathTexts(const ScriptedDialog& dialog) {
    return {dialog.Text(IDC_EPUB_PATH), dialog.Text(IDC_TXT_PATH)};
}

std::wstring WinPath(const std::string& utf8) {
    std::u16string path = U16(utf8);
    std::replace(path.begin(), path.end(), u'/', u'\\');
    // wchar_t is one UTF-16 unit on Windows, so surrogate pairs survive this copy.
    return std::wstring(path.begin(), path.end());
}
