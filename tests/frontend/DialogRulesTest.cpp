/*
 * Checks three rules the dialogs rest on: the target name derived from a source, the mode chosen
 * from a file size, and a catalogue complete in both languages.
 */
#include <gtest/gtest.h>

#include "frontend/DialogRules.h"
#include "frontend/DialogTexts.h"
#include "support/TestFiles.h"

namespace {

TEST(DeriveTargetPath, ReplacesAFinalEpubElseAppends) {
    // The dot belongs to the ending: .epub alone becomes .txt, while epub without a dot counts as
    // a name and gets .txt added.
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

TEST(PreselectedMode, SpeedFirstFromOneMebibyte) {
    EXPECT_EQ(PreselectedMode(0), AccuracyFirst);
    EXPECT_EQ(PreselectedMode(1'048'575), AccuracyFirst);
    EXPECT_EQ(PreselectedMode(1'048'576), SpeedFirst);
    // Two to the power 40 has its low 32 bits at zero, so a size cut to 32 bits would be taken for
    // an empty file.
    EXPECT_EQ(PreselectedMode(std::uint64_t(1) << 40), SpeedFirst);
}

// Every text of the dialogs has its English one; a gap would still show the Chinese text.
TEST(DialogCatalogue, HasNoGapInEitherLanguage) {
    // An empty catalogue would pass the loop without one check.
    ASSERT_FALSE(DialogCatalogue().empty());
    for (const DialogTextEntry& entry : DialogCatalogue()) {
        EXPECT_FALSE(entry.text.chinese.empty()) << int(entry.id);
        EXPECT_FALSE(entry.text.english.empty()) << U8(std::u16string(entry.text.chinese));
        // "%1" in one language is "%1" in the other.
        EXPECT_EQ(entry.text.chinese.find(u"%1") == std::u16string_view::npos,
                  entry.text.english.find(u"%1") == std::u16string_view::npos)
            << U8(std::u16string(entry.text.chinese));
    }
}

}  // namespace
