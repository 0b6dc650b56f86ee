// plainleaf-cli on whole libraries and on the paths people type: folders walked, books side by
// side in processes of their own, --update, names made distinct within a run, standard output,
// and paths with "..", dots and links.

#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "CommandLineFixture.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

namespace fs = std::filesystem;

namespace {

using BatchTest = CommandLineFixture;

TEST_F(BatchTest, ALibraryFolderIsMirroredBelowTheOutputFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "Wine cannot make symbolic links (CreateSymbolicLinkW is not implemented); tests/windows makes one "
                    "where it can";
#endif
    // The three suffixes differ in letter case, and all must be found. Each book holds a word of
    // its own, so the checks can tell which book a text came from.
    Book("lib/One.epub", "one");
    Book("lib/shelf/Two.EPUB", "two");
    Book("lib/shelf/deep/Three.ePub", "three");
    WriteBytes(temp / "lib/shelf/notes.txt", "not a book");
    Book("outside/Secret.epub", "secret");
    fs::create_directory_symlink(temp / "outside", temp / "lib/link-out");
    // A walk that followed this link would come back to lib again and again.
    fs::create_directory_symlink(temp / "lib", temp / "lib/shelf/loop");  // back up the tree
    // A second way to a book that the walk finds anyway; converting it too would add same-book.txt
    // to the output.
    fs::create_symlink(temp / "lib/One.epub", temp / "lib/shelf/same-book.epub");
    EXPECT_EQ(Run({"--speed", "-o", temp / "out", temp / "lib"}), kExitSuccess) << err.str();
    EXPECT_TRUE(Holds(temp / "out/One.txt", "one"));
    EXPECT_TRUE(Holds(temp / "out/shelf/Two.txt", "two"));
    EXPECT_TRUE(Holds(temp / "out/shelf/deep/Three.txt", "three"));
    std::vector<std::string> written;
    for (const auto& entry : fs::recursive_directory_iterator(temp / "out"))
        if (entry.is_regular_file()) written.push_back(fs::relative(entry.path(), temp / "out").string());
    // The order of a folder walk is unspecified, so the names are sorted before they are compared
    // with a fixed list.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"One.txt", "shelf/Two.txt", "shelf/deep/Three.txt"}))
        << "no book behind a link out of the folder, and each book once however many links lead to it";
    // The summary counts three converted and none failed, so the links do not show up as extra
    // books or as failures.
    EXPECT_NE(out.str().find("已转换 3 本，失败 0 本"), std::string::npos) << out.str();

    // Without -o each text goes beside its book.
    EXPECT_EQ(Run({"--speed", "-q", temp / "lib/shelf"}), kExitSuccess) << err.str();
    EXPECT_TRUE(Holds(temp / "lib/shelf/deep/Three.txt", "three"));
}

TEST_F(BatchTest, BooksSideBySideInTheirOwnProcesses) {
#ifdef _WIN32
    GTEST_SKIP() << "the messages name paths joined with '\\' where the test spells them with '/'";
#endif
    for (int i = 0; i < 5; ++i) Book("lib/Book" + std::to_string(i) + ".epub", "text" + std::to_string(i));
    // One bad book among five good ones: the run as a whole ends with kExitFailure, yet the other
    // five must still be written.
    WriteBytes(temp / "lib/Broken.epub", "not a zip");
    EXPECT_EQ(Run({"--speed", "-j", "2", "-o", temp / "out", temp / "lib"}, PLAINLEAF_CLI), kExitFailure);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Holds(temp / ("out/Book" + std::to_string(i) + ".txt"), "text" + std::to_string(i))) << i;
    EXPECT_FALSE(Exists(temp / "out/Broken.txt"));
    // The one failure as one whole line, told by the book as it was found.
    EXPECT_EQ(err.str(), temp / "lib/Broken.epub" +
                             ": 格式转换失败 或 空的Epub文档！ 这个文件不是 ZIP 归档（EPUB 书是 ZIP 归档）\n");
    EXPECT_NE(out.str().find("已转换 5 本，失败 1 本"), std::string::npos) << out.str();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(temp.WorkRoot())) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{}) << "every process removed its work folder, the failed one's too";

    // Side by side or one after the other, the same bytes.
    EXPECT_EQ(Run({"--speed", "-j", "1", "-o", temp / "one-by-one", temp / "lib"}, PLAINLEAF_CLI), kExitFailure);
    for (int i = 0; i < 5; ++i) {
        // The first run used two jobs and this one a single job; comparing the raw bytes also
        // catches differences that a search for one word would miss.
        const std::string name = "/Book" + std::to_string(i) + ".txt";
        EXPECT_EQ(ReadBytes(temp / "one-by-one" + name), ReadBytes(temp / "out" + name));
    }
}

