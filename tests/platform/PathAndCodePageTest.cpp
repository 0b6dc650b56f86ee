/*
 * Exercises the layer between the program's own paths and texts and what the system holds. Paths
 * arrive as UTF-16 with either separator, become UTF-8 with forward slashes and are matched to the
 * disk by exact name first, then without regard to letter case. A NativePathResolver carries what
 * it has learnt of a folder from one call to the next. The rest maps a locale to a code page and
 * decodes bytes, putting U+FFFD where they do not decode.
 */
#include <gtest/gtest.h>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <filesystem>

#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "support/TestFiles.h"

namespace {

TEST(ToNativePath, TreatsBothSeparatorsAndResolvesDotSteps) {
#ifdef _WIN32
    GTEST_SKIP() << "the native form on Windows has '\\' where the test expects '/'";
#endif
    // Steps are resolved on the text: a folder followed by two dots cancels out, a lone dot and a
    // doubled separator vanish, and three steps up from /w stop at the root, giving /x.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"/w\\OEBPS\\content.opf", "/w/OEBPS/content.opf"},
        {u"/w\\OEBPS/Text\\..\\ch.xhtml", "/w/OEBPS/ch.xhtml"},
        {u"/w\\.\\a\\\\b", "/w/a/b"},
        {u"/w\\..\\..\\..\\x", "/x"},
        {u"/书\\章.xhtml", "/\xE4\xB9\xA6/\xE7\xAB\xA0.xhtml"},
    };
    for (const auto& [core, native] : cases) EXPECT_EQ(ToNativePath(core), native) << U8(core);
    // FF occurs in no valid UTF-8, so the conversion yields nothing instead of a damaged path.
    EXPECT_FALSE(FromNativePath("/bad\xFFname"));
    EXPECT_EQ(FromNativePath("/书"), u"/书");
}

#if defined(__linux__) && defined(FS_TOPDIR_FL)
// One request on a folder's flags (FS_IOC_GETFLAGS, FS_IOC_SETFLAGS); false when the folder or
// its file system refuses it.
bool FolderFlagsRequest(const std::string& folder, unsigned long request, int& flags) {
    // Closes the descriptor on return, after the ioctl in the return statement has run. A failed
    // open leaves a negative fd, which is neither used nor closed.
    struct Folder {
        int fd;
        ~Folder() {
            if (fd >= 0) close(fd);
        }
    } opened{open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    return opened.fd >= 0 && ioctl(opened.fd, request, &flags) == 0;
}

// On a file system that spreads top folders (ext4) the work root is one, so that each book's work
// folder is placed away from the inodes the book before freed.
TEST(GetWorkRoot, MarksItselfAsTopOfHierarchiesWhereTheFileSystemCan) {
    ScratchWorkRoot temp;
    // A probe folder in the same root finds out first whether the file system keeps the flag; if
    // not, the test is skipped, as the work root could not carry it either.
    const std::string probe = temp.root() + "/probe";
    std::filesystem::create_directory(probe);
    int flags = 0;
    if (!FolderFlagsRequest(probe, FS_IOC_GETFLAGS, flags)) GTEST_SKIP() << "this file system keeps no folder flags";
    flags |= FS_TOPDIR_FL;
    if (!FolderFlagsRequest(probe, FS_IOC_SETFLAGS, flags)) GTEST_SKIP() << "this file system does not take the flag";
    // GetWorkRoot has to run before the folder's flags are read. That read overwrites flags, so
    // the last check does not see the bit left over from the probe.
    ASSERT_FALSE(GetWorkRoot().empty());
    ASSERT_TRUE(FolderFlagsRequest(temp.WorkRoot(), FS_IOC_GETFLAGS, flags));
    EXPECT_TRUE(flags & FS_TOPDIR_FL);
}
#endif

// None of these folders is made: the answer comes from the text once its steps are resolved. The
// third path ends as /w/other, outside; /w/bookish shares the letters of /w/book but not the whole
// step; the folder itself counts as inside.
TEST(IsPathInsideFolder, DecidesOnTheResolvedText) {
    EXPECT_TRUE(IsPathInsideFolder(u"/w/book\\OEBPS\\a.xhtml", u"/w/book"));
    EXPECT_TRUE(IsPathInsideFolder(u"/w/book", u"/w/book"));
    EXPECT_FALSE(IsPathInsideFolder(u"/w/book\\OEBPS\\..\\..\\other", u"/w/book"));
    EXPECT_FALSE(IsPathInsideFolder(u"/w/bookish\\a", u"/w/book"));
    EXPECT_FALSE(IsPathInsideFolder(u"/etc/passwd", u"/w/book"));
}

TEST(PathFileExists, IgnoresLetterCaseOnlyWhenTheExactPathMisses) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows' file system resolves letter case itself; this is the resolution Linux needs";
#endif
    TempFolder temp;
    std::filesystem::create_directories(temp / "OEBPS");
    WriteBytes(temp / "OEBPS/content.opf", "exact");
    WriteBytes(temp / "OEBPS/Content.opf", "other case");
    std::u16string root = temp.wpath();
    // Neither twin has this spelling, so either may be taken; the test asks just for a hit. The
    // two reads below name their twin exactly and must get its own bytes.
    EXPECT_TRUE(PathFileExists(root + u"\\oebps\\CONTENT.OPF"));
    EXPECT_EQ(ReadFileBytes(root + u"\\OEBPS\\content.opf"), "exact");
    EXPECT_EQ(ReadFileBytes(root + u"\\OEBPS\\Content.opf"), "other case");
    EXPECT_FALSE(PathFileExists(root + u"\\OEBPS\\missing.opf"));
}

