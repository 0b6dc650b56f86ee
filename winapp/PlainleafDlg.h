#pragma once
// The main dialog (template 102): the two paths, the export options, the mode choice, and the
// commands behind its buttons: browse for the book (1002), browse for the target (1003) and
// convert (IDOK, also the Enter key). Esc, "退出" and the close box end it.

#include <windows.h>

#include <optional>
#include <string>

#include "frontend/FileSelection.h"
#include "text/UiLanguage.h"
#include "winapp/DialogServices.h"

class CPlainleafDlg {
public:
    // The dialog speaking the language: its template, texts and every box it shows.
    explicit CPlainleafDlg(DialogServices services = SystemDialogServices(),
                           HINSTANCE instance = GetModuleHandleW(nullptr), UiLanguage language = UiLanguage::Chinese);
    UiLanguage Language() const { return m_language; }
    virtual ~CPlainleafDlg();
    CPlainleafDlg(const CPlainleafDlg&) = delete;
    CPlainleafDlg& operator=(const CPlainleafDlg&) = delete;

    // Runs the dialog until it ends; its result.
    INT_PTR DoModal();
    // The same dialog without a loop of its own, the caller's loop serving it; nullptr when it
    // cannot be made. The window goes when "退出" ends it or when this object goes.
    HWND Create();
    HWND GetSafeHwnd() const { return m_hWnd; }

    // A book named when the program starts ("Open with"): taken as if browsed for once the
    // dialog is up.
    void TakeBookWhenOpened(std::u16string argument) { m_bookWhenOpened = std::move(argument); }

    // TRUE: edit boxes into the path strings; FALSE: path strings into the edit boxes.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    int GetCheckedRadioButton(int firstId, int lastId) const;  // 0 when none is checked

    std::u16string m_strEpubPath;
    std::u16string m_strTxtPath;

protected:
    virtual void DoDataExchange(BOOL saveAndValidate);
    virtual BOOL OnInitDialog();
    BOOL OnSysCommand(UINT id);  // FALSE: the system's default processing
    BOOL OnPaint();              // FALSE: the dialog paints itself
    HCURSOR OnQueryDragIcon() const { return m_hIcon; }
    void OnBrowseEpub();
    void OnBrowseTxt();
    void OnOK();  // the Convert command; the dialog stays open
    void OnCancel();

    HICON m_hIcon;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnCommand(WORD id, WORD notification);
    void AppendAboutItem();
    void TakeBook(const ChosenBook& book);
    std::optional<std::u16string> RunFileDialog(const FileDialogSetup& setup);

    DialogServices m_services;
    HINSTANCE m_hInstance;
    UiLanguage m_language;
    HWND m_hWnd = nullptr;
    bool m_modal = false;
    std::optional<std::u16string> m_bookWhenOpened;
};
