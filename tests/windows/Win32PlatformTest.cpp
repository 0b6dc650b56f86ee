// What only Windows has: names it cannot hold, long paths, the work root, targets it refuses,
// and the ANSI code page of a Chinese system.
#include <windows.h>
// windows.h still carries a Win16 macro named like the file service.
#undef GetFreeSpace

#include <gtest/gtest.h>

#include <string>

#include "book/Archive.h"
#include "book/EpubBook.h"
#include "book/PrepareBook.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "support/TestFiles.h"
#include "text/Ascii.h"

namespace {

TEST(Win32Names, MembersWindowsCannotHoldAreUnsafe) {
    // Three kinds of name must be refused: device names in any letter case, with or without an
    // extension and in any folder; components ending in a dot or space, which Win32 strips; and
    // characters or prefixes that mean a stream, wildcard, drive or root. The \x01 literal is
    // split in two because the hexadecimal escape would otherwise swallow the b.
    const char16_t* unsafe[] = {
        u"CON",
        u"con.html",
        u"OEBPS/Aux.xhtml",
        u"nul",
        u"COM1.txt",
        u"lpt9",
        u"a/PRN/b.html",
        u"ch1.html.",
        u"ch1.html ",
        u"dir./x.html",
        u"a:stream",
        u"OEBPS/x:y.html",
        u"a<b",
        u"a>b",
        u"a\"b",
        u"a|b",
        u"a?b",
        u"a*b",
        u"a\x01"
        u"b",
        u"\\\\?\\C:\\x",
        u"\\\\server\\share\\x",
        u"C:x",
        u"\\x",
    };
    for (const char16_t* name : unsafe) EXPECT_TRUE(IsUnsafeMemberName(name)) << U8(name);
    // Near misses. A device name counts only as the whole stem, so "console" and "auxiliary" pass,
    // and "com10" has one digit too many.
    const char16_t* safe[] = {u"OEBPS/content.opf", u"console.html", u"com10.html", u"auxiliary/a.html", u"a.b.c"};
    for (const char16_t* name : safe) EXPECT_FALSE(IsUnsafeMemberName(name)) << U8(name);
}

TEST(Win32Names, MembersDifferingOnlyInLetterCaseLandInOneFileTheLaterWinning) {
    TempFolder dir;
    auto members = SimpleEpub({{"c1.html", "one"}});
    // The order of these two entries decides the outcome: the upper-case one comes later, so its
    // "second" must be what remains.
    members.push_back({"OEBPS/note.txt", "first"});
    members.push_back({"OEBPS/NOTE.TXT", "second"});
    WriteZip(dir / "case.epub", members);
    EpubBook book(U16(dir / "case.epub"));
    ASSERT_TRUE(PrepareBook(book));
    auto listing = ListFolder(book.workFolder + u"\\OEBPS");
    ASSERT_TRUE(listing);
    int notes = 0;
    // Compared without regard to case because either spelling may survive on disk; only the count
    // of one matters.
    for (const FolderEntry& entry : *listing) notes += EqualsIgnoringAsciiCase(entry.name, u"note.txt") ? 1 : 0;
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(ReadFileBytes(book.workFolder + u"\\OEBPS\\note.txt").value_or(""), "second");
}

TEST(Win32Paths, FilesBeyondTheOldPathLimitAreWrittenReadAndRemoved) {
    TempFolder dir;
    std::u16string deep = dir.wpath();
    // Each round adds 29 units, so a 60-unit root needs 12 rounds to reach 408, well past the
    // classic MAX_PATH of 260. Folders are made one level at a time, so each parent exists before
    // its child.
    while (deep.size() < 400) {
        deep += u"\\a-folder-name-of-some-length";
        ASSERT_TRUE(CreateFolder(deep));
    }
    std::u16string file = deep + u"\\chapter.txt";
    ASSERT_EQ(ReplaceFileContents(file, "deep"), FileErrorCause::None);
    EXPECT_EQ(ReadFileBytes(file).value_or(""), "deep");
    // Removal starts at the topmost folder of the chain, so it has to descend through paths beyond
    // the limit itself.
    EXPECT_TRUE(RemoveFolderTree(dir.wpath() + u"\\a-folder-name-of-some-length"));
    EXPECT_FALSE(PathFileExists(file));
}

TEST(Win32Paths, RemovalTakesAJunctionAwayButNotWhatItPointsTo) {
    TempFolder dir;
    ASSERT_TRUE(CreateFolder(dir.wpath() + u"\\outside"));
    ASSERT_EQ(ReplaceFileContents(dir.wpath() + u"\\outside\\keep.txt", "keep"), FileErrorCause::None);
    ASSERT_TRUE(CreateFolder(dir.wpath() + u"\\work"));
    std::wstring link = ToWin32Path(dir.wpath() + u"\\work\\link"), target = ToWin32Path(dir.wpath() + u"\\outside");
    // Creating a symbolic link can need a privilege or Developer Mode, so a refusal skips the test
    // instead of failing it.
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY))
        GTEST_SKIP() << "no links here";
    EXPECT_TRUE(RemoveFolderTree(dir.wpath() + u"\\work"));
    // Had the removal followed the link, this file outside the removed tree would be gone.
    EXPECT_EQ(ReadFileBytes(dir.wpath() + u"\\outside\\keep.txt").value_or(""), "keep");
}