// A resolver reads a folder once and then trusts what it noted: names it made itself are found in
// any case, and a file that appeared behind its back is still judged by what is on disk.
TEST(NativePathResolver, KnowsWhatItMadeAndStillChecksWhatItDidNot) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows' file system resolves letter case itself";
#endif
    TempFolder temp;
    std::filesystem::create_directories(temp / "Old");
    WriteBytes(temp / "Old/a.txt", "lower");
    WriteBytes(temp / "Old/A.txt", "upper");
    const std::string root = temp.path();
    const std::u16string wroot = temp.wpath();
    NativePathResolver names;
    EXPECT_EQ(names.Resolve(root + "/old/a.txt"), root + "/Old/a.txt") << "the exact name before a twin";
    EXPECT_EQ(names.Resolve(root + "/OLD/A.txt"), root + "/Old/A.txt");
    EXPECT_TRUE(names.KnownMissing(root + "/Old/b.txt"));
    EXPECT_FALSE(names.KnownMissing(root + "/Old/a.txt"));

    ASSERT_TRUE(CreateFolder(wroot + u"/New", names));
    // Asks for new while the resolver holds New: Deep must land in the existing folder, with no
    // second one beside it.
    ASSERT_TRUE(CreateFolder(wroot + u"/new/Deep", names));
    ExtractedFile made;
    ASSERT_TRUE(made.Create(wroot + u"/NEW/deep/Ch.xhtml", names));
    made.Close();
    EXPECT_TRUE(std::filesystem::is_regular_file(temp / "New/Deep/Ch.xhtml"));
    EXPECT_EQ(names.Resolve(root + "/new/DEEP/ch.XHTML"), root + "/New/Deep/Ch.xhtml");
    EXPECT_EQ(names.Resolve(root + "/new/deep/gone/x"), root + "/New/Deep/gone/x") << "below a missing step";

    // Written by someone else after the folder was read: a read-only file is still refused, and
    // a writable one replaced rather than doubled.
    WriteBytes(temp / "New/late.txt", "theirs");
    std::filesystem::permissions(temp / "New/late.txt", std::filesystem::perms::owner_read);
    ExtractedFile late;
    EXPECT_FALSE(late.Create(wroot + u"/New/late.txt", names));
    EXPECT_EQ(ReadBytes(temp / "New/late.txt"), "theirs");
    WriteBytes(temp / "New/other.txt", "theirs");
    ExtractedFile other;
    ASSERT_TRUE(other.Create(wroot + u"/New/other.txt", names));
    ASSERT_TRUE(other.Write("ours", 4));
    other.Close();
    EXPECT_EQ(ReadBytes(temp / "New/other.txt"), "ours");
}

