#include "app/PlainleafApp.h"

#include <QLibraryInfo>

#include "app/DialogUnits.h"
#include "app/PlainleafDlg.h"
#include "app/Resource.h"
#include "app/WaitCursor.h"
#include "platform/UserLanguage.h"

CPlainleafApp::CPlainleafApp(int& argc, char** argv) : QApplication(argc, argv), m_language(UserUiLanguage()) {}

void CPlainleafApp::PrepareDesktop() {
    setApplicationName(LoadText(DialogText::ApplicationTitle, m_language));
    setDesktopFileName(QStringLiteral("plainleaf"));
    setWindowIcon(LoadProgramIcon());
    setFont(DialogFont());
    // Qt's own texts (those of its file dialogs that the program does not set) follow where they
    // can; in English they are Qt's own already.
    if (m_language == UiLanguage::Chinese &&
        m_qtTranslator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTranslator);
    InstallWaitCursor();
}

bool CPlainleafApp::InitInstance() {
    // What the Windows start-up does besides: README, "Linux differences".
    PrepareDesktop();
    CPlainleafDlg dlg(m_language);
    // "Open with" from the file manager names the book as the first argument.
    const QStringList args = arguments();
    if (args.size() > 1 && !args[1].isEmpty()) dlg.TakeBook(args[1]);
    dlg.exec();  // its result is not looked at
    return false;
}
