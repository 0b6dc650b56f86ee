/*
 * Builds small EPUB archives and ready-made folder trees, runs book preparation on them and checks
 * the files on disk and the paths the book record ends up with. Most tests write Novel.epub into a
 * temporary folder, construct an EpubBook on it, call PrepareBook and then read the work folder
 * back. That folder lives only as long as the record, so checks on unpacked files come before the
 * record goes out of scope and checks on cleanup after it. The location tests skip the archive,
 * fill a work folder by hand and call LocatePackageFiles directly.
 */
#include "book/LocatePackage.h"
#include "book/PrepareBook.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "book/EpubBook.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// A scratch work root (the per-user cache folder points into a temporary folder).
class PrepareBookTest : public ::testing::Test {
protected:
    ScratchWorkRoot temp;
    // Yields a path with forward slashes for the standard file functions, whereas the paths in a
    // book record are compared with backslashes. With no argument it names the work folder of
    // Novel.epub itself.
    std::string Work(std::string_view rel = "") const { return temp.WorkRoot("Novel/" + std::string(rel)); }
    std::u16string Source() const { return U16(temp / "Novel.epub"); }
};

const std::string kContainer = ContainerXml();

// Without the folder members, unpacking has to create META-INF and OEBPS/Text from the file names
// alone; callers pass false unless they test exactly that difference.
std::vector<ZipMember> TreeMembers(bool withFolderMembers) {
    std::vector<ZipMember> m;
    m.push_back({"mimetype", "application/epub+zip", 0});
    if (withFolderMembers) {
        m.push_back({"META-INF/", "", 0, 0x41ED0010});
        m.push_back({"OEBPS/", "", 0, 0x41ED0010});
        m.push_back({"OEBPS/Text/", "", 0, 0x41ED0010});
    }
    m.push_back({"META-INF/container.xml", kContainer});
    m.push_back({"OEBPS/content.opf", "<package/>"});
    m.push_back({"OEBPS/toc.ncx", "<ncx/>"});
    m.push_back({"OEBPS/Text/ch1.xhtml", "chapter one"});
    // Backslashes in a member name must count as separators: the tests expect this file at
    // OEBPS/Text/ch2.xhtml, next to ch1.
    m.push_back({"OEBPS\\Text\\ch2.xhtml", "chapter two"});
    return m;
}