TEST(AnsiCodePage, FollowsTheLocaleAsWindowsWould) {
    // The part after the dot or @ does not count: zh_CN.UTF-8 still gives 936. For Chinese the
    // region decides, TW and HK giving 950; C, POSIX and an empty name fall to 936.
    const std::pair<const char*, int> cases[] = {
        {"zh_CN.UTF-8", 936}, {"zh_SG", 936},  {"C", 936},           {"POSIX", 936},       {"", 936},
        {"zh_TW.Big5", 950},  {"zh_HK", 950},  {"ja_JP", 932},       {"ko_KR.UTF-8", 949}, {"pl_PL", 1250},
        {"ru_RU", 1251},      {"en_US", 1252}, {"de_DE@euro", 1252}, {"el_GR", 1253},      {"tr_TR", 1254},
        {"he_IL", 1255},      {"ar_EG", 1256}, {"lt_LT", 1257},      {"vi_VN", 1258},      {"th_TH", 874},
    };
    for (const auto& [locale, codePage] : cases) EXPECT_EQ(AnsiCodePageForLocale(locale), codePage) << locale;
}

TEST(DecodeCodePage, ReplacesWhatDoesNotDecodeAndGoesOn) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows' code-page tables are not iconv's: Wine's 936 has no four-byte GB18030, and 1258 maps the "
                    "byte 81 to U+0081";
#endif
    EXPECT_EQ(DecodeCodePage("\xD6\xD0\xCE\xC4", 936), u"中文");
    EXPECT_EQ(DecodeCodePage("\x81\x30\x81\x30", 936), u"\u0080") << "four-byte GB18030";
    // The literal is split because b is a hex digit and would join the escape. FF starts no
    // character here, so one U+FFFD takes its place and decoding goes on with b.
    EXPECT_EQ(DecodeCodePage("a\xFF"
                             "b",
                             936),
              u"a\uFFFDb");
    EXPECT_EQ(DecodeCodePage("\xA4\xA4", 950), u"中");
    EXPECT_EQ(DecodeCodePage("\x93\xfa\x96\x7b", 932), u"日本");
    EXPECT_EQ(DecodeCodePage("caf\xE9", 1252), u"café");
    EXPECT_EQ(DecodeNamedEncoding("\xD6\xD0", "gb2312"), u"中");
    EXPECT_FALSE(DecodeNamedEncoding("x", "no-such-encoding"));
}

// Some converters hold the last character back in case a combining mark follows; it must still
// come out at the end of the text, and before a byte that does not decode.
TEST(DecodeCodePage, KeepsTheLastCharacterInEveryCodePage) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows' code-page tables are not iconv's: Wine's 936 has no four-byte GB18030, and 1258 maps the "
                    "byte 81 to U+0081";
#endif
    struct Case {
        int codePage;
        const char* letter;
        const char16_t* decoded;
    };
    const Case cases[] = {
        {936, "\xD6\xD0", u"中"},  {950, "\xA4\xA4", u"中"},  {932, "\x93\xFA", u"日"},  {949, "\xC7\xD1", u"한"},
        {874, "\xA1", u"\u0E01"},  {1250, "\x9A", u"\u0161"}, {1251, "\xC4", u"\u0414"}, {1252, "\xE9", u"\u00E9"},
        {1253, "\xC1", u"\u0391"}, {1254, "\xFE", u"\u015F"}, {1255, "\xF9", u"\u05E9"}, {1256, "\xC7", u"\u0627"},
        {1257, "\xE0", u"\u0105"}, {1258, "\xFD", u"\u01B0"},
    };
    for (const Case& c : cases) {
        // The letter is decoded as the last character and again with .xhtml after it, so one that
        // is held back and lost, or put out too late, shows in one of the two.
        std::string bytes = std::string("Th") + c.letter;
        EXPECT_EQ(DecodeCodePage(bytes, c.codePage), u"Th" + std::u16string(c.decoded)) << c.codePage;
        EXPECT_EQ(DecodeCodePage(bytes + ".xhtml", c.codePage), u"Th" + std::u16string(c.decoded) + u".xhtml")
            << c.codePage;
    }
    EXPECT_EQ(DecodeNamedEncoding("Th\xFD", "windows-1258"), u"Th\u01B0");
    // In 1258 a vowel may wait for a tone mark. The byte 81 does not decode, and the waiting a
    // must still come out ahead of the U+FFFD.
    EXPECT_EQ(DecodeCodePage("a\x81"
                             "b",
                             1258),
              u"a\uFFFDb")
        << "the letter before a byte that does not decode";
    EXPECT_EQ(DecodeCodePage("\xE0\xFF", 1255), u"\u05D0\uFFFD");
}

}  // namespace
