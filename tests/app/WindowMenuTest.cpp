// The About item: the window menu's entries and the command mask of OnSysCommand.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "Suites.h"
#include "ScriptedDlg.h"
#include "app/AboutDlg.h"
#include "app/Resource.h"

namespace {

// Runs the action and tells whether an About box came up (it is closed again at once).
template <typename Action>
bool OpensAboutBox(Action action) {
    // An About box holds up action() in its own event loop, so the timer must be running first, to
    // look at the box and close it from inside that loop. It fires once: the box has to be the
    // active modal widget by the first turn.
    bool sawAbout = false;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        closer.stop();
        if (auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
            sawAbout = about->isVisible() && about->parentWidget() != nullptr;
            about->close();
        }
    });
    closer.start();
    action();
    // If the action opened nothing, the timer has not fired yet. This wait gives it its turn, and
    // also catches a box that comes up only after the action has returned.
    QTest::qWait(20);
    return sawAbout;
}

class WindowMenuTest : public QObject {
    Q_OBJECT

private slots:
    void menuEndsWithSeparatorAndAboutItem() {
        ScriptedDlg dlg;
        const QList<QAction*> actions = dlg.GetSystemMenu()->actions();
        QVERIFY(actions.size() >= 2);
        QVERIFY(actions[actions.size() - 2]->isSeparator());
        // The Chinese text depends on the locale main sets, since ScriptedDlg takes its language
        // from there by default.
        QCOMPARE(actions.last()->text(), QString("关于 Plainleaf(&A)..."));
    }

    void aboutItemOpensTheAboutBoxAndLeavesTheDialogAsItWas() {
        ScriptedDlg dlg;
        dlg.show();
        // Typed but not yet taken over by the dialog: if the About item made the dialog refill its
        // controls from stored values, this text would be gone.
        dlg.Type(IDC_EPUB_PATH, "typed.epub");
        dlg.CheckDlgButton(IDC_CHAPTER_TITLES, true);
        QVERIFY(OpensAboutBox([&] { dlg.GetSystemMenu()->actions().last()->trigger(); }));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.EditText(IDC_EPUB_PATH), QString("typed.epub"));
        QVERIFY(dlg.IsDlgButtonChecked(IDC_CHAPTER_TITLES));
        QVERIFY(dlg.boxes.empty());
    }

    // The low four bits of a command are ignored: 0x0017 & 0xFFF0 is 0x0010 and opens the box. The
    // bits above must match in full, so 0x1010 stays 0x1010 and does not, and 0x000F becomes 0.
    void onlyCommandsWhoseUpperBitsAre0x0010OpenTheAboutBox_data() {
        QTest::addColumn<unsigned>("command");
        QTest::addColumn<bool>("opensAbout");
        QTest::newRow("0x0010") << 0x0010u << true;
        QTest::newRow("0x0017") << 0x0017u << true;
        QTest::newRow("0x001F") << 0x001Fu << true;
        QTest::newRow("0x0020") << 0x0020u << false;
        QTest::newRow("0x000F") << 0x000Fu << false;
        QTest::newRow("0x1010") << 0x1010u << false;
    }
    void onlyCommandsWhoseUpperBitsAre0x0010OpenTheAboutBox() {
        QFETCH(unsigned, command);
        QFETCH(bool, opensAbout);
        ScriptedDlg dlg;
        dlg.show();
        QCOMPARE(OpensAboutBox([&] { dlg.OnSysCommand(command); }), opensAbout);
        QVERIFY(dlg.isVisible());
    }

    void closeCommandEndsTheDialog() {
        ScriptedDlg dlg;
        dlg.show();
        dlg.OnSysCommand(SC_CLOSE);
        QVERIFY(!dlg.isVisible());
    }
};

}  // namespace

QObject* MakeWindowMenuSuite() { return new WindowMenuTest; }

#include "WindowMenuTest.moc"