// A small archive on the calling thread alone; a larger one on a thread per share of it begun, as
// far as allowed.
TEST(ExtractionThreadsFor, TakesAThreadPerShareOfTheArchive) {
    // The expected count is the size divided by the share, rounded up, then held between 1 and the
    // allowed number. Two shares plus one byte have begun a third share, so 3 threads; 100 shares
    // with 8 allowed give 8. An empty archive or an allowance of 0 still gives 1, the calling
    // thread.
    constexpr std::uint64_t share = kArchiveBytesPerExtractionThread;
    const struct {
        unsigned allowed;
        std::uint64_t bytes;
        unsigned threads;
    } cases[] = {{8, 0, 1},           {8, share, 1},       {8, share + 1, 2},  {8, 2 * share, 2}, {8, 2 * share + 1, 3},
                 {8, 100 * share, 8}, {2, 100 * share, 2}, {0, 100 * share, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ExtractionThreadsFor(c.allowed, c.bytes), c.threads) << c.allowed << " allowed, " << c.bytes;
}

TEST_F(PrepareBookTest, UnpacksTheTreeAndLocatesThePackage) {
    for (bool withFolderMembers : {false, true}) {
        WriteZip(temp / "Novel.epub", TreeMembers(withFolderMembers));
        // Taken before preparation because the current folder belongs to the whole process, and
        // PrepareBook must leave it as it was.
        fs::path before = fs::current_path();
        {
            // The inner scope ends the record's life before the check that the folder is gone. It
            // also frees the name Novel for the second pass, which expects the same path again.
            EpubBook book(Source());
            ASSERT_TRUE(PrepareBook(book));
            EXPECT_EQ(fs::current_path(), before);
            std::u16string work = U16(temp.WorkRoot()) + u"\\Novel";
            EXPECT_EQ(book.workFolder, work);
            EXPECT_EQ(book.packagePath, work + u"\\OEBPS\\content.opf");
            EXPECT_EQ(book.contentFolder, work + u"\\OEBPS");
            EXPECT_EQ(book.navPath, work + u"\\OEBPS\\toc.ncx");
            EXPECT_EQ(ReadBytes(Work("OEBPS/Text/ch1.xhtml")), "chapter one");
            EXPECT_EQ(ReadBytes(Work("OEBPS/Text/ch2.xhtml")), "chapter two");
            EXPECT_EQ(ReadBytes(Work("mimetype")), "application/epub+zip");
        }
        EXPECT_FALSE(Exists(Work())) << "the record's destruction removes the work folder";
    }
}

TEST_F(PrepareBookTest, SkipsMembersThatWouldLandOutsideTheWorkFolder) {
    auto members = TreeMembers(false);
    // Covers climbing with either slash, an absolute path, a drive prefix without a slash, and
    // climbing after a descent: OEBPS/../../evil5.txt goes down one level and up two, ending one
    // above the work folder. OEBPS/.. resolves to the work folder itself, which is no file name.
    for (const char* name : {"../evil1.txt", "..\\evil2.txt", "/tmp/plainleaf-evil3.txt", "C:evil4.txt",
                             "OEBPS/../../evil5.txt", "OEBPS/.."})
        members.push_back({name, "evil"});
    WriteZip(temp / "Novel.epub", members);
    EpubBook book(Source());
    // A bad member is dropped by itself; the book still has to open with its good members in
    // place.
    ASSERT_TRUE(PrepareBook(book));
    // Looks beside the archive, in the work root one level above the work folder, and inside the
    // work folder. The last place shows that a bad name is not trimmed and unpacked after all.
    for (const char* name : {"evil1.txt", "evil2.txt", "evil4.txt", "evil5.txt"}) {
        EXPECT_FALSE(Exists(temp / name));
        EXPECT_FALSE(Exists(temp.WorkRoot(name)));
        EXPECT_FALSE(Exists(Work(name)));
    }
    EXPECT_FALSE(Exists("/tmp/plainleaf-evil3.txt"));
    EXPECT_EQ(ReadBytes(Work("OEBPS/Text/ch1.xhtml")), "chapter one");
}

// Rewrites the compression method of every member whose name is given, in both headers.
void PatchMethod(std::string& zip, std::string_view name, std::uint16_t method) {
    // A ZIP archive repeats the method and name for a member in its local header and in its
    // central directory entry, at different offsets: 8 and 30 in the first, 10 and 46 in the
    // second. Both copies are changed so that they agree.
    for (auto [signature, methodAt, nameAt] :
         {std::tuple{std::string_view("PK\3\4"), 8, 30}, std::tuple{std::string_view("PK\1\2"), 10, 46}}) {
        for (std::size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 1)) {
            // Compares only as many bytes as the given name has, so a longer member name that
            // begins with it would be patched too. Pass a name that is no prefix of another.
            if (zip.compare(at + nameAt, name.size(), name) != 0) continue;
            // ZIP fields are little-endian, so the low byte goes first: method 12 becomes the
            // bytes 12 and 0.
            zip[at + methodAt] = static_cast<char>(method & 0xFF);
            zip[at + methodAt + 1] = static_cast<char>(method >> 8);
        }
    }
}

TEST_F(PrepareBookTest, WritesStoredAndDeflatedMembersAndSkipsOtherMethods) {
    std::string big(100000, 'z');
    auto members = TreeMembers(false);
    members.push_back({"OEBPS/stored.bin", big, 0});
    members.push_back({"OEBPS/deflated.bin", big, 8});
    // Written as stored and given another method number afterwards, since the patch changes the
    // headers alone and leaves the data as it is.
    members.push_back({"OEBPS/bzip2.bin", "payload", 0});
    // Placed behind the skipped member to show that unpacking carries on past it.
    members.push_back({"OEBPS/after.bin", "after", 8});
    WriteZip(temp / "Novel.epub", members);
    std::string zip = ReadBytes(temp / "Novel.epub");
    PatchMethod(zip, "OEBPS/bzip2.bin", 12);
    WriteBytes(temp / "Novel.epub", zip);

    EpubBook book(Source());
    ASSERT_TRUE(PrepareBook(book));
    EXPECT_EQ(ReadBytes(Work("OEBPS/stored.bin")), big);
    EXPECT_EQ(ReadBytes(Work("OEBPS/deflated.bin")), big);
    EXPECT_FALSE(Exists(Work("OEBPS/bzip2.bin")));
    EXPECT_EQ(ReadBytes(Work("OEBPS/after.bin")), "after");
}

