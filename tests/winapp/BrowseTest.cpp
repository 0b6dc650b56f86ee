// The two browse commands of the Win32 dialog and a book named on the command line: the file
// dialogs as the system is asked for them, and what a chosen book does to the dialog.

#include <windows.h>
// windows.h still carries a Win16 macro named like the file service.
#undef GetFreeSpace

#include <gtest/gtest.h>

#include <string>

#include "ScriptedDialog.h"
#include "platform/FileSystem.h"
#include "support/TestFiles.h"
#include "winapp/PlainleafApp.h"

namespace {

// A file of the given size (its content does not matter to the browse command); written through
// the wide file calls, as a CJK name would not survive the narrow ones.
std::wstring FileOfSize(const TempFolder& folder, const std::string& name, std::size_t bytes) {
    const std::wstring path = WinPath(folder / name);
    EXPECT_EQ(ReplaceFileContents(std::u16string(path.begin(), path.end()), std::string(bytes, 'x')),
              FileErrorCause::None);
    return path;
}

// A filter list spelt as a literal, its NULs included (the literal's own closing NUL left out).
template <std::size_t N>
std::wstring ListOf(const wchar_t (&literal)[N]) {
    return std::wstring(literal, N - 1);
}

TEST(Win32Browse, OpenDialogIsAskedForExistingEpubFiles) {
    ScriptedDialog dialog;
    dialog.Click(IDC_BROWSE_EPUB);
    ASSERT_EQ(dialog.fileDialogs.size(), 1u);
    const ShownFileDialog& shown = dialog.fileDialogs[0];
    EXPECT_FALSE(shown.save);
    EXPECT_EQ(shown.owner, dialog.hwnd());
    EXPECT_EQ(shown.title, L"选择文件");
    EXPECT_EQ(shown.filter, ListOf(L"epub文件(*.epub)\0*.epub\0\0"));
    EXPECT_EQ(shown.flags, DWORD(OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST));
    EXPECT_EQ(shown.maxFile, 260u);
    EXPECT_EQ(shown.initialFile, L"");
    EXPECT_FALSE(shown.defaultExtension);
}

TEST(Win32Browse, SaveDialogIsAskedForTextFilesAndAsksBeforeOverwriting) {
    ScriptedDialog dialog;
    dialog.Click(IDC_BROWSE_TXT);
    ASSERT_EQ(dialog.fileDialogs.size(), 1u);
    const ShownFileDialog& shown = dialog.fileDialogs[0];
    EXPECT_TRUE(shown.save);
    EXPECT_EQ(shown.owner, dialog.hwnd());
    EXPECT_EQ(shown.title, L"保存文件");
    EXPECT_EQ(shown.filter, ListOf(L"文本文件(*.txt)\0*.txt\0\0"));
    EXPECT_EQ(shown.flags, DWORD(OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    EXPECT_EQ(shown.maxFile, 260u);
    EXPECT_EQ(shown.initialFile, L"");
    EXPECT_EQ(shown.defaultExtension.value_or(L"none"), L"*.txt");
}

TEST(Win32Browse, TheFileDialogsSpeakTheDialogsLanguage) {
    ScriptedDialog dialog(std::nullopt, UiLanguage::English);
    dialog.Click(IDC_BROWSE_EPUB);
    dialog.Click(IDC_BROWSE_TXT);
    ASSERT_EQ(dialog.fileDialogs.size(), 2u);
    EXPECT_EQ(dialog.fileDialogs[0].title, L"Choose a Book");
    EXPECT_EQ(dialog.fileDialogs[0].filter, ListOf(L"EPUB books (*.epub)\0*.epub\0\0"));
    EXPECT_EQ(dialog.fileDialogs[1].title, L"Save the Text File");
    EXPECT_EQ(dialog.fileDialogs[1].filter, ListOf(L"Text files (*.txt)\0*.txt\0\0"));
    EXPECT_EQ(dialog.fileDialogs[1].defaultExtension.value_or(L"none"), L"*.txt");
}

TEST(Win32Browse, ChosenBookGivesTheTargetAndItsSizeProposesTheMode) {
    TempFolder folder;
    struct Case {
        std::string name;
        std::size_t bytes;
        int startButton, checkedButton;
        std::string target;
    };
    const Case cases[] = {
        {"Novel.EPUB", 1'048'576, IDC_ACCURACY_FIRST, IDC_SPEED_FIRST, "Novel.txt"},
        {"Novel.epub", 1'048'575, IDC_SPEED_FIRST, IDC_ACCURACY_FIRST, "Novel.txt"},
        {"Novel.zip", 0, IDC_SPEED_FIRST, IDC_ACCURACY_FIRST, "Novel.zip.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialog dialog;
        dialog.CheckMode(c.startButton);
        dialog.Type(IDC_TXT_PATH, L"typed before");
        dialog.fileDialogAnswer = FileOfSize(folder, c.name, c.bytes);
        dialog.Click(IDC_BROWSE_EPUB);
        EXPECT_TRUE(dialog.Checked(c.checkedButton));
        const std::wstring target = WinPath(folder / c.target);
        EXPECT_EQ(PathTexts(dialog), std::make_pair(*dialog.fileDialogAnswer, target));
        EXPECT_EQ(dialog.dlg().m_strTxtPath, std::u16string(target.begin(), target.end()));
    }
}

TEST(Win32Browse, BookThatCannotBeOpenedKeepsTheModeButGivesTheTarget) {
    TempFolder folder;
    const std::wstring held = FileOfSize(folder, "Held.epub", 2'000'000);
    HeldOpen other(held, GENERIC_READ);
    ASSERT_TRUE(other.held());
    for (const std::wstring& book : {held, WinPath(folder / "Vanished.epub")}) {
        for (int start : {IDC_SPEED_FIRST, IDC_ACCURACY_FIRST}) {
            ScriptedDialog dialog;
            dialog.CheckMode(start);
            dialog.fileDialogAnswer = book;
            dialog.Click(IDC_BROWSE_EPUB);
            EXPECT_TRUE(dialog.Checked(start));
            EXPECT_EQ(dialog.Text(IDC_EPUB_PATH), book);
            EXPECT_EQ(dialog.Text(IDC_TXT_PATH), book.substr(0, book.size() - 5) + L".txt");
        }
    }
}

TEST(Win32Browse, CancellingChangesNothingAndChoosingRefillsBothBoxes) {
    ScriptedDialog dialog;
    dialog.Type(IDC_EPUB_PATH, L"typed book");
    dialog.Type(IDC_TXT_PATH, L"typed target");
    dialog.CheckMode(IDC_ACCURACY_FIRST);
    dialog.Click(IDC_BROWSE_EPUB);
    dialog.Click(IDC_BROWSE_TXT);
    EXPECT_EQ(PathTexts(dialog), std::make_pair(std::wstring(L"typed book"), std::wstring(L"typed target")));
    EXPECT_TRUE(dialog.Checked(IDC_ACCURACY_FIRST));

    // The target is taken as the dialog gives it; the book's box gives way to the stored path,
    // which typing did not change.
    dialog.fileDialogAnswer = L"C:\\Texts\\Chosen";
    dialog.Click(IDC_BROWSE_TXT);
    EXPECT_EQ(PathTexts(dialog), std::make_pair(std::wstring(), std::wstring(L"C:\\Texts\\Chosen")));
    EXPECT_EQ(dialog.fileDialogs.size(), 3u);
}

TEST(Win32CommandLine, BookArgumentIsTakenAsIfBrowsedFor) {
    TempFolder folder;
    const std::wstring book = FileOfSize(folder, "大 书.epub", 1'048'576);
    {
        ScriptedDialog dialog(std::u16string(book.begin(), book.end()));
        EXPECT_TRUE(dialog.fileDialogs.empty());
        EXPECT_EQ(PathTexts(dialog), std::make_pair(book, WinPath(folder / "大 书.txt")));
        EXPECT_TRUE(dialog.Checked(IDC_SPEED_FIRST));
    }
    {
        // A relative name is made absolute against the current folder.
        ScopedCurrentFolder inFolder(folder.path());
        ScriptedDialog dialog(u"sub\\..\\大 书.epub");
        EXPECT_EQ(PathTexts(dialog), std::make_pair(book, WinPath(folder / "大 书.txt")));
    }
}

TEST(Win32CommandLine, FirstArgumentIsSplitAsWindowsSplitsIt) {
    const std::pair<const wchar_t*, std::u16string> cases[] = {
        {L"plainleaf.exe", u""},
        {L"plainleaf.exe \"D:\\书 库\\红楼梦.epub\"", u"D:\\书 库\\红楼梦.epub"},
        {L"\"C:\\Program Files\\Plainleaf\\plainleaf.exe\" D:\\Books\\Novel.epub extra", u"D:\\Books\\Novel.epub"},
        {L"plainleaf.exe \"\"", u""},
    };
    for (const auto& [commandLine, first] : cases) EXPECT_EQ(BookArgument(commandLine), first) << U8(first);
}

}  // namespace
