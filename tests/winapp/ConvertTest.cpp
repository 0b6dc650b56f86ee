// The Convert command of the Win32 dialog end to end: books written here, the result file
// compared byte for byte with the shared writer's, and every box the command shows, with the
// dialog open and its fields unchanged afterwards.

#include <windows.h>
// windows.h still carries a Win16 macro named like the file service.
#undef GetFreeSpace

#include <gtest/gtest.h>

#include <string>

#include "ScriptedDialog.h"
#include "assembly/ConvertBook.h"
#include "book/EpubBook.h"
#include "frontend/ConvertCommand.h"
#include "platform/FileSystem.h"
#include "support/ScopedConversionMode.h"
#include "support/TestFiles.h"

namespace {

// Copies code unit by code unit: on Windows both character types hold UTF-16, so a surrogate pair
// comes through unchanged.
std::u16string U(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

std::string FileBytes(const std::wstring& path) { return ReadFileBytes(U(path)).value_or("<none>"); }

// Each test gets its own scratch folder and its own hold on the conversion mode. Members go in
// reverse order, keepMode before temp.
class Win32ConvertTest : public ::testing::Test {
protected:
    ScratchWorkRoot temp{"cache"};
    // The Convert command leaves its choice in ConversionMode, which outlives the dialog; the
    // first test reads it after the click.
    ScopedConversionMode keepMode{ConversionMode};

    // The name Novel matters: the tests look for the book's work folder under WorkRoot("Novel").
    std::wstring Book() {
        WriteZip(temp / "Novel.epub", SimpleEpub({{"c1.xhtml", "<p>第一章 Hello</p>"}, {"c2.xhtml", "<p>二</p>"}},
                                                 "<dc:title>小说</dc:title><dc:creator>某人</dc:creator>"));
        return WinPath(temp / "Novel.epub");
    }

    // The command's result as the shared writer makes it from the same book and options.
    std::string Expected(const std::wstring& book, bool info, bool titles, ConversionModeValue mode) {
        // Opens the book a second time, independently of the dialog, so a caller must be done
        // looking at the work folder before it asks for the expected bytes.
        EpubBook epub(U(book));
        const std::u16string text =
            ConvertBook(epub, {.mode = mode, .withBookInfo = info, .withChapterTitles = titles});
        // The text goes through a real file, so that the comparison covers encoding, byte order
        // mark and line ends and not only the characters.
        const std::wstring reference = WinPath(temp / "reference.txt");
        EXPECT_EQ(WriteTextFile(U(reference), text, OutputForm{}), FileErrorCause::None);
        return FileBytes(reference);
    }
};

TEST_F(Win32ConvertTest, WritesTheSameFileAsTheSharedWriterAndOffersToOpenIt) {
    const std::wstring book = Book();
    struct Case {
        int mode;
        bool info, titles;
        int answer;
    };
    // Everything is turned over between the two rows, so each mode, each state of both check boxes
    // and each answer is met once.
    const Case cases[] = {
        {IDC_SPEED_FIRST, true, false, IDYES},
        {IDC_ACCURACY_FIRST, false, true, IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Both turns use the same target, so the second one also shows that an existing result is
        // replaced. The name has CJK characters and a space.
        const std::wstring target = WinPath(temp / "结果 out.txt");
        ScriptedDialog dialog;
        dialog.Type(IDC_EPUB_PATH, book);
        dialog.Type(IDC_TXT_PATH, target);
        dialog.CheckMode(c.mode);
        CheckDlgButton(dialog.hwnd(), IDC_BOOK_INFO, c.info ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog.hwnd(), IDC_CHAPTER_TITLES, c.titles ? BST_CHECKED : BST_UNCHECKED);
        // Starts as false, so that a box which never comes up fails the check below.
        bool workFolderWhileAsked = false;
        // Runs while the question is on screen. The work folder must still be there then and be
        // gone once the command has returned.
        dialog.whileBoxIsShown = [&] { workFolderWhileAsked = Exists(temp.WorkRoot("Novel")); };
        dialog.answers = {c.answer};
        dialog.Click(IDOK);

        // An ASSERT, as the lines below index the first box.
        ASSERT_EQ(dialog.boxes.size(), 1u);
        EXPECT_EQ(dialog.boxes[0].owner, dialog.hwnd());
        EXPECT_EQ(dialog.boxes[0].text, L"格式转换完成！\n\n是否需要打开文档？");
        EXPECT_EQ(dialog.boxes[0].caption, L"格式转换完成！");
        EXPECT_EQ(dialog.boxes[0].style, UINT(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1));
        EXPECT_TRUE(workFolderWhileAsked);
        EXPECT_FALSE(Exists(temp.WorkRoot("Novel")));
        EXPECT_EQ(ConversionMode, c.mode == IDC_SPEED_FIRST ? SpeedFirst : AccuracyFirst);
        const std::string written = FileBytes(target);
        // Uses the mode the command left behind, which the line before last has just checked
        // against the radio button.
        EXPECT_EQ(written, Expected(book, c.info, c.titles, ConversionMode));
        // The byte order mark of UTF-16 little endian. For an unreadable file the two characters
        // would be "<n", so the check fails without throwing.
        EXPECT_EQ(written.substr(0, 2), "\xFF\xFE");

        if (c.answer == IDYES) {
            ASSERT_EQ(dialog.opened.size(), 1u);
            const ShellCall& open = dialog.opened[0];
            EXPECT_EQ(open.owner, dialog.hwnd());
            EXPECT_EQ(open.verb, L"open");
            EXPECT_EQ(open.file, target);
            EXPECT_FALSE(open.hasParameters);
            EXPECT_FALSE(open.hasFolder);
            EXPECT_EQ(open.show, SW_SHOWNORMAL);
        } else {
            EXPECT_TRUE(dialog.opened.empty());
        }
        EXPECT_TRUE(IsWindow(dialog.hwnd()));
        EXPECT_EQ(PathTexts(dialog), std::make_pair(book, target));
    }
}

TEST_F(Win32ConvertTest, BadInputIsToldInTheDefinedBoxAndTheDialogCarriesOn) {
    const std::wstring book = Book();
    // Begins with the two letters every zip file begins with, so looking at those alone would not
    // be enough to turn it down.
    WriteBytes(temp / "NotAZip.epub", "PK but not an archive at all");
    // An existing target with known content; the check after the loop shows that no failed
    // conversion emptied it.
    WriteBytes(temp / "keep.txt", "keep");
    const std::wstring keep = WinPath(temp / "keep.txt");
    struct Case {
        std::wstring source, target, text, caption;
        UINT style;
        UiLanguage language = UiLanguage::Chinese;
    };
    // With both boxes empty the message is about the book, so the source is checked before the
    // target. NotAZip.epub exists and passes that check; it fails only in the conversion, which
    // has its own caption and the error icon.
    const Case cases[] = {
        {L"", L"", L"请选择正确的Epub文件！", L"Plainleaf", MB_OK},
        {WinPath(temp / "Missing.epub"), keep, L"请选择正确的Epub文件！", L"Plainleaf", MB_OK},
        {book, L"", L"请选择文本文件保存位置！", L"Plainleaf", MB_OK},
        {WinPath(temp / "NotAZip.epub"), keep, L"格式转换失败 或 空的Epub文档！", L"格式转换失败",
         MB_OK | MB_ICONERROR},
        {book, L"", L"Please choose where the text file is to be saved.", L"Plainleaf", MB_OK, UiLanguage::English},
        {WinPath(temp / "NotAZip.epub"), keep, L"The conversion failed, or the EPUB book is empty.",
         L"Conversion failed", MB_OK | MB_ICONERROR, UiLanguage::English},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(U(c.source + L" -> " + c.target)));
        ScriptedDialog dialog(std::nullopt, c.language);
        dialog.Type(IDC_EPUB_PATH, c.source);
        dialog.Type(IDC_TXT_PATH, c.target);
        dialog.Click(IDOK);
        ASSERT_EQ(dialog.boxes.size(), 1u);
        EXPECT_EQ(dialog.boxes[0].owner, dialog.hwnd());
        EXPECT_EQ(dialog.boxes[0].text, c.text);
        EXPECT_EQ(dialog.boxes[0].caption, c.caption);
        EXPECT_EQ(dialog.boxes[0].style, c.style);
        EXPECT_TRUE(dialog.opened.empty());
        EXPECT_TRUE(IsWindow(dialog.hwnd()));
        EXPECT_EQ(PathTexts(dialog), std::make_pair(c.source, c.target));
    }
    EXPECT_EQ(FileBytes(keep), "keep");
}

// Puts the read-only mark back off at the end, so that the scratch folder can go.
class ReadOnlyFile {
public:
    // The file has to be written before this, since the mark then keeps writers out.
    explicit ReadOnlyFile(std::wstring path) : path_(std::move(path)) {
        SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    ~ReadOnlyFile() { SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL); }
    // A copy would take the mark off when it went, while the first object still counts on it.
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

private:
    std::wstring path_;
};

TEST_F(Win32ConvertTest, TargetThatCannotBeWrittenGetsTheFileErrorBoxAndStaysAsItWas) {
    const std::wstring book = Book();
    WriteBytes(temp / "readonly.txt", "old");
    WriteBytes(temp / "held.txt", "held");
    // A folder that is named like a text file: the path exists, but it cannot be opened for
    // writing as a file.
    ASSERT_TRUE(CreateFolder(U16(temp / "folder.txt")));
    const std::wstring readOnly = WinPath(temp / "readonly.txt"), held = WinPath(temp / "held.txt");
    // Being a local, this goes before the fixture's scratch folder does, so the mark is off by the
    // time the folder is removed.
    ReadOnlyFile readOnlyMark(readOnly);
    // The open handle stays until the test ends and causes the sharing violation of the last row.
    HeldOpen other(held, GENERIC_WRITE);
    ASSERT_TRUE(other.held());
    struct Case {
        std::wstring target, message;
        std::string before;  // what an existing target holds, before and after
    };
    // One row for each way the system refuses: a missing folder, a read-only file, a folder in the
    // file's place, and a file another handle holds. The %1 is filled with the target in the loop.
    const Case cases[] = {
        {WinPath(temp / "no folder/out.txt"), L"%1 包含错误的路径。", "<none>"},
        {readOnly, L"对 %1 的访问被拒绝。", "old"},
        {WinPath(temp / "folder.txt"), L"对 %1 的访问被拒绝。", "<none>"},
        {held, L"访问 %1 时遇到共享冲突。", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(U(c.target)));
        ScriptedDialog dialog;
        dialog.Type(IDC_EPUB_PATH, book);
        dialog.Type(IDC_TXT_PATH, c.target);
        // Starts as true, the opposite of the first test, because here the folder must be gone; a
        // box that never came up would fail the check.
        bool workFolderWhileTold = true;
        dialog.whileBoxIsShown = [&] { workFolderWhileTold = Exists(temp.WorkRoot("Novel")); };
        dialog.Click(IDOK);
        ASSERT_EQ(dialog.boxes.size(), 1u) << "no completion question after a file error";
        std::wstring message = c.message;
        // Replaces the two characters of %1. Each row needs the placeholder, as replace throws
        // when find returns npos.
        message.replace(message.find(L"%1"), 2, c.target);
        EXPECT_EQ(dialog.boxes[0].text, message);
        EXPECT_EQ(dialog.boxes[0].caption, L"Plainleaf");
        EXPECT_EQ(dialog.boxes[0].style, UINT(MB_OK | MB_ICONSTOP));
        EXPECT_FALSE(workFolderWhileTold) << "the book is gone before the file-error box";
        EXPECT_TRUE(IsWindow(dialog.hwnd()));
        EXPECT_EQ(PathTexts(dialog), std::make_pair(book, c.target));
    }
    // The read-only mark stops writing but not reading, so the old content can be read while the
    // mark is still on.
    EXPECT_EQ(FileBytes(readOnly), "old");
}

TEST_F(Win32ConvertTest, TypedPathsOfEveryKindEndInADefinedBox) {
    const std::wstring book = Book();
    const std::wstring folder = WinPath(temp.path());
    const std::wstring cjkBook = folder + L"\\红楼 梦.epub";
    // TRUE makes the copy fail if the name is already taken.
    ASSERT_TRUE(CopyFileW(book.c_str(), cjkBook.c_str(), TRUE));
    // Adds 1 + 120 + 1 + 120 + 4 = 246 characters to the folder's path. From a folder of 14
    // characters on, the whole no longer fits MAX_PATH with its closing NUL, while each single
    // name stays below the limit of 255.
    const std::wstring longName =
        folder + L"\\" + std::wstring(120, L'长') + L"\\" + std::wstring(120, L'名') + L".txt";
    // Cuts at the last backslash: only the long folder is made here, the file itself is left to
    // the command.
    ASSERT_TRUE(CreateFolder(U(longName.substr(0, longName.rfind(L'\\')))));
    const std::wstring done = L"格式转换完成！\n\n是否需要打开文档？", missing = L"请选择正确的Epub文件！";
    const std::wstring badPath = L"%1 包含错误的路径。";
    struct Case {
        std::wstring source, target, told;
        bool written;  // the target holds the book's text afterwards
    };
    // Typed quotes are part of the name and are not stripped, neither from the source nor from the
    // target. The rows that share out.txt all end without a file, so none leaves something behind
    // that would mislead the next.
    const Case cases[] = {
        {cjkBook, folder + L"\\红楼 梦 (全本).txt", done, true},
        {L"\"" + book + L"\"", folder + L"\\out.txt", missing, false},
        {book, folder + L"\\\"quoted\".txt", badPath, false},
        // The path is taken as typed, without the system's trimming of a final dot.
        {folder + L"\\Novel.epub.", folder + L"\\dots.txt", missing, false},
        {book, longName, done, true},
        {folder + L"\\" + std::wstring(300, L'x') + L".epub", folder + L"\\out.txt", missing, false},
        {L"CON", folder + L"\\out.txt", missing, false},
        // Names Windows cannot hold as files are no place for the result.
        {book, folder + L"\\trailing.txt.", badPath, false},
        {book, folder + L"\\trailing space ", badPath, false},
        {book, folder + L"\\CON", badPath, false},
        {book, L"nul.txt", badPath, false},
        {book, folder + L"\\COM1.txt", badPath, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(U(c.source + L" -> " + c.target)));
        ScriptedDialog dialog;
        dialog.Type(IDC_EPUB_PATH, c.source);
        dialog.Type(IDC_TXT_PATH, c.target);
        dialog.answers = {IDNO};
        dialog.Click(IDOK);
        ASSERT_EQ(dialog.boxes.size(), 1u);
        std::wstring told = c.told;
        // Unlike the file-error test, some messages here have no %1 and are compared as they
        // stand.
        if (const std::size_t at = told.find(L"%1"); at != std::wstring::npos) told.replace(at, 2, c.target);
        EXPECT_EQ(dialog.boxes[0].text, told);
        // Checks both directions: a refused target must not have come into being, not even as an
        // empty file.
        EXPECT_EQ(FileBytes(c.target) != "<none>", c.written);
        if (c.written) {
            EXPECT_EQ(FileBytes(c.target).substr(0, 2), "\xFF\xFE");
        }
        EXPECT_TRUE(IsWindow(dialog.hwnd()));
        EXPECT_EQ(PathTexts(dialog), std::make_pair(c.source, c.target));
    }
}

}  // namespace