TEST_F(PrepareBookTest, ClearsALeftoverFolderOfTheSameName) {
    fs::create_directories(Work("OEBPS"));
    // This name is not in the archive, so only clearing the folder can remove it; merely
    // overwriting files would leave it behind. The old content.opf covers the name that is in
    // both.
    WriteBytes(Work("stale.txt"), "old");
    WriteBytes(Work("OEBPS/content.opf"), "old package");
    WriteZip(temp / "Novel.epub", TreeMembers(false));
    EpubBook book(Source());
    ASSERT_TRUE(PrepareBook(book));
    EXPECT_FALSE(Exists(Work("stale.txt")));
    EXPECT_EQ(ReadBytes(Work("OEBPS/content.opf")), "<package/>");
}

TEST_F(PrepareBookTest, RefusesWhatIsNotAnArchive) {
    // The first bytes decide between the last three problems: text without a ZIP signature is no
    // archive, while a file that starts with a ZIP signature but lacks the rest counts as cut
    // short.
    const std::pair<std::string_view, BookProblem> cases[] = {
        {"", BookProblem::EmptyFile},
        {"not a zip at all", BookProblem::NotAnArchive},
        {"PK\5\6 truncated", BookProblem::ArchiveCutShort},
        {"PK\3\4 a local header, then the file ends", BookProblem::ArchiveCutShort},
    };
    for (const auto& [bytes, problem] : cases) {
        WriteBytes(temp / "Novel.epub", bytes);
        fs::path before = fs::current_path();
        EpubBook book(Source());
        EXPECT_FALSE(PrepareBook(book));
        EXPECT_EQ(book.problem, problem) << bytes;
        EXPECT_EQ(fs::current_path(), before);
        EXPECT_TRUE(book.workFolder.empty());
        EXPECT_FALSE(fs::exists(Work())) << "a book that fails leaves no folder behind";
        // This overload of is_empty throws if the folder does not exist, so the work root itself
        // has to be there.
        EXPECT_TRUE(fs::is_empty(temp.WorkRoot())) << "nor a lock file";
    }
    EpubBook missing(U16(temp / "Missing.epub"));
    EXPECT_FALSE(PrepareBook(missing));
    EXPECT_EQ(missing.problem, BookProblem::MissingFile);
}

TEST_F(PrepareBookTest, FindsARelativeSourceFromTheCurrentFolder) {
    WriteZip(temp / "Novel.epub", TreeMembers(false));
    // Declared before the book, so it is destroyed after it: the relative name keeps its meaning
    // for the record's whole life.
    ScopedCurrentFolder inTemp(temp.path());
    EpubBook book(u"Novel.epub");
    EXPECT_TRUE(PrepareBook(book));
}

TEST_F(PrepareBookTest, KeepsTheMembersPermissions) {
    auto members = TreeMembers(false);
    members.push_back({"OEBPS/windows.txt", "w", 8, 0x00000020});  // made on Windows: read-only
    members.push_back({"OEBPS/unix.txt", "u", 8, 0x81A40000});     // mode 0644
    WriteZip(temp / "Novel.epub", members);
    EpubBook book(Source());
    ASSERT_TRUE(PrepareBook(book));
    auto writable = [](const std::string& path) {
        return (fs::status(path).permissions() & fs::perms::owner_write) != fs::perms::none;
    };
    EXPECT_FALSE(writable(Work("OEBPS/windows.txt")));
    EXPECT_TRUE(writable(Work("OEBPS/unix.txt")));
}

