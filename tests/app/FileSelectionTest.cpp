// The two browse commands: their dialogs, the mode a chosen book proposes, the target path
// derived from it, and what the edit boxes show afterwards.

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QTest>

#include <string>

#include "Suites.h"
#include "ScriptedDlg.h"
#include "app/FileSelection.h"
#include "app/Resource.h"
#include "support/TestFiles.h"

namespace {

// Writes a file of the given length filled with 'x'. It is no real EPUB, so it serves tests that
// depend on a book's name and size, not on its contents.
QString BookOfSize(const TempFolder& folder, const std::string& name, std::size_t bytes) {
    const std::string path = folder / name;
    WriteBytes(path, std::string(bytes, 'x'));
    return QString::fromStdString(path);
}

// Most slots drive a ScriptedDlg: fileDialogAnswer is set first, ClickButton then runs the browse
// command, and fileDialogs records what was asked for. An answer set after the click would come
// too late.
class FileSelectionTest : public QObject {
    Q_OBJECT

private slots:
    void targetPathReplacesAnEpubEndingOnly_data() {
        QTest::addColumn<QString>("epub");
        QTest::addColumn<QString>("target");
        QTest::newRow("plain") << "D:\\Books\\Novel.epub"
                               << "D:\\Books\\Novel.txt";
        // The ending matches in any case, but the new one is always written as lower-case ".txt".
        QTest::newRow("upper case") << "D:\\Books\\Novel.EPUB"
                                    << "D:\\Books\\Novel.txt";
        QTest::newRow("mixed case") << "/books/r/Novel.ePuB"
                                    << "/books/r/Novel.txt";
        // An ending other than ".epub" belongs to the name and is kept, so ".txt" is added after
        // it, not put in its place.
        QTest::newRow("other ending") << "D:\\Books\\Novel.zip"
                                      << "D:\\Books\\Novel.zip.txt";
        QTest::newRow("only the ending") << ".epub"
                                         << ".txt";
        // Three characters against the five of ".epub": the comparison must cope with a path
        // shorter than the ending.
        QTest::newRow("shorter than the ending") << "pub"
                                                 << "pub.txt";
        QTest::newRow("CJK name") << "/书库/红楼梦.epub"
                                  << "/书库/红楼梦.txt";
        // Only the end of the whole path counts; an ".epub" in a folder name is left alone.
        QTest::newRow("ending not at the end") << "/a.epub/b"
                                               << "/a.epub/b.txt";
        // Case is ignored for ASCII letters only. Full-width letters are different characters, so
        // the name is kept whole and gets ".txt" added.
        QTest::newRow("full-width letters are not ASCII") << "/a.ＥＰＵＢ"
                                                          << "/a.ＥＰＵＢ.txt";
    }
    void targetPathReplacesAnEpubEndingOnly() {
        QFETCH(QString, epub);
        QFETCH(QString, target);
        QCOMPARE(DeriveTargetPath(epub), target);
    }

    void modeThresholdIsOneMebibyte() {
        QCOMPARE(ModeButtonForSize(0), IDC_ACCURACY_FIRST);
        // One byte below 1024*1024 still proposes accuracy; the limit itself already proposes
        // speed.
        QCOMPARE(ModeButtonForSize(1048575), IDC_ACCURACY_FIRST);
        QCOMPARE(ModeButtonForSize(1048576), IDC_SPEED_FIRST);
        // 2^32 does not fit in 32 bits. A size cut down to 32 bits would become 0 and propose
        // accuracy, so this line holds the parameter to 64 bits.
        QCOMPARE(ModeButtonForSize(qint64(1) << 32), IDC_SPEED_FIRST);
    }

