#include "winapp/PlainleafApp.h"

#include <commctrl.h>
#include <shellapi.h>

#include "platform/BusyIndicator.h"
#include "platform/UserLanguage.h"
#include "winapp/PlainleafDlg.h"
#include "winapp/WideText.h"

namespace {

// The dialog takes no messages while it converts, so nothing sets another cursor meanwhile.
void BeginWaitCursor() { SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }
// The arrow, the dialog's own cursor; the next mouse move sets whatever lies below it.
void EndWaitCursor() { SetCursor(LoadCursorW(nullptr, IDC_ARROW)); }

}  // namespace

std::u16string BookArgument(LPCWSTR commandLine) {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(commandLine, &count);
    if (!args) return {};
    std::u16string first = count > 1 ? FromWide(args[1]) : std::u16string();
    LocalFree(args);
    return first;
}

void InstallWaitCursor() { SetBusyHooks(BeginWaitCursor, EndWaitCursor); }

BOOL CPlainleafApp::InitInstance(const std::u16string& bookArgument) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    InstallWaitCursor();

    CPlainleafDlg dlg(SystemDialogServices(), m_hInstance, UserUiLanguage());
    if (!bookArgument.empty()) dlg.TakeBookWhenOpened(bookArgument);
    dlg.DoModal();  // its result is not looked at
    return FALSE;
}
