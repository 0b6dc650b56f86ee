// plainleaf-cli on a library given as a list and shared out among runs: the runs together write
// what one run over the folder writes, each book's line in the report, the lock on a target, bad
// lists, and the merge of the reports.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "CommandLineFixture.h"
#include "cli/Report.h"
#include "platform/FolderLock.h"

namespace fs = std::filesystem;

namespace {

// Runs plainleaf-cli over small scratch libraries and compares the files, exit codes, messages and
// reports that come out. A test writes its books, puts their paths into a list file, calls the
// command line once or several times in turn, then reads the output tree and the report back as
// values that can be compared. Runs within one test share the temp folder, and often one report
// that they append to, so their order decides which line comes first. Where several runs divide
// one list, a run over the plain folder serves as the reference.
class ShardedLibraryTest : public CommandLineFixture {
protected:
    // Every file below folder, by its path relative to it, with its bytes.
    std::map<std::string, std::string> Files(const std::string& folder) {
        // Keyed by relative path with forward slashes, so two trees under different roots compare
        // with == whatever order the iterator gives. Empty folders do not show, and a folder that
        // does not exist throws.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), folder).generic_string()] = ReadBytes(entry.path().string());
        return files;
    }
    std::vector<ReportLine> Lines(const std::string& report) {
        std::vector<ReportLine> lines;
        std::istringstream text(ReadBytes(report));
        for (std::string line; std::getline(text, line);) {
            // A line that does not parse fails the test but is skipped, so the rest can still be
            // looked at. It has to be EXPECT: gtest's ASSERT macros return without a value, which
            // a function returning a vector cannot do.
            std::optional<ReportLine> parsed = ParseReportLine(line);
            EXPECT_TRUE(parsed) << line;
            if (parsed) lines.push_back(*parsed);
        }
        return lines;
    }
    void List(const std::string& name, const std::vector<std::string>& books) {
        std::string text;
        // Entries go out byte for byte and in the order given, so a test can list duplicates,
        // relative names or bytes that are not UTF-8.
        for (const std::string& book : books) text += book + "\n";
        WriteBytes(temp / name, text);
    }
};

// Same-named texts ("(2)") only arise within a folder whose books differ in the letter case of
// their ending; the numbering must not depend on which run converts which book.
TEST_F(ShardedLibraryTest, ShardsTogetherWriteWhatOneRunOverTheFolderWrites) {
    Book("lib/Novel.epub", "first");
    Book("lib/Novel.EPUB", "second");
    Book("lib/shelf/Two.epub", "two");
    Book("lib/shelf/deep/Three.epub", "three");
    Book("lib/Zed.epub", "zed");
    ASSERT_EQ(Run({"--speed", "-o", temp / "whole", temp / "lib"}), kExitSuccess) << err.str();
    // As `find lib -name '*.epub'` lists them: in no particular order.
    List("list", {temp / "lib/shelf/deep/Three.epub", temp / "lib/Zed.epub", temp / "lib/Novel.EPUB",
                  temp / "lib/shelf/Two.epub", temp / "lib/Novel.epub"});
    // Shards count from zero, so 0/3, 1/3 and 2/3 cover the list. All three runs write into one
    // folder and append to one report.
    for (const char* shard : {"0/3", "1/3", "2/3"})
        EXPECT_EQ(Run({"--speed", "--list", temp / "list", "--shard", shard, "--base", temp / "lib", "-o",
                       temp / "sharded", "--report", temp / "report"}),
                  kExitSuccess)
            << shard << ": " << err.str();
    // Equality also rules out extra files, such as a lock or a half-written text left in the
    // sharded folder. The size checks that follow keep two equally incomplete trees from passing.
    EXPECT_EQ(Files(temp / "sharded"), Files(temp / "whole"));
#ifdef _WIN32
    ASSERT_EQ(Files(temp / "whole").size(), 4u) << "Novel.epub and Novel.EPUB are one file there";
#else
    ASSERT_EQ(Files(temp / "whole").size(), 5u);
#endif

    const std::vector<ReportLine> lines = Lines(temp / "report");
    std::map<std::string, std::string> outcomes;
    // Outcomes are joined per book: one converted by two shards would give a single key with
    // "convertedconverted", leaving fewer keys than lines.
    for (const ReportLine& line : lines) outcomes[line.book] += line.outcome;
    EXPECT_EQ(lines.size(), Files(temp / "whole").size());
    EXPECT_EQ(outcomes.size(), lines.size()) << "each book in one run only";
    for (const ReportLine& line : lines) {
        EXPECT_EQ(line.outcome, "converted") << line.book;
        // ASSERT, because the next line dereferences the optional. The bytes reported are those of
        // the text written, not of the book.
        ASSERT_TRUE(line.bytes) << line.book;
        EXPECT_EQ(*line.bytes, ReadBytes(line.target).size()) << line.target;
    }

    // The default base is the books' common folder: the same targets once more.
    EXPECT_EQ(Run({"--speed", "--list", temp / "list", "-o", temp / "by-default"}), kExitSuccess) << err.str();
    // The five books share only lib as their common folder, so shelf/Two.epub still lands in
    // shelf/Two.txt, as it does with --base given.
    EXPECT_EQ(Files(temp / "by-default"), Files(temp / "whole"));
}

TEST_F(ShardedLibraryTest, AShardWithNoBooksAndOneRunAgainWithUpdate) {
    Book("lib/a.epub", "a");
    // The two spellings differ as strings but name one file. They must be merged before the list
    // is shared out, or each of two shards could get the same book.
    List("list", {temp / "lib/a.epub", temp / "lib/./a.epub"});  // one book, twice
    // A shard left without books succeeds, so splitting a short list into more shards than it has
    // books is no error.
    EXPECT_EQ(Run({"--list", temp / "list", "--shard", "1/2", "-o", temp / "out"}), kExitSuccess) << err.str();
    EXPECT_FALSE(Exists(temp / "out/a.txt")) << "the one book is the other shard's";
    EXPECT_EQ(Run({"--list", temp / "list", "--shard", "0/2", "-o", temp / "out", "--report", temp / "r"}),
              kExitSuccess);
    EXPECT_TRUE(Holds(temp / "out/a.txt", "a"));
    EXPECT_EQ(Run({"--list", temp / "list", "--update", "-o", temp / "out", "--report", temp / "r"}), kExitSuccess);
    const std::vector<ReportLine> lines = Lines(temp / "r");
    // One line comes from shard 0/2 and one from the --update run; shard 1/2 was given no
    // --report. Counting the second spelling as a book would add lines.
    ASSERT_EQ(lines.size(), 2u) << "a book listed twice is converted once";
    EXPECT_EQ(lines[0].outcome, "converted");
    EXPECT_EQ(lines[1].outcome, "skipped") << "appended by the second run";
}

TEST_F(ShardedLibraryTest, BadEntriesFailAloneAndAreReported) {
    Book("lib/good.epub", "good");
    fs::create_directories(temp / "lib/folder.epub");
    Book("elsewhere/stray.epub", "stray");
    // One good entry and four that fail for different reasons: no such file, a folder with a
    // book's ending, a name that is not UTF-8 (the byte FF never occurs in it), and a book outside
    // --base.
    List("list", {temp / "lib/good.epub", temp / "lib/missing.epub", temp / "lib/folder.epub",
                  temp / "lib/bad-\xff.epub", temp / "elsewhere/stray.epub"});
    EXPECT_EQ(Run({"--list", temp / "list", "--base", temp / "lib", "-o", temp / "out", "--report", temp / "r"}),
              kExitFailure);
    EXPECT_TRUE(Holds(temp / "out/good.txt", "good")) << "the good book is converted all the same";
    std::map<std::string, ReportLine> byBook;
    for (const ReportLine& line : Lines(temp / "r")) byBook[line.book] = line;
    // Checked before the lookups below, since operator[] on a missing key would quietly insert an
    // empty line.
    ASSERT_EQ(byBook.size(), 5u);
    EXPECT_EQ(byBook[temp / "lib/good.epub"].outcome, "converted");
    // Keys must match the book names as the report spells them, hence ReportSpelling for the name
    // with the bad byte. The values are only fragments searched for in the cause.
    const std::map<std::string, std::string> causes = {{temp / "lib/missing.epub", "没有这个文件"},
                                                       {temp / "lib/folder.epub", "这是一个文件夹"},
                                                       {ReportSpelling(temp / "lib/bad-\xff.epub"), "UTF-8"},
                                                       {temp / "elsewhere/stray.epub", "--base"}};
    for (const auto& [book, cause] : causes) {
        EXPECT_EQ(byBook[book].outcome, "failed") << book;
        EXPECT_NE(byBook[book].cause.find(cause), std::string::npos) << book << ": " << byBook[book].cause;
        EXPECT_NE(err.str().find(cause), std::string::npos) << "told on standard error too";
    }
    EXPECT_FALSE(Exists(temp / "out/stray.txt"));
}

TEST_F(ShardedLibraryTest, WrongListsShardsAndReportsStopBeforeAnyWork) {
    Book("lib/a.epub", "a");
    List("list", {temp / "lib/a.epub"});
    WriteBytes(temp / "empty", "\n\n");
    // A Slurm job array sets this variable for its tasks. The "auto" case needs it absent, even
    // when the tests themselves run in such a job.
    ScopedEnv noArray("SLURM_ARRAY_TASK_ID", nullptr);
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* told;
    };
    // Command lines that are wrong in themselves, or "auto" without its variable, end with
    // kExitUsage; a list or report path that turns out unusable ends with kExitFailure.
    const std::vector<Case> cases = {
        {{"--list", temp / "list", "--shard", "0/0", "-o", temp / "out"}, kExitUsage, "--shard"},
        {{"--list", temp / "list", "--shard", "3/2", "-o", temp / "out"}, kExitUsage, "--shard"},
        {{"--list", temp / "list", "--shard", "auto", "-o", temp / "out"}, kExitUsage, "SLURM_ARRAY_TASK_ID"},
        {{"--list", temp / "list", "-o", temp / "out", "--report", temp / "no/such/r"}, kExitFailure, "no/such"},
        {{"--list", temp / "list", "-o", temp / "out", "--report", temp / "lib"}, kExitFailure, "文件夹"},
        {{"--list", temp / "missing-list", "-o", temp / "out"}, kExitFailure, "missing-list"},
        {{"--list", temp / "lib", "-o", temp / "out"}, kExitFailure, "文件夹"},
        {{"--list", temp / "empty", "-o", temp / "out"}, kExitFailure, "书单里没有书"},
        {{"--list", temp / "list", temp / "lib/a.epub", "-o", temp / "out"}, kExitUsage, "--list"},
        {{"--list", temp / "list", "--base", temp / "lib"}, kExitUsage, "--base"},
    };
    for (const Case& c : cases) {
        // The streams outlast each round. Without clearing them, the folder message of the
        // --report case would still be there to satisfy the later case that passes a folder as the
        // list.
        out.str("");
        err.str("");
        std::string error;
        std::optional<CommandLineOptions> options = ParseCommandLine(c.args, error);
        const int code = options ? RunCommandLine(*options, out, err, false) : kExitUsage;
        // args[3] only labels a failure, but it means a new case needs at least four arguments.
        EXPECT_EQ(code, c.code) << c.args[3];
        EXPECT_NE((error + err.str()).find(c.told), std::string::npos) << error << err.str();
        EXPECT_FALSE(Exists(temp / "out/a.txt")) << c.args[3];
    }
    EXPECT_FALSE(Exists(temp / "no")) << "no folder made for a report";
}