    void openDialogIsSetUpForExistingEpubFiles_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("accept");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("Chinese") << UiLanguage::Chinese << "选择文件"
                                 << "epub文件(*.epub)"
                                 << "打开(&O)"
                                 << "取消";
        QTest::newRow("English") << UiLanguage::English << "Choose a Book"
                                 << "EPUB books (*.epub)"
                                 << "&Open"
                                 << "Cancel";
    }
    void openDialogIsSetUpForExistingEpubFiles() {
        QFETCH(UiLanguage, language);
        QFETCH(QString, filter);
        QFileDialog dialog;
        ConfigureFileDialog(dialog, EpubFileDialogSetup(language), language);
        // QTEST compares with the data column of that name in the current row, which is why title,
        // accept and cancel are not fetched above. The filter is fetched because it has to be
        // wrapped in a list first.
        QTEST(dialog.windowTitle(), "title");
        QCOMPARE(dialog.nameFilters(), QStringList{filter});
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);
        // No suffix is added when opening, since the name has to be that of an existing file.
        QCOMPARE(dialog.defaultSuffix(), QString());
        QTEST(dialog.labelText(QFileDialog::Accept), "accept");
        QTEST(dialog.labelText(QFileDialog::Reject), "cancel");
    }

    void saveDialogAsksBeforeOverwritingTextFiles_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("accept");
        QTest::newRow("Chinese") << UiLanguage::Chinese << "保存文件"
                                 << "文本文件(*.txt)"
                                 << "保存(&S)";
        QTest::newRow("English") << UiLanguage::English << "Save the Text File"
                                 << "Text files (*.txt)"
                                 << "&Save";
    }
    void saveDialogAsksBeforeOverwritingTextFiles() {
        QFETCH(UiLanguage, language);
        QFETCH(QString, filter);
        QFileDialog dialog;
        ConfigureFileDialog(dialog, TxtFileDialogSetup(language), language);
        QTEST(dialog.windowTitle(), "title");
        QCOMPARE(dialog.nameFilters(), QStringList{filter});
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
        // AnyFile allows a name that does not exist yet, which a save dialog needs; ExistingFile
        // would refuse it.
        QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
        // Qt adds this suffix to a typed name that has none, so "Novel" is saved as "Novel.txt".
        QCOMPARE(dialog.defaultSuffix(), QString("txt"));
        // The option is a negative one: leaving it unset is what makes the dialog ask before an
        // existing file is replaced.
        QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
        QTEST(dialog.labelText(QFileDialog::Accept), "accept");
    }

    void chosenBookSizeProposesTheMode_data() {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("startButton");
        QTest::addColumn<int>("checkedButton");
        // Each row starts from the button that must not be checked at the end, so a browse command
        // that left the mode alone would fail in all three.
        QTest::newRow("1,048,576 bytes") << 1048576 << IDC_ACCURACY_FIRST << IDC_SPEED_FIRST;
        QTest::newRow("1,048,575 bytes") << 1048575 << IDC_SPEED_FIRST << IDC_ACCURACY_FIRST;
        QTest::newRow("empty file") << 0 << IDC_SPEED_FIRST << IDC_ACCURACY_FIRST;
    }
    void chosenBookSizeProposesTheMode() {
        QFETCH(int, bytes);
        QFETCH(int, startButton);
        QFETCH(int, checkedButton);
        TempFolder folder;
        ScriptedDlg dlg;
        dlg.CheckRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST, startButton);
        dlg.fileDialogAnswer = BookOfSize(folder, "Book.epub", std::size_t(bytes));
        dlg.ClickButton(IDC_BROWSE_EPUB);
        QCOMPARE(dlg.GetCheckedRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST), checkedButton);
        QCOMPARE(dlg.fileDialogs.size(), std::size_t(1));
        QVERIFY(dlg.fileDialogs[0].title == u"选择文件");
    }

    void unopenableBookKeepsTheModeButStillGivesTheTarget() {
        TempFolder folder;
        // Both starting modes are tried, because a command that fell back to one fixed mode would
        // still pass with the other loop value missing.
        for (int start : {IDC_SPEED_FIRST, IDC_ACCURACY_FIRST}) {
            ScriptedDlg dlg;
            dlg.CheckRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST, start);
            // The path is only put together and no file is created, so there is no size to judge
            // the mode by. The target needs just the name, and the upper-case ending is still
            // replaced.
            const QString vanished = QString::fromStdString(folder / "Vanished.EPUB");
            dlg.fileDialogAnswer = vanished;
            dlg.ClickButton(IDC_BROWSE_EPUB);
            QCOMPARE(dlg.GetCheckedRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST), start);
            QCOMPARE(dlg.m_strEpubPath, vanished);
            QCOMPARE(dlg.EditText(IDC_TXT_PATH), QString::fromStdString(folder / "Vanished.txt"));
        }
    }

    void chosenBookReplacesTypedPathsInBothBoxes() {
        TempFolder folder;
        ScriptedDlg dlg;
        dlg.Type(IDC_EPUB_PATH, "typed.epub");
        dlg.Type(IDC_TXT_PATH, "typed.txt");
        // The name mixes Chinese characters with a space, so the path has to survive the
        // conversions between std::string and QString unchanged.
        const QString book = BookOfSize(folder, "红楼梦 第一卷.epub", 10);
        dlg.fileDialogAnswer = book;
        dlg.ClickButton(IDC_BROWSE_EPUB);
        QCOMPARE(dlg.EditText(IDC_EPUB_PATH), book);
        QCOMPARE(dlg.EditText(IDC_TXT_PATH), QString::fromStdString(folder / "红楼梦 第一卷.txt"));
        QCOMPARE(dlg.m_strTxtPath, dlg.EditText(IDC_TXT_PATH));
    }

    void cancellingEitherDialogChangesNothing() {
        for (int browse : {IDC_BROWSE_EPUB, IDC_BROWSE_TXT}) {
            ScriptedDlg dlg;
            dlg.CheckRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST, IDC_ACCURACY_FIRST);
            dlg.Type(IDC_EPUB_PATH, "typed.epub");
            dlg.Type(IDC_TXT_PATH, "typed target");
            // An empty optional stands for a cancelled dialog.
            dlg.fileDialogAnswer.reset();
            dlg.ClickButton(browse);
            // Shows that the dialog was really opened; without this, a button that did nothing
            // would pass the checks below.
            QCOMPARE(dlg.fileDialogs.size(), std::size_t(1));
            QCOMPARE(dlg.EditText(IDC_EPUB_PATH), QString("typed.epub"));
            QCOMPARE(dlg.EditText(IDC_TXT_PATH), QString("typed target"));
            // The stored path is still empty although the box shows typed text: a cancelled browse
            // does not take over what was typed.
            QCOMPARE(dlg.m_strEpubPath, QString());
            QCOMPARE(dlg.GetCheckedRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST), IDC_ACCURACY_FIRST);
        }
    }

    // The program's first argument and a book dropped onto the window: as if chosen in the
    // open dialog, without one being shown.
    void aBookGivenOrDroppedIsTakenAsIfBrowsed_data() {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("first argument") << false;
        QTest::newRow("dropped") << true;
    }
    void aBookGivenOrDroppedIsTakenAsIfBrowsed() {
        QFETCH(bool, dropped);
        TempFolder folder;
        // Exactly at the limit, so the mode has to change from the accuracy button checked below
        // to speed, which proves that the size was looked at.
        const QString book = BookOfSize(folder, "大书.EPUB", 1048576);
        ScriptedDlg dlg;
        dlg.CheckRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST, IDC_ACCURACY_FIRST);
        dlg.Type(IDC_TXT_PATH, "typed target");
        if (dropped) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(book)});
            // The events keep a pointer to the mime data without owning it, so data has to outlive
            // both; sharing one block ensures that. sendEvent delivers at once, so the results can
            // be checked without running the event loop.
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&dlg, &enter);
            // Qt delivers a drop only after the drag has been accepted on entry. The drop below is
            // sent directly and would arrive anyway, so acceptance needs its own check.
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&dlg, &drop);
        } else {
            dlg.TakeBook(book);
        }
        QVERIFY(dlg.fileDialogs.empty());
        QCOMPARE(dlg.m_strEpubPath, book);
        QCOMPARE(dlg.EditText(IDC_EPUB_PATH), book);
        QCOMPARE(dlg.EditText(IDC_TXT_PATH), QString::fromStdString(folder / "大书.txt"));
        QCOMPARE(dlg.GetCheckedRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST), IDC_SPEED_FIRST);
    }

    void aRelativeArgumentIsMadeAbsoluteAndNonFilesAreNotTaken() {
        TempFolder folder;
        BookOfSize(folder, "Novel.epub", 10);
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QString::fromStdString(folder / "")));
        ScriptedDlg dlg;
        dlg.TakeBook("sub/../Novel.epub");
        // The current folder belongs to the whole process. It is put back before the comparisons,
        // because a failing QCOMPARE leaves the slot at once and later tests would then run in the
        // temporary folder.
        QDir::setCurrent(before);
        // The "sub/.." part must be gone, not merely prefixed with the folder; the test creates no
        // folder named sub.
        QCOMPARE(dlg.m_strEpubPath, QString::fromStdString(folder / "Novel.epub"));
        QCOMPARE(dlg.m_strTxtPath, QString::fromStdString(folder / "Novel.txt"));

        // Text dragged from elsewhere is no book.
        QMimeData text;
        text.setText("/some/where.epub");
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        // Cleared first, so that the check below depends on what the dialog does and not on the
        // state the event starts in.
        enter.setAccepted(false);
        QCoreApplication::sendEvent(&dlg, &enter);
        QVERIFY(!enter.isAccepted());
    }

    // Both boxes are refilled from the stored strings, so text typed into the book's box and not
    // yet taken over by a conversion gives way to the stored path.
    void choosingTheTargetRefillsBothBoxes() {
        ScriptedDlg dlg;
        dlg.m_strEpubPath = "/books/stored.epub";
        dlg.Type(IDC_EPUB_PATH, "typed but not taken over.epub");
        dlg.fileDialogAnswer = QString("/out/chosen name");
        dlg.ClickButton(IDC_BROWSE_TXT);
        QCOMPARE(dlg.fileDialogs.size(), std::size_t(1));
        QVERIFY(dlg.fileDialogs[0].title == u"保存文件");
        // The chosen target is stored exactly as given; no ".txt" is added to a name without an
        // ending.
        QCOMPARE(dlg.m_strTxtPath, QString("/out/chosen name"));
        QCOMPARE(dlg.EditText(IDC_TXT_PATH), QString("/out/chosen name"));
        QCOMPARE(dlg.EditText(IDC_EPUB_PATH), QString("/books/stored.epub"));
    }
};

}  // namespace

// Gives other files access to the class in the unnamed namespace. The new object has no parent, so
// deleting it is up to the caller.
QObject* MakeFileSelectionSuite() { return new FileSelectionTest; }

#include "FileSelectionTest.moc"
