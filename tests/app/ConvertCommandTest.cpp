// The Convert command from the button to the file: the input checks, the book converted under
// the chosen options, the file written, every message with its text, caption, buttons and icon,
// and the work folder living exactly as long as the command.

#include <QApplication>
#include <QCursor>
#include <QTest>

#include <filesystem>
#include <string>

#include "Suites.h"
#include "ScriptedDlg.h"
#include "app/MessageBox.h"
#include "app/Resource.h"
#include "app/WaitCursor.h"
#include "assembly/ConvertBook.h"
#include "book/EpubBook.h"
#include "frontend/ConversionMode.h"
#include "platform/BusyIndicator.h"
#include "support/ScopedConversionMode.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// Each test fills in a ScriptedDlg, presses IDOK and then compares the recorded boxes, the opened
// files and the bytes on disk with what is expected. Before every test or data row, init builds a
// new scratch folder with a two-chapter book and points XDG_CACHE_HOME into it, so WorkFolders can
// list the work folders of running conversions. State that exists only while a box is up is
// sampled through the whileBoxIsShown hook, which has to be set before the click. Qt Test runs
// each private slot as a test, taking its rows from the slot of the same name ending in _data.
const QString kWrongEpub = "请选择正确的Epub文件！";
const QString kNoTarget = "请选择文本文件保存位置！";
const QString kFailed = "格式转换失败 或 空的Epub文档！";
const QString kDone = "格式转换完成！\n\n是否需要打开文档？";

QString Q(const std::string& path) { return QString::fromStdString(path); }

// Builds the expected file by hand, low byte first behind the mark: 第 (U+7B2C) becomes 2C 7B after
// FF FE. Surrogate pairs need no special case, as each half is written as its own unit.
std::string Utf16LeFile(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return bytes;
}

// Everything in the work root: the work folders of live conversions.
std::vector<std::string> WorkFolders(const std::string& cache) {
    std::vector<std::string> names;
    // With the error code, a root that does not exist yet gives an empty list instead of an
    // exception, so "never created" and "nothing left" look the same to the tests.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(cache + "/plainleaf", ec))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    return names;
}

// One object serves all tests, so the fixtures are pointers that init fills anew and cleanup
// deletes. A failed QCOMPARE or QVERIFY returns from the test at once, but cleanup still runs.
class ConvertCommandTest : public QObject {
    Q_OBJECT

    TempFolder* folder_ = nullptr;
    ScopedEnv* cache_ = nullptr;
    std::string book_;

    // Valid only between init and cleanup, since it is derived from folder_.
    std::string CacheDir() const { return *folder_ / "cache"; }

private slots:
    void init() {
        folder_ = new TempFolder;
        fs::create_directories(CacheDir());
        // The work folders go below the scratch folder, where the test can watch them.
        cache_ = new ScopedEnv("XDG_CACHE_HOME", CacheDir().c_str());
        // The space and the Chinese characters take every test that uses this book through a
        // non-ASCII path. The stem is also the name expected for its work folder.
        book_ = *folder_ / "小说 Novel.epub";
        WriteZip(book_, SimpleEpub({{"c1.xhtml", "<p>第一章 Hello</p>"}, {"c2.xhtml", "<p>World</p>"}},
                                   "<dc:title>红楼梦</dc:title><dc:creator>曹雪芹</dc:creator>"));
    }
    void cleanup() {
        // The reverse of init's order: the variable that points into the folder goes before the
        // folder itself.
        delete cache_;
        delete folder_;
    }

