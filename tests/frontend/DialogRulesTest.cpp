/*
 * Pins two rules of the Convert dialog, the target path proposed for a book and the mode chosen
 * from its size, by calling each with tables or boundary values.
 */
#include <gtest/gtest.h>

#include "frontend/DialogRules.h"
#include "support/TestFiles.h"

namespace {

// Only the final ending counts, in any ASCII case: "Novel.epub.zip" keeps its whole name and gains
// ".txt".
TEST(DeriveTargetPath, ReplacesAFinalEpubElseAppends) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"/books/Novel.epub", u"/books/Novel.txt"},
        {u"/books/Novel.EPub", u"/books/Novel.txt"},
        {u"/books/Novel", u"/books/Novel.txt"},
        {u"/books/Novel.epub.zip", u"/books/Novel.epub.zip.txt"},
        {u".epub", u".txt"},
        {u"/books/\u5c0f\u8bf4.\uFF45pub", u"/books/\u5c0f\u8bf4.\uFF45pub.txt"},  // only A to Z fold
        {u"epub", u"epub.txt"},
    };
    for (const auto& [source, target] : cases) EXPECT_EQ(DeriveTargetPath(source), target) << U8(source);
}

// The limit is 1024 × 1024 = 1,048,576 bytes. The last size, 2^40, would become 0 if cut to 32
// bits and so select AccuracyFirst.
TEST(PreselectedMode, SpeedFirstFromOneMebibyte) {
    EXPECT_EQ(PreselectedMode(0), AccuracyFirst);
    EXPECT_EQ(PreselectedMode(1'048'575), AccuracyFirst);
    EXPECT_EQ(PreselectedMode(1'048'576), SpeedFirst);
    EXPECT_EQ(PreselectedMode(std::uint64_t(1) << 40), SpeedFirst);
}

}  // namespace
