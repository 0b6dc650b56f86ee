// The commands of the main dialog's buttons: browse for the book (1002), browse for the target
// (1003) and convert (IDOK), the last handed to the Convert command that every front end shares.

#include <vector>

#include "frontend/ConvertCommand.h"
#include "frontend/ResourceIds.h"
#include "winapp/PlainleafDlg.h"
#include "winapp/WideText.h"

namespace {

// The Convert command's boxes as message boxes owned by the dialog.
class Win32DialogShell : public DialogShell {
public:
    Win32DialogShell(HWND owner, DialogServices& services) : owner_(owner), services_(services) {}

    void ShowMessage(std::u16string_view text, std::u16string_view caption, MessageIcon icon) override {
        // MB_ICONERROR and MB_ICONSTOP are one icon: the file-error box has it too.
        Box(text, caption, MB_OK | (icon == MessageIcon::Error ? MB_ICONERROR : 0));
    }
    bool AskYesNo(std::u16string_view text, std::u16string_view caption) override {
        return Box(text, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
    }
    void OpenFile(std::u16string_view path) override {
        // Whatever the system answers (no program for the file, the file gone) is not looked at.
        services_.shellExecute(owner_, L"open", ToWide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }

private:
    int Box(std::u16string_view text, std::u16string_view caption, UINT style) {
        return services_.messageBox(owner_, ToWide(text).c_str(), ToWide(caption).c_str(), style);
    }

    HWND owner_;
    DialogServices& services_;
};

}  // namespace

std::optional<std::u16string> CPlainleafDlg::RunFileDialog(const FileDialogSetup& setup) {
    const std::wstring title = ToWide(setup.title), filter = ToWide(FilterList(setup));
    const std::wstring extension = ToWide(setup.defaultExtension);
    std::vector<wchar_t> file(static_cast<std::size_t>(setup.maxPathChars), L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    ofn.Flags = OFN_EXPLORER | (setup.hideReadOnly ? OFN_HIDEREADONLY : 0) |
                (setup.confirmOverwrite ? OFN_OVERWRITEPROMPT : 0) | (setup.fileMustExist ? OFN_FILEMUSTEXIST : 0);
    const BOOL chosen = setup.isSave ? m_services.getSaveFileName(&ofn) : m_services.getOpenFileName(&ofn);
    if (!chosen) return std::nullopt;
    file.back() = L'\0';  // whatever the dialog did, the path ends inside the buffer
    return FromWide(file.data());
}

void CPlainleafDlg::OnBrowseEpub() {
    const std::optional<std::u16string> chosen = RunFileDialog(EpubFileDialogSetup(m_language));
    if (!chosen) return;
    TakeBook(ChooseBook(*chosen));
}

void CPlainleafDlg::TakeBook(const ChosenBook& book) {
    m_strEpubPath = book.epubPath;
    // A book that cannot be opened keeps the current choice; it may still be converted later.
    if (book.modeButton) CheckRadioButton(m_hWnd, IDC_SPEED_FIRST, IDC_ACCURACY_FIRST, *book.modeButton);
    m_strTxtPath = book.txtPath;
    UpdateData(FALSE);
}

void CPlainleafDlg::OnBrowseTxt() {
    const std::optional<std::u16string> chosen = RunFileDialog(TxtFileDialogSetup(m_language));
    if (!chosen) return;
    m_strTxtPath = *chosen;
    UpdateData(FALSE);
}

void CPlainleafDlg::OnOK() {
    UpdateData(TRUE);
    ConvertRequest request;
    request.source = m_strEpubPath;
    request.target = m_strTxtPath;
    request.mode =
        GetCheckedRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST) == IDC_SPEED_FIRST ? SpeedFirst : AccuracyFirst;
    request.withChapterTitles = IsDlgButtonChecked(m_hWnd, IDC_CHAPTER_TITLES) == BST_CHECKED;
    request.withBookInfo = IsDlgButtonChecked(m_hWnd, IDC_BOOK_INFO) == BST_CHECKED;
    request.language = m_language;
    Win32DialogShell shell(m_hWnd, m_services);
    RunConvertCommand(request, shell);
}