TEST_F(ShardedLibraryTest, ATargetAnotherProcessIsWritingIsLeftToIt) {
    Book("lib/a.epub", "a");
    Book("lib/b.epub", "b");
    fs::create_directories(temp / "out");
    // Named as a lock for b.txt might be, yet it belongs to the user: it must neither keep b.txt
    // from being written nor be removed.
    WriteBytes(temp / "out/b.txt.lock", "the user's own file");
    // Held by the test itself to stand for the other process. The run meets it as busy, which is
    // reported but still counts as success.
    std::unique_ptr<FolderLock> held = FolderLock::TryLockFile(U16(temp / "out/a.txt"));
    ASSERT_TRUE(held);
    EXPECT_EQ(Run({"-o", temp / "out", "--report", temp / "r", temp / "lib"}, PLAINLEAF_CLI), kExitSuccess)
        << err.str();
    EXPECT_FALSE(Exists(temp / "out/a.txt"));
    EXPECT_TRUE(Holds(temp / "out/b.txt", "b")) << "a child process writes the book the run holds the lock for";
    EXPECT_NE(err.str().find("正由另一个进程写入"), std::string::npos) << err.str();
    const std::vector<ReportLine> lines = Lines(temp / "r");
    ASSERT_EQ(lines.size(), 2u);
    for (const ReportLine& line : lines)
        EXPECT_EQ(line.outcome, fs::path(line.target).filename() == "a.txt" ? "busy" : "converted") << line.target;
    held.reset();
    EXPECT_EQ(Run({"-o", temp / "out", "--update", temp / "lib"}), kExitSuccess);
    EXPECT_TRUE(Holds(temp / "out/a.txt", "a")) << "once the other is done, the book is this run's";
    // The three are a.txt, b.txt and the user's b.txt.lock.
    EXPECT_EQ(Files(temp / "out").size(), 3u) << "a lock goes with its holder";
    EXPECT_EQ(ReadBytes(temp / "out/b.txt.lock"), "the user's own file");
}