    void badPathsGiveTheFirstFailingCheckOnly_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        // Both fields are wrong here, yet only the source message is expected, which pins the
        // source check as the first.
        QTest::newRow("both empty") << ""
                                    << "" << kWrongEpub;
        QTest::newRow("missing source") << "/no/such/book.epub"
                                        << "out.txt" << kWrongEpub;
        QTest::newRow("newline in source") << "a\nb.epub"
                                           << "out.txt" << kWrongEpub;
        QTest::newRow("empty target") << "BOOK"
                                      << "" << kNoTarget;
        // With the target empty too, getting the target message proves that a folder was accepted
        // as the source.
        QTest::newRow("folder as source passes its check") << "FOLDER"
                                                           << "" << kNoTarget;
    }
    void badPathsGiveTheFirstFailingCheckOnly() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, message);
        // The rows carry placeholders because the data slot runs before init, when the scratch
        // folder has no path yet.
        if (source == "BOOK") source = Q(book_);
        if (source == "FOLDER") source = Q(folder_->path());
        ScriptedDlg dlg;
        dlg.Type(IDC_EPUB_PATH, source);
        dlg.Type(IDC_TXT_PATH, target);
        dlg.ClickButton(IDOK);
        QCOMPARE(dlg.boxes.size(), std::size_t(1));
        QCOMPARE(dlg.boxes[0].text, message);
        QCOMPARE(dlg.boxes[0].caption, QString("Plainleaf"));
        QCOMPARE(dlg.boxes[0].style, MB_OK);
        // A rejected path must stop the command before any work folder is made.
        QVERIFY(WorkFolders(CacheDir()).empty());
        QCOMPARE(dlg.EditText(IDC_EPUB_PATH), source);
        // The typed text has to survive unchanged in both the edit field and its member, line
        // break included.
        QCOMPARE(dlg.m_strEpubPath, source);
    }

    void convertsTheBookWithTheChosenOptions_data() {
        QTest::addColumn<bool>("withBookInfo");
        QTest::addColumn<bool>("withChapterTitles");
        QTest::newRow("as the dialog opens") << true << false;
        QTest::newRow("titles only") << false << true;
        QTest::newRow("both blocks") << true << true;
    }
    void convertsTheBookWithTheChosenOptions() {
        QFETCH(bool, withBookInfo);
        QFETCH(bool, withChapterTitles);
        const std::string target = *folder_ / "out.txt";
        // The single box expected below also shows that no overwrite question came up.
        WriteBytes(target, "an older file that is replaced without a question");
        ScriptedDlg dlg;
        dlg.CheckDlgButton(IDC_BOOK_INFO, withBookInfo);
        dlg.CheckDlgButton(IDC_CHAPTER_TITLES, withChapterTitles);
        dlg.Type(IDC_EPUB_PATH, Q(book_));
        dlg.Type(IDC_TXT_PATH, Q(target));
        // Answering no to the offer to open the file is what keeps dlg.opened empty.
        dlg.answers = {IDNO};
        dlg.ClickButton(IDOK);

        QCOMPARE(dlg.boxes.size(), std::size_t(1));
        QCOMPARE(dlg.boxes[0].text, kDone);
        QCOMPARE(dlg.boxes[0].caption, QString("格式转换完成！"));
        QCOMPARE(dlg.boxes[0].style, MB_YESNO | MB_ICONQUESTION);
        QVERIFY(dlg.opened.empty());

        // The file holds exactly what the conversion gives for these options, behind FF FE.
        EpubBook reference(U16(book_));
        // ConversionMode is read after the click, when the command has already set it from the
        // radio pair, so the reference is converted in the same mode.
        const std::u16string text = ConvertBook(
            reference, {.mode = ConversionMode, .withBookInfo = withBookInfo, .withChapterTitles = withChapterTitles});
        // Guards the comparison below: without it, two equally empty conversions would match.
        QVERIFY(text.find(u"第一章 Hello") != std::u16string::npos);
        QCOMPARE(ReadBytes(target), Utf16LeFile(text));
        QCOMPARE(dlg.EditText(IDC_TXT_PATH), Q(target));
    }

    void yesOpensTheWrittenFile() {
        const QString target = Q(*folder_ / "红楼梦.txt");
        ScriptedDlg dlg;
        dlg.Type(IDC_EPUB_PATH, Q(book_));
        dlg.Type(IDC_TXT_PATH, target);
        dlg.answers = {IDYES};
        dlg.ClickButton(IDOK);
        QCOMPARE(dlg.opened, std::vector<QString>{target});
        QVERIFY(Exists(target.toStdString()));
    }

    void workFolderLivesUntilTheLastBoxIsAnswered() {
        ScriptedDlg dlg;
        dlg.Type(IDC_EPUB_PATH, Q(book_));
        dlg.Type(IDC_TXT_PATH, Q(*folder_ / "out.txt"));
        std::vector<std::string> duringBox;
        // The folder is gone once ClickButton returns, so its presence can only be seen from
        // inside the hook.
        dlg.whileBoxIsShown = [&] { duringBox = WorkFolders(CacheDir()); };
        dlg.ClickButton(IDOK);
        // Exactly one folder, named after the book file without its extension.
        QCOMPARE(duringBox, std::vector<std::string>{"小说 Novel"});
        QVERIFY(WorkFolders(CacheDir()).empty());
    }

    void waitCursorShowsWhileBusyAndIsGoneBeforeAnyBox() {
        // The hooks are global, so they are tried directly with a BusyScope first and then through
        // a whole command.
        InstallWaitCursor();
        {
            BusyScope busy;
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!QApplication::overrideCursor());
        ScriptedDlg dlg;
        dlg.Type(IDC_EPUB_PATH, Q(book_));
        dlg.Type(IDC_TXT_PATH, Q(*folder_ / "out.txt"));
        // Starts as true so that a hook that never ran fails the test.
        bool cursorDuringBox = true;
        dlg.whileBoxIsShown = [&] { cursorDuringBox = QApplication::overrideCursor() != nullptr; };
        dlg.ClickButton(IDOK);
        // Taken out before the checks that follow, as a failing check would return and leave the
        // hooks in place for later tests.
        SetBusyHooks(nullptr, nullptr);
        QCOMPARE(dlg.boxes.size(), std::size_t(1));
        QVERIFY(!cursorDuringBox);
    }

    void emptyResultFailsAndLeavesTheTargetAlone() {
        const std::string empty = *folder_ / "Empty.epub";
        WriteZip(empty, SimpleEpub({}));
        const std::string target = *folder_ / "keep.txt";
        WriteBytes(target, "keep me");
        ScriptedDlg dlg;
        // With book info off, a book without chapters leaves no text at all, which is the case
        // that counts as a failure.
        dlg.CheckDlgButton(IDC_BOOK_INFO, false);
        dlg.Type(IDC_EPUB_PATH, Q(empty));
        dlg.Type(IDC_TXT_PATH, Q(target));
        std::vector<std::string> duringBox;
        dlg.whileBoxIsShown = [&] { duringBox = WorkFolders(CacheDir()); };
        dlg.ClickButton(IDOK);
        QCOMPARE(dlg.boxes.size(), std::size_t(1));
        QCOMPARE(dlg.boxes[0].text, kFailed);
        QCOMPARE(dlg.boxes[0].caption, QString("格式转换失败"));
        QCOMPARE(dlg.boxes[0].style, MB_OK | MB_ICONERROR);
        // The work folder is still there while this box shows, unlike with a write error, where it
        // is already gone.
        QCOMPARE(duringBox, std::vector<std::string>{"Empty"});
        QVERIFY(WorkFolders(CacheDir()).empty());
        // The old bytes survive only if the target is not opened for writing before the text is
        // known to be non-empty.
        QCOMPARE(ReadBytes(target), std::string("keep me"));
    }

    void notAnArchiveFails() {
        const std::string junk = *folder_ / "junk.epub";
        WriteBytes(junk, "this is no zip archive");
        const std::string target = *folder_ / "junk.txt";
        ScriptedDlg dlg;
        dlg.Type(IDC_EPUB_PATH, Q(junk));
        dlg.Type(IDC_TXT_PATH, Q(target));
        dlg.ClickButton(IDOK);
        QCOMPARE(dlg.boxes.size(), std::size_t(1));
        QCOMPARE(dlg.boxes[0].text, kFailed);
        // A failed conversion must not leave an empty file behind either.
        QVERIFY(!Exists(target));
    }

    // A missing folder is reported as a bad path, while a read-only file and a folder are both
    // reported as access denied. The %1 stands for the target path.
    void unwritableTargetGivesTheFileErrorBoxAndTheDialogCarriesOn_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing folder") << "MISSING"
                                        << "%1 包含错误的路径。";
        QTest::newRow("read-only file") << "READONLY"
                                        << "对 %1 的访问被拒绝。";
        QTest::newRow("a folder") << "FOLDER"
                                  << "对 %1 的访问被拒绝。";
    }
    void unwritableTargetGivesTheFileErrorBoxAndTheDialogCarriesOn() {
        QFETCH(QString, target);
        QFETCH(QString, message);
        if (target == "MISSING") target = Q(*folder_ / "no such folder/out.txt");
        if (target == "FOLDER") target = Q(folder_->path());
        if (target == "READONLY") {
            target = Q(*folder_ / "readonly.txt");
            WriteBytes(target.toStdString(), "old");
            // This row needs a user bound by permission bits; root could write the file
            // regardless.
            fs::permissions(target.toStdString(), fs::perms::owner_read);
        }
        ScriptedDlg dlg;
        dlg.Type(IDC_EPUB_PATH, Q(book_));
        dlg.Type(IDC_TXT_PATH, target);
        // The expected list is empty, so it starts with an entry to tell "no folders" from "hook
        // never ran".
        std::vector<std::string> duringBox = {"not called"};
        dlg.whileBoxIsShown = [&] { duringBox = WorkFolders(CacheDir()); };
        dlg.ClickButton(IDOK);
        QCOMPARE(dlg.boxes.size(), std::size_t(1));
        // QString::replace changes its object, hence the copy of the message.
        QCOMPARE(dlg.boxes[0].text, QString(message).replace("%1", target));
        QCOMPARE(dlg.boxes[0].caption, QString("Plainleaf"));
        QCOMPARE(dlg.boxes[0].style, MB_OK | MB_ICONSTOP);
        // Like an error passing out of the command, the book is gone before the box shows.
        QVERIFY(duringBox.empty());
        if (target.endsWith("readonly.txt")) QCOMPARE(ReadBytes(target.toStdString()), std::string("old"));

        // The dialog is as it was and converts again once the target is fixed.
        QCOMPARE(dlg.EditText(IDC_TXT_PATH), target);
        dlg.Type(IDC_TXT_PATH, Q(*folder_ / "fixed.txt"));
        dlg.ClickButton(IDOK);
        // The boxes pile up over both clicks, so the last one belongs to the second conversion.
        QCOMPARE(dlg.boxes.back().text, kDone);
        QVERIFY(Exists(*folder_ / "fixed.txt"));
    }

    void typedTargetNamesAreWrittenExactlyThere_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces") << "my book .txt";
        QTest::newRow("quotes") << "\"quoted\" 'name'.txt";
        QTest::newRow("CJK") << "红楼梦（校注本）.txt";
        QTest::newRow("newline") << "line\nbreak.txt";
        // No extension may be added to a name typed without one.
        QTest::newRow("no extension") << "plain";
    }
    void typedTargetNamesAreWrittenExactlyThere() {
        QFETCH(QString, name);
        // A folder of its own, so that the listing below holds nothing but what the command wrote.
        const fs::path out = fs::path(folder_->path()) / "out";
        fs::create_directories(out);
        ScriptedDlg dlg;
        dlg.Type(IDC_EPUB_PATH, Q(book_));
        dlg.Type(IDC_TXT_PATH, Q(out.string()) + "/" + name);
        dlg.ClickButton(IDOK);
        QCOMPARE(dlg.boxes.size(), std::size_t(1));
        QCOMPARE(dlg.boxes[0].text, kDone);
        std::vector<QString> written;
        for (const auto& entry : fs::directory_iterator(out)) written.push_back(Q(entry.path().filename().string()));
        // Comparing the whole listing catches an altered name as well as a stray extra file.
        QCOMPARE(written, std::vector<QString>{name});
        QCOMPARE(ReadBytes((out / name.toStdString()).string()).substr(0, 2), std::string("\xFF\xFE"));
    }

    void conversionModeFollowsTheRadioPairEachTime() {
        // The mode is a global that this test overwrites, so the earlier value is kept for the
        // tests that follow.
        ScopedConversionMode keep(ConversionMode);
        ScriptedDlg dlg;
        dlg.Type(IDC_EPUB_PATH, Q(book_));
        dlg.Type(IDC_TXT_PATH, Q(*folder_ / "out.txt"));
        for (int button : {IDC_ACCURACY_FIRST, IDC_SPEED_FIRST, IDC_ACCURACY_FIRST}) {
            dlg.CheckRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST, button);
            // Set to the opposite of the chosen button first, so the check passes only if the
            // command itself writes the mode. For the speed button it goes in as AccuracyFirst and
            // must come out as SpeedFirst.
            ConversionMode = button == IDC_SPEED_FIRST ? AccuracyFirst : SpeedFirst;
            dlg.ClickButton(IDOK);
            QCOMPARE(ConversionMode, button == IDC_SPEED_FIRST ? SpeedFirst : AccuracyFirst);
        }
        // Neither checked counts as accuracy first.
        dlg.CheckDlgButton(IDC_ACCURACY_FIRST, false);
        // The loop ended with accuracy checked, so clearing that button leaves none, reported as
        // 0.
        QCOMPARE(dlg.GetCheckedRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST), 0);
        ConversionMode = SpeedFirst;
        dlg.ClickButton(IDOK);
        QCOMPARE(ConversionMode, AccuracyFirst);
        // Three clicks in the loop and one after it, each giving a single box.
        QCOMPARE(dlg.boxes.size(), std::size_t(4));
    }
};

}  // namespace

// The class is local to this file, so other code can create the suite only through this function.
QObject* MakeConvertCommandSuite() { return new ConvertCommandTest; }

#include "ConvertCommandTest.moc"
