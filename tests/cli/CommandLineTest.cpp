/*
 * Checks the command line at two levels: the parser, the thread share and the text catalogue on
 * their own, then whole runs through RunCommandLine in this process. The parser tests look at the
 * options ParseCommandLine returns or at the message it leaves in error. The later tests write
 * small books into a scratch folder, run the parsed options with string streams in place of
 * standard output and standard error, and compare exit code, messages and files on disk. They
 * expect Chinese messages because their fixture sets that locale first.
 */
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "frontend/CommandLineTexts.h"
#include "support/ScopedState.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// The meaning of a bare argument depends on -o: without it a second one is the target, with it
// each one is a book. Three bare arguments are therefore fine after -o out and refused alone.
TEST(ParseCommandLine, AcceptsTheDocumentedFormsOnly) {
    std::string error;
    auto single = ParseCommandLine({"--no-book-info", "--chapter-titles", "--speed", "a.epub", "out.txt"}, error);
    ASSERT_TRUE(single);
    EXPECT_FALSE(single->withBookInfo);
    EXPECT_TRUE(single->withChapterTitles);
    EXPECT_EQ(single->mode, ModeChoice::Speed);
    EXPECT_EQ(single->books, std::vector<std::string>{"a.epub"});
    EXPECT_EQ(single->target, "out.txt");

    auto defaults = ParseCommandLine({"a.epub"}, error);
    ASSERT_TRUE(defaults);
    EXPECT_TRUE(defaults->withBookInfo);
    EXPECT_FALSE(defaults->withChapterTitles);
    EXPECT_EQ(defaults->mode, ModeChoice::BySize);

    auto many = ParseCommandLine({"-o", "out", "a.epub", "b.epub", "c.epub"}, error);
    ASSERT_TRUE(many);
    EXPECT_EQ(many->books.size(), 3u);
    EXPECT_EQ(many->outputFolder, "out");

    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{}, {"a.epub", "b.epub", "c.epub"}, {"--bogus", "a.epub"}, {"a.epub", "-o"}}) {
        // The string is shared by all rounds, so without clearing it a message from an earlier
        // round would satisfy the check below.
        error.clear();
        EXPECT_FALSE(ParseCommandLine(bad, error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(ParseCommandLine({"--help"}, error));
    auto threads = ParseCommandLine({"--threads=3", "a.epub"}, error);
    ASSERT_TRUE(threads);
    EXPECT_EQ(threads->threads, 3u);
}

// Books side by side share the processors instead of each taking them all.
TEST(ThreadsPerBook, SharesTheProcessorsOut) {
    struct Case {
        unsigned processors, running, threads, expected;
    };
    // Without a wish in threads, the share is processors / running rounded down and kept within 1
    // to 8: 8 / 3 gives 2, 4 / 16 gives 0 and is raised to 1, 64 / 1 is cut to 8. A processor
    // count of 0 also gives 1. A wish wins over the share: 3 threads stay 3 where 8 / 4 would give
    // 2.
    const Case cases[] = {
        {2, 1, 0, 2},  {2, 2, 0, 1}, {8, 2, 0, 4},  {8, 3, 0, 2},
        {4, 16, 0, 1}, {0, 1, 0, 1}, {64, 1, 0, 8}, {8, 4, 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThreadsPerBook(c.processors, c.running, c.threads), c.expected)
            << c.processors << " processors, " << c.running << " books";
}

// Every wrong command line is told in the user's language, in one line.
TEST(ParseCommandLine, TellsAWrongCommandLineInEitherLanguage) {
    struct Case {
        std::vector<std::string> args;
        std::string chinese, english;
    };
    const Case cases[] = {
        {{"-o"}, "-o 需要一个文件夹", "-o needs a folder"},
        {{"-o", "-", "a.epub"},
         "-o 需要一个文件夹；-（标准输出）只能容纳一本书的文本",
         "-o needs a folder; - (standard output) holds one book's text only"},
        {{"-j", "0", "a.epub"},
         "-j 需要同时转换的书数，从 1 到 256",
         "-j needs a number of books at once from 1 to 256"},
        {{"--threads=9", "a.epub"},
         "--threads 需要每本书的线程数，从 1 到 8",
         "--threads needs a number of threads per book from 1 to 8"},
        {{"--encoding", "latin-1", "a.epub"},
         "--encoding 需要 utf-16le、utf-8、utf-8-bom、utf-16be、gb18030、gbk 或 big5",
         "--encoding needs utf-16le, utf-8, utf-8-bom, utf-16be, gb18030, gbk or big5"},
        {{"--newline=cr", "a.epub"}, "--newline 需要 crlf 或 lf", "--newline needs crlf or lf"},
        {{"--bogus", "a.epub"}, "未知的选项 --bogus", "unknown option --bogus"},
        {{}, "没有给出书", "no book given"},
        {{"a.epub", "b.epub", "c.epub"}, "几本书需要 -o DIR", "several books need -o DIR"},
        {{"-", "out.txt"},
         "- 表示标准输出，即文本的去处；书必须是一个文件",
         "- names standard output, where the text goes; a book must be a file"},
    };
    for (const Case& c : cases) {
        // The language is passed explicitly, so these cases do not depend on the locale of the
        // machine. The whole message is compared, so a changed word in either language has to be
        // changed here too.
        for (const UiLanguage language : {UiLanguage::Chinese, UiLanguage::English}) {
            std::string error;
            EXPECT_FALSE(ParseCommandLine(c.args, error, language));
            EXPECT_EQ(error, language == UiLanguage::English ? c.english : c.chinese);
        }
    }
}

// Every text of the command line has its English one, and the help names the same options in both.
TEST(CommandLineCatalogue, HasNoGapAndBothHelpsListTheSameOptions) {
    // An empty catalogue would pass the loop below without a single check.
    ASSERT_FALSE(CommandLineCatalogue().empty());
    for (const CliTextEntry& entry : CommandLineCatalogue()) {
        EXPECT_FALSE(entry.text.chinese.empty()) << int(entry.id);
        EXPECT_FALSE(entry.text.english.empty()) << entry.text.chinese;
        // A placeholder found in one language must occur in the other, or a value would be lost or
        // a bare mark shown. Order is left free, since the two languages may place values
        // differently.
        for (const std::string_view mark : {"%1", "%2", "%3", "%4"})
            EXPECT_EQ(entry.text.chinese.find(mark) == std::string_view::npos,
                      entry.text.english.find(mark) == std::string_view::npos)
                << entry.text.chinese;
    }
    auto optionsOf = [](const std::string& help) {
        std::set<std::string> options;
        // An option counts only at the start or after a space or comma, so the hyphen inside
        // plainleaf-cli or utf-8 is not taken for one. Group 2 leaves out that leading character,
        // and the match stops at '=', so --threads=N yields --threads.
        const std::regex option("(^|[ ,])(--?[a-z][a-z0-9-]*)");
        for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
            options.insert((*it)[2]);
        return options;
    };
    const std::set<std::string> chinese = optionsOf(UsageText(UiLanguage::Chinese));
    // Guards the comparison below: if the pattern matched nothing, two empty sets would be equal.
    EXPECT_GT(chinese.size(), 15u);
    EXPECT_EQ(optionsOf(UsageText(UiLanguage::English)), chinese);
    EXPECT_TRUE(UsageText(UiLanguage::Chinese).starts_with("用法: plainleaf-cli [选项] BOOK.epub"));
    EXPECT_TRUE(UsageText(UiLanguage::English).starts_with("Usage: plainleaf-cli [options] BOOK.epub"));
}

// GoogleTest builds a new fixture object for each test, so locale, folder and streams start
// afresh. Within one test the streams keep growing from Run to Run, so a test that needs the
// messages of one run alone has to empty them itself.
class RunCommandLineTest : public ::testing::Test {
protected:
    ScopedLocale chinese{kChineseLocale};
    ScratchWorkRoot temp{"cache"};
    std::ostringstream out, err;

    int Run(const std::vector<std::string>& args) {
        std::string error;
        auto options = ParseCommandLine(args, error);
        EXPECT_TRUE(options) << error;
        // EXPECT_TRUE records a failure but does not return, so the empty optional must be kept
        // from being dereferenced here.
        return options ? RunCommandLine(*options, out, err, true) : -1;
    }
};

TEST_F(RunCommandLineTest, ConvertsOneBookBesideItself) {
    WriteZip(temp / "Novel.epub", SimpleEpub({{"c1.xhtml", "<p>Hello</p>"}}));
    EXPECT_EQ(Run({"--speed", temp / "Novel.epub"}), kExitSuccess) << err.str();
    std::string bytes = ReadBytes(temp / "Novel.txt");
    ASSERT_GE(bytes.size(), 2u);
    // The byte order mark of UTF-16LE, the encoding used when no --encoding is given.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    // The length is given because the literal holds NUL bytes; without it the string would end
    // after "H" and the search would prove almost nothing.
    EXPECT_NE(bytes.find(std::string("H\0e\0l\0l\0o\0", 10)), std::string::npos);
}

TEST_F(RunCommandLineTest, GoesOnAfterAFailedBookAndReportsIt) {
    WriteZip(temp / "Good.epub", SimpleEpub({{"c1.xhtml", "Good"}}));
    WriteBytes(temp / "Bad.epub", "not a zip");
    // The good book comes last, so its text shows that the run went on past both failures. One
    // success does not mend the exit code.
    EXPECT_EQ(Run({"-o", temp / "out", temp / "Bad.epub", temp / "Missing.epub", temp / "Good.epub"}), kExitFailure);
    EXPECT_TRUE(Exists(temp / "out/Good.txt"));
    EXPECT_FALSE(Exists(temp / "out/Bad.txt"));
    EXPECT_NE(err.str().find("格式转换失败 或 空的Epub文档！"), std::string::npos);
    EXPECT_NE(err.str().find("请选择正确的Epub文件！"), std::string::npos);
    EXPECT_NE(out.str().find("失败 2 本"), std::string::npos);
}

TEST_F(RunCommandLineTest, NamesTheTargetThatCannotBeWritten) {
#ifdef _WIN32
    GTEST_SKIP() << "the message names the path joined with '\\' where the test spells it with '/'";
#endif
    WriteZip(temp / "Novel.epub", SimpleEpub({{"c1.xhtml", "x"}}));
    WriteBytes(temp / "old.txt", "keep me");
    // The target exists but may only be read, so the run must fail with the old contents left
    // whole.
    fs::permissions(temp / "old.txt", fs::perms::owner_read);
    EXPECT_EQ(Run({temp / "Novel.epub", temp / "old.txt"}), kExitFailure);
    EXPECT_NE(err.str().find("对 " + temp / "old.txt" + " 的访问被拒绝。"), std::string::npos) << err.str();
    EXPECT_EQ(ReadBytes(temp / "old.txt"), "keep me");
    // Missing parent folders of a target file are not created. The messages of the first run are
    // still in err, but they name another path and cannot match here.
    EXPECT_EQ(Run({temp / "Novel.epub", temp / "no/such/folder/x.txt"}), kExitFailure);
    EXPECT_NE(err.str().find(temp / "no/such/folder/x.txt"), std::string::npos);
}

TEST_F(RunCommandLineTest, RefusesPathsThatAreNotUtf8) {
#ifdef _WIN32
    GTEST_SKIP() << "names whose bytes are not UTF-8 cannot exist on Windows, where names are UTF-16";
#endif
    WriteZip(temp / "Novel.epub", SimpleEpub({{"c1.xhtml", "x"}}));
    // The byte 0xFF occurs nowhere in valid UTF-8. The file's contents are a good book, so only
    // its name can cause the refusal.
    std::string odd = temp / "bad\xFFname.epub";
    fs::copy_file(temp / "Novel.epub", odd);
    EXPECT_EQ(Run({odd, temp / "out.txt"}), kExitFailure);
    EXPECT_NE(err.str().find("UTF-8"), std::string::npos);
    EXPECT_FALSE(Exists(temp / "out.txt"));

    // A target or output folder of such bytes is refused too, before anything is written anywhere.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{temp / "Novel.epub", temp / "out\xFE.txt"},
          std::vector<std::string>{"-o", temp / "dir\xFE", temp / "Novel.epub"}}) {
        // The refusal before this one also said UTF-8, so an old message would hide a missing new
        // one.
        err.str("");
        EXPECT_EQ(Run(args), kExitFailure);
        EXPECT_NE(err.str().find("UTF-8"), std::string::npos) << err.str();
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp.path())) names.push_back(entry.path().filename().string());
    // Directory order is unspecified, hence the sort. The exact list shows that no target, output
    // folder or temporary file was left behind.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Novel.epub", "bad\xFFname.epub"}));
}

}  // namespace