TEST(Win32WorkRoot, IsAFolderOfTheProgramsOwnBelowLocalAppData) {
    std::u16string root = GetWorkRoot();
    ASSERT_FALSE(root.empty());
    const char* local = std::getenv("LOCALAPPDATA");
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(EqualsIgnoringAsciiCase(root, U16(local) + u"\\Plainleaf\\work")) << U8(root);
    EXPECT_TRUE(PathFileExists(root));
}

TEST(Win32Output, ARefusedTargetIsReportedAndKept) {
    TempFolder dir;
    std::u16string readOnly = dir.wpath() + u"\\read-only.txt";
    ASSERT_EQ(ReplaceFileContents(readOnly, "old"), FileErrorCause::None);
    ASSERT_TRUE(SetFileAttributesW(ToWin32Path(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ReplaceFileContents(readOnly, "new"), FileErrorCause::AccessDenied);
    EXPECT_EQ(ReadFileBytes(readOnly).value_or(""), "old");
    // DeleteFileW refuses read-only files, so the attribute is cleared before the folder goes
    // away.
    SetFileAttributesW(ToWin32Path(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);

    std::u16string held = dir.wpath() + u"\\held.txt";
    ASSERT_EQ(ReplaceFileContents(held, "old"), FileErrorCause::None);
    // A share mode of 0 makes every other open of the file fail until this handle is closed, so
    // the contents can be read back only after CloseHandle.
    HANDLE other = CreateFileW(ToWin32Path(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReplaceFileContents(held, "new"), FileErrorCause::SharingViolation);
    CloseHandle(other);
    EXPECT_EQ(ReadFileBytes(held).value_or(""), "old");
    // The same call now succeeds, which shows that the open handle alone caused the refusal.
    EXPECT_EQ(ReplaceFileContents(held, "new"), FileErrorCause::None);
    EXPECT_EQ(ReadFileBytes(held).value_or(""), "new");
}

// Run by CTest under a zh_CN locale, where Wine's ANSI code page is 936.
TEST(Win32AnsiCodePage936, DecodesGbkBytesAsChinese) {
    // DecodeAnsi depends on the system's code page, so the test stops here under any other. In 936
    // each character below takes two bytes: D6 D0 is 中 and CE C4 is 文.
    ASSERT_EQ(AnsiCodePage(), 936);
    EXPECT_EQ(DecodeAnsi("\xD6\xD0\xCE\xC4"), u"中文");
    EXPECT_EQ(DecodeNamedEncoding("\xD6\xD0\xCE\xC4", "GB2312").value_or(u""), u"中文");
}

}  // namespace
