/*
 * Runs the main dialog, modally or on the caller's message loop, and routes its messages to the
 * handlers. The object's address goes in as the creation parameter and is stored in the window at
 * WM_INITDIALOG, so that later messages find their object again. The path strings and the edit
 * boxes are separate copies, which agree only after UpdateData has copied one way or the other.
 * Whether the dialog is modal is noted before the window is made, because closing it depends on
 * that.
 */
#include "winapp/PlainleafDlg.h"

#include "frontend/ResourceIds.h"
#include "winapp/AboutDlg.h"
#include "winapp/CenterWindow.h"
#include "winapp/Resources.h"
#include "winapp/WideText.h"

CPlainleafDlg::CPlainleafDlg(DialogServices services, HINSTANCE instance, UiLanguage language)
    : m_hIcon(LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME))), m_services(std::move(services)),
      m_hInstance(instance), m_language(language) {}

CPlainleafDlg::~CPlainleafDlg() {
    // A window from Create still holds a pointer to this object, so it must not outlive it. A
    // modal window is already gone when DoModal returns.
    if (m_hWnd && !m_modal) DestroyWindow(m_hWnd);
}

INT_PTR CPlainleafDlg::DoModal() {
    m_modal = true;
    const DLGTEMPLATE* tmpl = FindDialogResource(m_hInstance, IDD_PLAINLEAF_DIALOG, m_language);
    // A template that cannot be found gives -1, the same value the system call returns when it
    // fails.
    return tmpl ? DialogBoxIndirectParamW(m_hInstance, tmpl, nullptr, DialogProc, reinterpret_cast<LPARAM>(this)) : -1;
}

HWND CPlainleafDlg::Create() {
    m_modal = false;
    const DLGTEMPLATE* tmpl = FindDialogResource(m_hInstance, IDD_PLAINLEAF_DIALOG, m_language);
    return tmpl ? CreateDialogIndirectParamW(m_hInstance, tmpl, nullptr, DialogProc, reinterpret_cast<LPARAM>(this))
                : nullptr;
}

INT_PTR CALLBACK CPlainleafDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dlg = reinterpret_cast<CPlainleafDlg*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        dlg->m_hWnd = hwnd;
    }
    // Some messages, WM_SETFONT among them, arrive before WM_INITDIALOG; the stored pointer is
    // still null then, and they get the default processing.
    auto* dlg = reinterpret_cast<CPlainleafDlg*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!dlg) return FALSE;
    const INT_PTR result = dlg->OnMessage(message, wParam, lParam);
    // This is the last message a window receives. Clearing the handle only after the handler has
    // run keeps it usable there, and keeps the destructor from destroying the window twice.
    if (message == WM_NCDESTROY) dlg->m_hWnd = nullptr;
    return result;
}

INT_PTR CPlainleafDlg::OnMessage(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            const BOOL focusFirst = OnInitDialog();
            // The template gives no place of its own: the dialog opens centred.
            CenterWindow(m_hWnd, nullptr);
            return focusFirst;
        }
        case WM_SYSCOMMAND: return OnSysCommand(static_cast<UINT>(wParam));
        case WM_PAINT: return OnPaint();
        // One of the messages whose answer a dialog procedure gives back directly.
        case WM_QUERYDRAGICON: return reinterpret_cast<INT_PTR>(OnQueryDragIcon());
        case WM_COMMAND: return OnCommand(LOWORD(wParam), HIWORD(wParam));
        default: return FALSE;
    }
}

BOOL CPlainleafDlg::OnCommand(WORD id, WORD notification) {
    // BN_CLICKED is 0, which is also what Enter and Esc send, so keys and buttons take the same
    // way; other notifications of the controls are left alone.
    if (notification != BN_CLICKED) return FALSE;
    switch (id) {
        case IDC_BROWSE_EPUB: OnBrowseEpub(); return TRUE;
        case IDC_BROWSE_TXT: OnBrowseTxt(); return TRUE;
        case IDOK: OnOK(); return TRUE;
        case IDCANCEL: OnCancel(); return TRUE;
        default: return FALSE;
    }
}

void CPlainleafDlg::OnCancel() {
    // EndDialog would only hide a modeless window, so that one is destroyed instead.
    if (m_modal) EndDialog(m_hWnd, IDCANCEL);
    else DestroyWindow(m_hWnd);
}

namespace {

std::u16string ItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    // One place more for the terminating zero, which the count returned by GetWindowTextW leaves
    // out: nine characters need a buffer of ten, cut back to nine.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
    return FromWide(text);
}

}  // namespace

void CPlainleafDlg::DoDataExchange(BOOL saveAndValidate) {
    if (saveAndValidate) {
        m_strEpubPath = ItemText(m_hWnd, IDC_EPUB_PATH);
        m_strTxtPath = ItemText(m_hWnd, IDC_TXT_PATH);
    } else {
        SetDlgItemTextW(m_hWnd, IDC_EPUB_PATH, ToWide(m_strEpubPath).c_str());
        SetDlgItemTextW(m_hWnd, IDC_TXT_PATH, ToWide(m_strTxtPath).c_str());
    }
}

BOOL CPlainleafDlg::UpdateData(BOOL saveAndValidate) {
    DoDataExchange(saveAndValidate);
    return TRUE;
}

int CPlainleafDlg::GetCheckedRadioButton(int firstId, int lastId) const {
    // Both ends are included, so the buttons of a group need consecutive ids.
    for (int id = firstId; id <= lastId; ++id)
        if (IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED) return id;
    return 0;
}

BOOL CPlainleafDlg::OnInitDialog() {
    UpdateData(FALSE);
    AppendAboutItem();
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    CheckDlgButton(m_hWnd, IDC_BOOK_INFO, BST_CHECKED);
    CheckRadioButton(m_hWnd, IDC_SPEED_FIRST, IDC_ACCURACY_FIRST, IDC_SPEED_FIRST);
    // Taken only after the boxes are filled and the default options checked, so that this setup
    // cannot overwrite what the book brings.
    if (m_bookWhenOpened) {
        TakeBook(ChooseBookArgument(*m_bookWhenOpened));
        m_bookWhenOpened.reset();
    }
    return TRUE;  // the focus goes to the first control with a tab stop, "转换"
}

void CPlainleafDlg::AppendAboutItem() {
    // FALSE asks for the window's own copy of the system menu, which may be changed.
    HMENU menu = GetSystemMenu(m_hWnd, FALSE);
    if (!menu) return;
    const std::wstring item = LoadStringResource(m_hInstance, IDS_ABOUTBOX, m_language);
    if (item.empty()) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, item.c_str());
}

BOOL CPlainleafDlg::OnSysCommand(UINT id) {
    // Windows uses the low four bits of a system command itself, so they are masked off before
    // comparing.
    if ((id & 0xFFF0) != IDM_ABOUTBOX) return FALSE;
    CAboutDlg dlgAbout(m_hInstance, m_language);
    dlgAbout.DoModal(m_hWnd);
    return TRUE;
}

BOOL CPlainleafDlg::OnPaint() {
    // Only a minimised window is painted here, with its icon.
    if (!IsIconic(m_hWnd)) return FALSE;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(m_hWnd, &client);
    // The added 1 rounds an odd remainder up: a width of 37 with a 32 pixel icon gives (5 + 1) / 2
    // = 3.
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
    EndPaint(m_hWnd, &paint);
    return TRUE;
}
