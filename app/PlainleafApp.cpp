#include "app/PlainleafApp.h"

#include <QLibraryInfo>

#include "app/DialogUnits.h"
#include "app/PlainleafDlg.h"
#include "app/Resource.h"
#include "app/WaitCursor.h"
#include "frontend/DialogRules.h"

CPlainleafApp::CPlainleafApp(int& argc, char** argv) : QApplication(argc, argv) {}

void CPlainleafApp::PrepareDesktop() {
    setApplicationName(QString::fromUtf16(kApplicationTitle.data(), qsizetype(kApplicationTitle.size())));
    setDesktopFileName(QStringLiteral("plainleaf"));
    setWindowIcon(LoadProgramIcon());
    setFont(DialogFont());
    // The program speaks Chinese whatever the locale; Qt's file dialogs follow where they can.
    if (m_qtTranslator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTranslator);
    InstallWaitCursor();
}

bool CPlainleafApp::InitInstance() {
    // What the Windows start-up does besides: README, "Linux differences".
    PrepareDesktop();
    CPlainleafDlg dlg;
    // "Open with" from the file manager names the book as the first argument.
    const QStringList args = arguments();
    if (args.size() > 1 && !args[1].isEmpty()) dlg.TakeBook(args[1]);
    dlg.exec();  // its result is not looked at
    return false;
}
