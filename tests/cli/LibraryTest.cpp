// The pieces of a sharded library: shards from the command line and from a Slurm array task,
// lists, the common folder of the books, and the report's lines.

#include "cli/Library.h"

#include <gtest/gtest.h>

#include "cli/Report.h"
#include "support/ScopedState.h"

namespace {

// K counts from 0, so N shards are 0/N to N-1/N: 2/3 is the last of three, and 1/1 is refused
// because a single shard can only be 0/1.
TEST(ShardTest, KOfNIsTakenOnlyWhenKIsBelowN) {
    struct Case {
        const char* text;
        bool valid;
        unsigned index, count;
    };
    // The zeros in the refused cases are fillers; index and count are compared only when a shard
    // comes back.
    for (const Case& c :
         {Case{"0/1", true, 0, 1}, Case{"2/3", true, 2, 3}, Case{"0/0", false, 0, 0}, Case{"3/2", false, 0, 0},
          Case{"1/1", false, 0, 0}, Case{"-1/2", false, 0, 0}, Case{"1/", false, 0, 0}, Case{"1", false, 0, 0},
          Case{"a/2", false, 0, 0}, Case{"1/2/3", false, 0, 0}}) {
        std::string error;
        const std::optional<Shard> shard = ParseShard(c.text, error, UiLanguage::English);
        ASSERT_EQ(shard.has_value(), c.valid) << c.text;
        if (shard) EXPECT_TRUE(shard->index == c.index && shard->count == c.count) << c.text;
        else EXPECT_NE(error.find("--shard"), std::string::npos) << error;
    }
}

TEST(ShardTest, AnArrayTaskIsItsPlaceAmongTheArraysTasks) {
    struct Case {
        const char *id, *min, *count, *step;
        bool valid;
        unsigned index, total;
    };
    // The index is the id less the lowest id, and the total is the task count: id 5 with minimum 4
    // and count 3 is shard 1 of 3. An unset step is accepted like 1, while a step of 2 is refused.
    // Id 9 with minimum 1 would be index 8, which is not below 3.
    for (const Case& c : {Case{"5", "4", "3", "1", true, 1, 3}, Case{"0", "0", "1", nullptr, true, 0, 1},
                          Case{"6", "0", "4", "2", false, 0, 0},                  // --array=0-6:2: ids 0, 2, 4, 6
                          Case{nullptr, nullptr, nullptr, nullptr, false, 0, 0},  // no array at all
                          Case{"9", "1", "3", "1", false, 0, 0},                  // --array=1,5,9: ids are no range
                          Case{"x", "0", "2", "1", false, 0, 0}}) {
        // All four variables are set in each round, null standing for unset, so that tests run
        // inside a real array task do not pick up that task's values. They must stay in scope
        // until ShardOfArrayTask has read them.
        ScopedEnv id("SLURM_ARRAY_TASK_ID", c.id), min("SLURM_ARRAY_TASK_MIN", c.min),
            count("SLURM_ARRAY_TASK_COUNT", c.count), step("SLURM_ARRAY_TASK_STEP", c.step);
        std::string error;
        const std::optional<Shard> shard = ShardOfArrayTask(error, UiLanguage::English);
        ASSERT_EQ(shard.has_value(), c.valid) << (c.id ? c.id : "unset");
        if (shard) EXPECT_TRUE(shard->index == c.index && shard->count == c.total);
        else EXPECT_NE(error.find("--shard auto"), std::string::npos) << error;
    }
}

TEST(BookListTest, EntriesAreSplitAtTheSeparatorAndEmptyOnesSkipped) {
    EXPECT_EQ(SplitBookList("a.epub\n\nb c.epub\n", '\n'), (std::vector<std::string>{"a.epub", "b c.epub"}));
    // With NUL as separator a newline is part of a name. The length 16 counts both NUL bytes;
    // without it the string would end at the first.
    EXPECT_EQ(SplitBookList(std::string("a\nb.epub\0c.epub\0", 16), '\0'),
              (std::vector<std::string>{"a\nb.epub", "c.epub"}));
    EXPECT_TRUE(SplitBookList("", '\n').empty());
}

TEST(BookListTest, TheCommonFolderEndsAtAFolderBoundary) {
    using Paths = std::vector<std::string>;
    EXPECT_EQ(CommonFolder(Paths{"/lib/a/x.epub", "/lib/b/y.epub"}), "/lib");
    EXPECT_EQ(CommonFolder(Paths{"/lib/a/x.epub"}), "/lib/a");
    // Compared letter by letter, the two share "/lib/a", but that is only the beginning of the
    // name "ab", so the result steps back to "/lib".
    EXPECT_EQ(CommonFolder(Paths{"/lib/ab/x.epub", "/lib/a/y.epub"}), "/lib");
    // When only the root is shared, the answer is "/", which stays distinct from the empty string
    // given for no books.
    EXPECT_EQ(CommonFolder(Paths{"/ab/x.epub", "/a/y.epub"}), "/");
    EXPECT_EQ(CommonFolder(Paths{}), "");
    EXPECT_EQ(PathBelow("/lib/a/x.epub", "/lib"), "a/x.epub");
    // The root already ends in a separator, so nothing more may be cut from the path than that one
    // character.
    EXPECT_EQ(PathBelow("/x.epub", "/"), "x.epub");
    // A shared beginning is not enough: "/libx" is a sibling of "/lib", and the folder itself is
    // not below itself either.
    EXPECT_EQ(PathBelow("/libx/a.epub", "/lib"), std::nullopt);
    EXPECT_EQ(PathBelow("/lib", "/lib"), std::nullopt);
}

TEST(ReportLineTest, ALineReadsBackAsItWasWritten) {
    ReportLine line;
    // Quotes, a backslash, a tab and, in the cause, a newline all need escaping to come back
    // unchanged.
    line.book = "lib/\"红楼梦\"\\第一回.epub";
    line.target = "out/a\tb.txt";
    line.outcome = "lost-chapters";
    line.cause = "书中缺少 c1.xhtml\n第二行";
    line.chapters = 12;
    // 2 to the power of 40 does not fit in 32 bits, so a narrower count anywhere on the way would
    // show.
    line.bytes = 1ull << 40;
    line.seconds = 1.5;
    line.restarts = 2;
    const std::string text = FormatReportLine(line);
    ASSERT_EQ(text.back(), '\n');
    // A report can be split at newlines only if the one that ends the line is the only one in it.
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line however many the cause has";
    EXPECT_NE(text.find("\"characters\":null"), std::string::npos) << text;
    // The parser is given the line without its closing newline. The characters field was never
    // set, so it travels as null and must come back empty, not as 0.
    const std::optional<ReportLine> back = ParseReportLine(text.substr(0, text.size() - 1));
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(back->book, line.book);
    EXPECT_EQ(back->target, line.target);
    EXPECT_EQ(back->outcome, line.outcome);
    EXPECT_EQ(back->cause, line.cause);
    EXPECT_EQ(back->chapters, line.chapters);
    EXPECT_EQ(back->characters, std::nullopt);
    EXPECT_EQ(back->bytes, line.bytes);
    EXPECT_DOUBLE_EQ(back->seconds, 1.5);
    EXPECT_EQ(back->restarts, 2u);
}

TEST(ReportLineTest, NamesThatAreNotUtf8AndLinesCutShort) {
    ReportLine line;
    line.book = "lib/\xff\xfe.epub";
    line.outcome = "failed";
    const std::string text = FormatReportLine(line);
    // The replacement cannot be undone: a book with such a name does not read back under its real
    // bytes.
    EXPECT_NE(text.find("lib/\xEF\xBF\xBD\xEF\xBF\xBD.epub"), std::string::npos) << "each bad byte as U+FFFD";
    // The longest cut drops the newline and the closing brace, the least that makes a line
    // incomplete. A line broken off in writing is thus refused as a whole, not read in part.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, text.size() / 2, text.size() - 2})
        EXPECT_FALSE(ParseReportLine(text.substr(0, cut))) << cut;
    EXPECT_FALSE(ParseReportLine(R"({"book":"a.epub"})")) << "no outcome";
    // A nested value makes the whole line unreadable, even under a name the reader has no use for.
    EXPECT_TRUE(ParseReportLine(R"({"book":"a.epub","outcome":"converted","node":"n1","extra":[1]})") == std::nullopt)
        << "only flat members";
    // The two escapes are a surrogate pair for one character, U+1F600. Members left out, such as
    // target and chapters, do not stop a line from being read.
    EXPECT_TRUE(ParseReportLine(R"({"book":"\ud83d\ude00.epub","outcome":"converted","node":"n1"})"));
}

}  // namespace
