// Shows the main dialog and the About box as the program does and saves what the display
// shows of each: plainleaf-dialog.png and plainleaf-about.png in the folder given.

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include "app/AboutDlg.h"
#include "app/PlainleafApp.h"
#include "app/PlainleafDlg.h"
#include "app/Resource.h"

namespace {

bool SaveWindow(QWidget& window, const QString& path) {
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    QTest::qWait(300);  // let the first paint reach the screen
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    return !shot.isNull() && shot.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    CPlainleafApp app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    app.PrepareDesktop();

    CPlainleafDlg dlg(app.Language());
    dlg.show();
    bool ok = SaveWindow(dlg, out.filePath("plainleaf-dialog.png"));

    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        ok = about && SaveWindow(*about, out.filePath("plainleaf-about.png")) && ok;
        if (about) about->close();
    });
    dlg.OnSysCommand(IDM_ABOUTBOX);
    if (!ok) std::fprintf(stderr, "could not take the pictures\n");
    return ok ? 0 : 1;
}