TEST_F(PrepareBookTest, DecodesUtf8NamesAsUtf8AndOthersInTheAnsiCodePage) {
#ifdef _WIN32
    GTEST_SKIP() << "the ANSI code page is chosen with LC_ALL; Windows has the system's (GetACP), which "
                    "Win32AnsiCodePage936 covers";
#endif
    ScopedEnv lang("LC_ALL", "zh_CN.GBK");
    auto members = TreeMembers(false);
    members.push_back({"OEBPS/第一章.xhtml", "flagged", 8, 0x81A40000, true});
    // Together with the next member this shows that a missing flag does not mean the bytes are
    // blindly read as GBK: this name is expected to come out as written here, the next one to be
    // converted from GBK.
    members.push_back({"OEBPS/第二章.xhtml", "unflagged", 8, 0x81A40000, false});
    // A hex escape runs on for as long as hex digits follow; the dot after the last one ends it.
    members.push_back({"OEBPS/\xB5\xDA\xC8\xFD\xD5\xC2.xhtml", "gbk", 8, 0x81A40000, false});  // 第三章 in GBK
    WriteZip(temp / "Novel.epub", members);
    EpubBook book(Source());
    ASSERT_TRUE(PrepareBook(book));
    EXPECT_EQ(ReadBytes(Work("OEBPS/第一章.xhtml")), "flagged");
    EXPECT_EQ(ReadBytes(Work("OEBPS/第二章.xhtml")), "unflagged");
    EXPECT_EQ(ReadBytes(Work("OEBPS/第三章.xhtml")), "gbk");
}

TEST_F(PrepareBookTest, GivesABookWithoutBaseNameAFolderOfItsOwn) {
    WriteZip(temp / ".epub", TreeMembers(false));
    // Stands in the work root itself. If an empty base name made the work folder equal to the
    // root, clearing or removing that folder would take this file along.
    WriteBytes(temp.WorkRoot("keep.txt"), "keep");
    {
        EpubBook book(U16(temp / ".epub"));
        ASSERT_TRUE(book.baseName.empty());
        ASSERT_TRUE(PrepareBook(book));
        EXPECT_NE(book.workFolder, U16(temp.WorkRoot()));
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the folder lies below the work root.
        EXPECT_EQ(book.workFolder.rfind(U16(temp.WorkRoot()) + u"\\", 0), 0u);
    }
    EXPECT_EQ(ReadBytes(temp.WorkRoot("keep.txt")), "keep");
}

TEST_F(PrepareBookTest, FailsWithoutAWorkRoot) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows always has the LocalAppData known folder to fall back on";
#endif
    WriteZip(temp / "Novel.epub", TreeMembers(false));
    ScopedEnv noHome("HOME", nullptr);
    // The cast gives both list elements the same type; a bare nullptr beside a string literal
    // would leave the loop's list without a deducible type. The relative value must be refused,
    // not created under the current folder.
    for (const char* cacheHome : {static_cast<const char*>(nullptr), "relative/cache"}) {
        ScopedEnv noCache("XDG_CACHE_HOME", cacheHome);
        EpubBook book(Source());
        EXPECT_FALSE(PrepareBook(book));
        EXPECT_FALSE(Exists("relative"));
    }
}

TEST_F(PrepareBookTest, NeverTakesAWorkFolderInUseByAnother) {
    fs::create_directories(Work("OEBPS"));
    WriteBytes(Work("OEBPS/content.opf"), "someone else's");
    // The lock is what sets this apart from the leftover folder that gets cleared: the same
    // folder, while held, must be passed over for Novel-2. It stays held until the test ends.
    auto held = FolderLock::TryLock(U16(temp.WorkRoot()) + u"\\Novel");
    ASSERT_TRUE(held);
    WriteZip(temp / "Novel.epub", TreeMembers(false));
    {
        EpubBook book(Source());
        ASSERT_TRUE(PrepareBook(book));
        EXPECT_EQ(book.workFolder, U16(temp.WorkRoot()) + u"\\Novel-2");
    }
    // Read after the book is destroyed, so it covers both the preparation and the cleanup.
    EXPECT_EQ(ReadBytes(Work("OEBPS/content.opf")), "someone else's");
}