TEST_F(ShardedLibraryTest, TheListCanComeFromStandardInput) {
    Book("lib/a b.epub", "spaced");
    Book("lib/c.epub", "c");
    std::string error;
    std::optional<CommandLineOptions> options =
        ParseCommandLine({"--list0", "-", "-o", temp / "out", "--base", temp / "lib"}, error);
    ASSERT_TRUE(options) << error;
    // The separator is built as a one-character string because appending the literal "\0" would
    // add nothing. The last entry has no NUL after it and must still be read.
    std::istringstream in(temp / "lib/a b.epub" + std::string(1, '\0') + temp / "lib/c.epub");
    EXPECT_EQ(RunCommandLine(*options, out, err, false, {}, nullptr, &in), kExitSuccess) << err.str();
    EXPECT_TRUE(Holds(temp / "out/a b.txt", "spaced"));
    EXPECT_TRUE(Holds(temp / "out/c.txt", "c"));
}

// The last line of a book counts, except that a run which found nothing to do does not hide the
// run that converted or failed the book.
TEST_F(ShardedLibraryTest, MergedReportsCountEachBookOnceAndTellWhatIsMissing) {
    auto line = [](const std::string& book, const std::string& outcome, unsigned restarts = 0) {
        ReportLine l;
        l.book = book;
        l.outcome = outcome;
        l.cause = outcome == "failed" ? "书中没有可以转换的文本" : "";
        // The same size on every line makes the total show how many lines were counted: four books
        // give 40, all seven whole lines would give 70.
        l.bytes = 10;
        l.restarts = restarts;
        return FormatReportLine(l);
    };
    // a.epub counts as converted, as its later "skipped" does not hide that; b.epub counts as
    // failed, because its failure came after the conversion.
    WriteBytes(temp / "r0", line("a.epub", "stopped") + line("a.epub", "converted", 1) + line("a.epub", "skipped", 2) +
                                line("b.epub", "converted") + line("b.epub", "failed", 1));
    // The third line breaks off in the middle, as a write cut short would leave it. It is named on
    // standard error by file and line number, and the two lines before it still count.
    WriteBytes(temp / "r1", line("c.epub", "busy") + line("d.epub", "skipped") + "{\"book\":\"cut short");
    // e.epub is in no report, and its two spellings are one book, so one is missing and not two.
    List("list", {"a.epub", "b.epub", "c.epub", "d.epub", "e.epub", "./e.epub"});
    EXPECT_EQ(Run({"--merge-reports", temp / "r0", temp / "r1", temp / "missing-report", "--list", temp / "list"}), 1);
    const std::string said = out.str();
    EXPECT_NE(said.find("报告中共 4 本书：已转换 1 本，失败 1 本，跳过 1 本（文本比书新），未完成 1 本；"
                        "清单中有 1 本没有出现在任何报告里。"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("40 字节"), std::string::npos) << "the figures of the lines that count: " << said;
    EXPECT_NE(said.find("  b.epub: 书中没有可以转换的文本"), std::string::npos) << said;
    EXPECT_NE(said.find("  c.epub (busy)"), std::string::npos) << said;
    EXPECT_NE(said.find("  e.epub\n"), std::string::npos) << said;
    EXPECT_NE(err.str().find("r1 第 3 行"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("missing-report"), std::string::npos) << err.str();

    // A book with lost chapters counts as done: with nothing failed, unfinished or missing the
    // merge returns 0, and the list's order does not matter.
    WriteBytes(temp / "all", line("a.epub", "converted") + line("b.epub", "lost-chapters"));
    List("list2", {"b.epub", "a.epub"});
    EXPECT_EQ(Run({"--merge-reports", temp / "all", "--list", temp / "list2"}), 0) << out.str() << err.str();
}

}  // namespace