TEST_F(BatchTest, UpdateSkipsBooksWhoseTextIsNewer) {
    Book("lib/Old.epub", "old");
    Book("lib/New.epub", "new");
    // The first run writes both texts after their books, which leaves each text newer than its
    // book.
    ASSERT_EQ(Run({"-q", "-o", temp / "out", temp / "lib"}), kExitSuccess);
    // No conversion of Old.epub would give this content, so finding it afterwards proves that the
    // book was skipped.
    WriteBytes(temp / "out/Old.txt", "kept");
    // The book changed after its text was written: converted again.
    fs::last_write_time(temp / "lib/New.epub", fs::last_write_time(temp / "out/New.txt") + std::chrono::seconds(5));
    // New.epub now carries a time five seconds after its text's. The gap is counted from the
    // text's own time, so the test neither waits nor depends on how finely the file system keeps
    // times.
    EXPECT_EQ(Run({"--update", "-o", temp / "out", temp / "lib"}), kExitSuccess);
    EXPECT_EQ(ReadBytes(temp / "out/Old.txt"), "kept");
    EXPECT_TRUE(Holds(temp / "out/New.txt", "new"));
    // New.txt held its word after the first run already; the count of one converted and one
    // skipped is what shows that it was written again.
    EXPECT_NE(out.str().find("已转换 1 本，失败 0 本，跳过 1 本"), std::string::npos) << out.str();
}

TEST_F(BatchTest, SameNamesInOneRunGetNumberedAndSaySo) {
#ifdef _WIN32
    GTEST_SKIP() << "the messages name paths joined with '\\' where the test spells them with '/'";
#endif
    Book("a/Novel.epub", "first");
    Book("b/Novel.epub", "second");
    Book("c/novel.EPUB", "third");  // the same file only where letter case is forgiven
    fs::create_directory(temp / "out");
    // Names are kept distinct within one run, not against files already there: this leftover does
    // not push the second book to (3) but is overwritten by it.
    WriteBytes(temp / "out/Novel (2).txt", "from an earlier run");
    // The second round finds the output of the first in the folder and must still arrive at the
    // same names.
    for (const std::string& child : {std::string(), std::string(PLAINLEAF_CLI)}) {
        EXPECT_EQ(Run({"-o", temp / "out", temp / "a/Novel.epub", temp / "b/Novel.epub", temp / "c/novel.EPUB"}, child),
                  kExitSuccess)
            << err.str();
        EXPECT_TRUE(Holds(temp / "out/Novel.txt", "first"));
        EXPECT_TRUE(Holds(temp / "out/Novel (2).txt", "second"));
        // A book whose text got another name than its own is announced with both paths, so the
        // user can tell which text belongs to it.
        EXPECT_NE(out.str().find(temp / "b/Novel.epub -> " + temp / "out/Novel (2).txt"), std::string::npos)
            << out.str();
#ifdef _WIN32
        // novel.txt would be the same file as Novel.txt here, so the third book gets the next
        // number and keeps its own lower-case spelling.
        EXPECT_TRUE(Holds(temp / "out/novel (3).txt", "third"));
        EXPECT_NE(out.str().find(temp / "c/novel.EPUB -> " + temp / "out/novel (3).txt"), std::string::npos)
            << out.str();
#else
        // Where letter case tells files apart, novel.txt is free. The name is unchanged, so the
        // line below expects no announcement for it.
        EXPECT_TRUE(Holds(temp / "out/novel.txt", "third"));
        EXPECT_EQ(out.str().find(temp / "c/novel.EPUB -> "), std::string::npos) << out.str();
#endif
    }
}