// Location on a hand-made work folder: files (relative path, content) -> expected package and
// navigation paths relative to the work folder, "" for none.
struct LocationCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    // Starts with a backslash, as it is appended directly to the work folder; an empty string
    // means that nothing should be found.
    const char16_t* package;
    const char16_t* nav;
};

// Adds no rootfiles element, so that a case can leave it out and check that a bare rootfile is
// ignored.
std::string Container(std::string_view inner) {
    return "<?xml version=\"1.0\"?><container>" + std::string(inner) + "</container>";
}

TEST(LocatePackageFiles, FollowsContainerThenFixedPlacesThenSearch) {
    // Only the first rootfile counts: with gone.opf missing, the second entry is not tried and
    // OPS/content.opf from the fixed places wins. A prefixed element is followed only if its
    // prefix is bound to the container namespace; bound to x it is ignored and the top-level
    // content.opf is taken. In the letter case entry the file on disk is Oebps/Content.opf, yet
    // the path is reported as OEBPS\content.opf, the spelling asked for and not the one on disk.
    const LocationCase cases[] = {
        {"container",
         {{"META-INF/container.xml", kContainer}, {"OEBPS/content.opf", ""}, {"OEBPS/toc.ncx", ""}},
         u"\\OEBPS\\content.opf",
         u"\\OEBPS\\toc.ncx"},
        {"any root name",
         {{"META-INF/container.xml", "<other><rootfiles><rootfile full-path='a/b.opf'/></rootfiles></other>"},
          {"a/b.opf", ""},
          {"a/toc.ncx", ""}},
         u"\\a\\b.opf",
         u"\\a\\toc.ncx"},
        {"first rootfile only",
         {{"META-INF/container.xml",
           Container("<rootfiles><rootfile full-path='gone.opf'/><rootfile full-path='EPUB/second.opf'/></rootfiles>")},
          {"EPUB/second.opf", ""},
          {"OPS/content.opf", ""},
          {"OPS/toc.ncx", ""}},
         u"\\OPS\\content.opf",
         u"\\OPS\\toc.ncx"},
        {"prefixed names",
         {{"META-INF/container.xml",
           "<ocf:container xmlns:ocf='x'><ocf:rootfiles><ocf:rootfile full-path='EPUB/p.opf'/></ocf:rootfiles>"
           "</ocf:container>"},
          {"EPUB/p.opf", ""},
          {"content.opf", ""},
          {"toc.ncx", ""}},
         u"\\content.opf",
         u"\\toc.ncx"},
        {"prefix bound to the container namespace",
         {{"META-INF/container.xml",
           "<ocf:container xmlns:ocf='urn:oasis:names:tc:opendocument:xmlns:container'><ocf:rootfiles>"
           "<ocf:rootfile full-path='EPUB/p.opf'/></ocf:rootfiles></ocf:container>"},
          {"EPUB/p.opf", ""},
          {"content.opf", ""},
          {"toc.ncx", ""}},
         u"\\EPUB\\p.opf",
         u"\\toc.ncx"},
        {"rootfile outside rootfiles",
         {{"META-INF/container.xml", Container("<rootfile full-path='EPUB/p.opf'/>")},
          {"EPUB/p.opf", ""},
          {"OEBPS/content.opf", ""},
          {"OEBPS/toc.ncx", ""}},
         u"\\OEBPS\\content.opf",
         u"\\OEBPS\\toc.ncx"},
        {"top-level content.opf first",
         {{"content.opf", ""}, {"OEBPS/content.opf", ""}, {"toc.ncx", ""}},
         u"\\content.opf",
         u"\\toc.ncx"},
        {"search for .opf",
         {{"META-INF/container.xml", "<broken"}, {"EPUB/package.opf", ""}, {"EPUB/toc.ncx", ""}},
         u"\\EPUB\\package.opf",
         u"\\EPUB\\toc.ncx"},
        {"search for .ncx", {{"OPS/content.opf", ""}, {"OPS/nav.ncx", ""}}, u"\\OPS\\content.opf", u"\\OPS\\nav.ncx"},
        {"nav search starts at the work folder",
         {{"OPS/content.opf", ""}, {"other/toc.ncx", ""}},
         u"\\OPS\\content.opf",
         u"\\other\\toc.ncx"},
        {"letter case of fixed names",
         {{"META-INF/CONTAINER.XML", kContainer}, {"Oebps/Content.opf", ""}, {"Oebps/TOC.NCX", ""}},
         u"\\OEBPS\\content.opf",
         u"\\OEBPS\\toc.ncx"},
        {"no navigation file", {{"OEBPS/content.opf", ""}, {"OEBPS/nav.xhtml", ""}}, u"\\OEBPS\\content.opf", u""},
        {"container climbing out",
         {{"META-INF/container.xml", Container("<rootfiles><rootfile full-path='../outside.opf'/></rootfiles>")}},
         u"",
         u""},
        {"nothing", {{"mimetype", ""}}, u"", u""},
    };
    for (const LocationCase& c : cases) {
        TempFolder temp;
        // A real file just above the work folder, so the case that climbs out comes back empty
        // because the path is refused and not because the file is absent.
        WriteBytes(temp / "outside.opf", "");
        for (const auto& [rel, content] : c.files) {
            fs::create_directories(fs::path(temp / ("work/" + rel)).parent_path());
            WriteBytes(temp / ("work/" + rel), content);
        }
        EpubBook book(u"x.epub");
        // Both start at the work folder, and contentFolder has to stay there when no package is
        // found.
        book.workFolder = book.contentFolder = U16(temp / "work");
        std::u16string work = book.workFolder;
        bool found = LocatePackageFiles(book);
        std::u16string package = *c.package ? work + c.package : u"";
        EXPECT_EQ(found, !package.empty()) << c.what;
        EXPECT_EQ(book.packagePath, package) << c.what;
        EXPECT_EQ(book.navPath, *c.nav ? work + c.nav : u"") << c.what;
        // Cutting at the last separator gives the package's folder; for a top-level content.opf
        // that is the work folder itself. With no package the result is npos and goes unused, as
        // the next line then picks the work folder.
        std::size_t cut = package.rfind(u'\\');
        EXPECT_EQ(book.contentFolder, package.empty() ? work : package.substr(0, cut)) << c.what;
        book.workFolder.clear();  // the temporary folder cleans up after itself
    }
}

TEST(FindFileInTree, MatchesTheWholePathCaseSensitively) {
    TempFolder temp;
    fs::create_directories(temp / "toc.ncx.d/deep/er");
    WriteBytes(temp / "toc.ncx.d/deep/er/anything.txt", "");
    WriteBytes(temp / "Upper.OPF", "");
    std::u16string root = temp.wpath();
    // The text may match anywhere in the path, even in a folder name: here toc.ncx occurs only in
    // toc.ncx.d, and the file found two levels below it has an unrelated name.
    EXPECT_EQ(FindFileInTree(root, u"toc.ncx"), root + u"\\toc.ncx.d\\deep\\er\\anything.txt");
    EXPECT_EQ(FindFileInTree(root, u".opf"), u"");
    EXPECT_EQ(FindFileInTree(root, u".OPF"), root + u"\\Upper.OPF");
    // A folder that does not exist gives an empty result, the same as no match.
    EXPECT_EQ(FindFileInTree(root + u"\\missing", u"a"), u"");
}

TEST(PrepareBook, LocatesThePackageOfEveryCorpusBook) {
    // This test has no fixture, so it sets up its own scratch work root to keep the unpacked books
    // out of the real cache folder.
    ScratchWorkRoot temp;
    int books = 0;
    for (const auto& entry : fs::directory_iterator(PLAINLEAF_CORPUS_DIR)) {
        // The comparison is case-sensitive, so a file ending in .EPUB is neither tested nor
        // counted.
        if (entry.path().extension() != ".epub") continue;
        ++books;
        EpubBook book(U16(entry.path().string()));
        // A failed expectation does not end the test, so one bad book does not hide the results of
        // the others.
        EXPECT_TRUE(PrepareBook(book)) << entry.path();
        EXPECT_TRUE(PathFileExists(book.packagePath)) << entry.path();
    }
    EXPECT_GT(books, 0) << "the corpus folder holds no books";
}

}  // namespace