TEST_F(BatchTest, PathsAreMadeAbsoluteBeforeDotsAreResolved) {
#ifdef _WIN32
    GTEST_SKIP() << "Wine cannot make symbolic links (CreateSymbolicLinkW is not implemented); tests/windows makes one "
                    "where it can";
#endif
    Book("Novel.epub", "top");
    // The name begins with two dots but is no step to the parent folder; code that looked just at
    // the first two characters would take it for one.
    Book("..book.epub", "dots");
    Book("sub/.hidden/book.epub", "hidden");
    // The folder x has to exist because one case goes through it and back out, and the system
    // resolves x/.. only through a real folder.
    fs::create_directories(temp / "sub/deeper/x");
    Book("elsewhere/real/Linked.epub", "linked");
    fs::create_directory_symlink(temp / "elsewhere/real", temp / "sub/link");
    // From here on the relative paths in args start at sub/deeper, while the expected paths in
    // written are counted from the temporary folder.
    ScopedCurrentFolder here(temp / "sub/deeper");
    struct Case {
        std::vector<std::string> args;
        std::string written;
        std::string word;
    };
    // The link cases depend on the order of resolving. From sub/deeper, ../link leads to
    // elsewhere/real, whose parent is elsewhere, so ../link/../d.txt is elsewhere/d.txt.
    // Cancelling link against the ".." in the text of the path would give sub/d.txt instead.
    const Case cases[] = {
        {{"../../Novel.epub", "a.txt"}, "sub/deeper/a.txt", "top"},
        {{"./../../Novel.epub", "../b.txt"}, "sub/b.txt", "top"},
        {{"x/../../../Novel.epub", "../../x.txt"}, "x.txt", "top"},
        {{"../../..book.epub", "./c.txt"}, "sub/deeper/c.txt", "dots"},
        {{"../.hidden/book.epub"}, "sub/.hidden/book.txt", "hidden"},
        // Through the link: its target's files, and ".." climbs out of the target, as every
        // program given that path sees it.
        {{"../link/Linked.epub", "../link/../d.txt"}, "elsewhere/d.txt", "linked"},
        {{"-o", "../../out", "../link/Linked.epub"}, "out/Linked.txt", "linked"},
        // A folder that the run itself makes, named through the link.
        {{"-o", "../link/../made", "../link/Linked.epub"}, "elsewhere/made/Linked.txt", "linked"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--speed", "--no-book-info"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(Run(args), kExitSuccess) << c.written << ": " << err.str();
        EXPECT_TRUE(Holds(temp / c.written, c.word)) << c.written;
    }
    // Hundreds of ".." end at the root, where there is no such book.
    std::string climb;
    // The parent of the root is the root itself, so steps beyond it change nothing. The 300 steps
    // make a prefix of 900 characters.
    for (int i = 0; i < 300; ++i) climb += "../";
    // The command line itself is well formed, so the missing book gives kExitFailure and not
    // kExitUsage.
    EXPECT_EQ(Run({climb + "no-such-book.epub", "e.txt"}), kExitFailure);
    EXPECT_NE(err.str().find("请选择正确的Epub文件！"), std::string::npos);
}

TEST_F(BatchTest, StandardOutputGetsTheTextAloneAsUnixToolsRead) {
    WriteZip(temp / "Novel.epub", SimpleEpub({{"c1.xhtml", "<p>中文 Hello</p>"}}));
    EXPECT_EQ(Run({"--speed", "--no-book-info", temp / "Novel.epub", "-"}), kExitSuccess);
    // With neither option given, standard output gets UTF-8 and bare line feeds; the next check
    // rules out any carriage return.
    EXPECT_NE(out.str().find("中文 Hello\n"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find('\r'), std::string::npos);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(Run({"--speed", "--no-book-info", "--encoding", "utf-16le", "--newline=crlf", temp / "Novel.epub", "-"}),
              kExitSuccess);
    // The byte-order mark must be the very first thing written, ahead of the text.
    EXPECT_EQ(out.str().substr(0, 2), "\xFF\xFE");
    // Low byte first: U+4E2D is 2D 4E and U+6587 is 87 65, then the space and H with a zero byte
    // each. The length of 8 is given because the pattern contains NULs.
    EXPECT_NE(out.str().find(std::string("\x2D\x4E\x87\x65 \0H\0", 8)), std::string::npos);
    // Each half of the line end is a full 16-bit unit, 0D 00 and 0A 00, rather than two single
    // bytes put into the text.
    EXPECT_NE(out.str().find(std::string("\r\0\n\0", 4)), std::string::npos);
    // A file target keeps the system's format unless told otherwise.
    EXPECT_EQ(Run({"--speed", "--no-book-info", "--encoding=utf-8-bom", "--newline", "lf", temp / "Novel.epub",
                   temp / "n.txt"}),
              kExitSuccess);
    const std::string file = ReadBytes(temp / "n.txt");
    EXPECT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(file.find("中文 Hello\n"), std::string::npos);
    EXPECT_EQ(file.find('\r'), std::string::npos);

    // Through a real pipe: the text and nothing else.
    ChildProcesses child;
    ASSERT_TRUE(child.Start(0, {PLAINLEAF_CLI, "--speed", "--no-book-info", temp / "Novel.epub", "-"}));
    std::optional<EndedProcess> ended = child.WaitForOne();
    // The result must be there before it is read below; an ASSERT leaves the test where an EXPECT
    // would go on and dereference an empty optional.
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->exitCode, 0);
    EXPECT_NE(ended->output.find("中文 Hello\n"), std::string::npos);
    EXPECT_EQ(ended->output.find("plainleaf"), std::string::npos) << "nothing but the text";
}

TEST_F(BatchTest, BadCommandLinesAreRefusedClearly) {
    // Two books, so that naming the folder lib means several books in the cases further down.
    Book("lib/a.epub", "a");
    Book("lib/b.epub", "b");
    // These are refused by parsing alone, so a.epub need not exist. They cover numbers outside the
    // range, values that are no number, unknown names, options left without their value, and "-"
    // in places where standard output cannot stand.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"-j", "0", "a.epub"},
                                               {"-j", "100000", "a.epub"},
                                               {"-jx", "a.epub"},
                                               {"--jobs", "-3", "a.epub"},
                                               {"--encoding", "latin-1", "a.epub"},
                                               {"--encoding"},
                                               {"--newline=cr", "a.epub"},
                                               {"--threads", "0", "a.epub"},
                                               {"--threads=9", "a.epub"},
                                               {"--threads"},
                                               {"-", "-"},
                                               {"-", "out.txt"},
                                               {"-o", "-", "a.epub"}}) {
        // Made anew for each case, so a message found in it comes from this command line and not
        // from an earlier one.
        std::string error;
        EXPECT_FALSE(ParseCommandLine(bad, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
    // Known only once the books are found: several books for one standard output, or one text file.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{temp / "lib", "-"}, {temp / "lib", temp / "one.txt"}}) {
        // Parsing accepts these, but the run still answers with kExitUsage, and it does so before
        // anything reaches standard output or one.txt.
        EXPECT_EQ(Run(bad), kExitUsage);
        EXPECT_NE(err.str().find("plainleaf-cli: "), std::string::npos);
        EXPECT_EQ(out.str(), "");
        EXPECT_FALSE(Exists(temp / "one.txt"));
    }
    // A folder of files none of which is a book.
    fs::create_directory(temp / "junk");
    for (int i = 0; i < 2000; ++i) WriteBytes(temp / ("junk/" + std::to_string(i)), "");
    // Finding no book is a failure with a message of its own, not a successful run over nothing.
    EXPECT_EQ(Run({temp / "junk"}), kExitFailure);
    EXPECT_NE(err.str().find("没有找到 EPUB 文件"), std::string::npos) << err.str();
}

}  // namespace
