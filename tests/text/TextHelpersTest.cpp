#include <gtest/gtest.h>

#include "text/Ascii.h"
#include "text/Utf.h"

namespace {

TEST(Ascii, FoldsOnlyTheLettersAToZ) {
    EXPECT_EQ(ToLowerAscii(std::string_view("Content.OPF-\xC3\x84")), "content.opf-\xC3\x84");
    EXPECT_EQ(ToLowerAscii(std::u16string_view(u"META-INF/\u00C4\u0130Z[@")), u"meta-inf/\u00C4\u0130z[@");
    EXPECT_TRUE(EqualsIgnoringAsciiCase(std::u16string_view(u"NavMap"), std::u16string_view(u"navmap")));
    EXPECT_FALSE(EqualsIgnoringAsciiCase(std::u16string_view(u"\u00C4"), std::u16string_view(u"\u00E4")));
    EXPECT_FALSE(EqualsIgnoringAsciiCase(std::string_view("ab"), std::string_view("abc")));
    EXPECT_TRUE(EndsWithIgnoringAsciiCase(u"Book.EPUB", u".epub"));
    EXPECT_FALSE(EndsWithIgnoringAsciiCase(u"pub", u".epub"));
}

TEST(Ascii, FindsALowerCaseNeedleInAnyCase) {
    EXPECT_EQ(FindIgnoringAsciiCase("<?xml ENCODING='gbk'?>", "encoding"), 6u);
    EXPECT_EQ(FindIgnoringAsciiCase("<META charset=x><meta", "<meta", 1), 16u);
    EXPECT_EQ(FindIgnoringAsciiCase("abc", "abcd"), std::string_view::npos);
    EXPECT_EQ(FindIgnoringAsciiCase("", ""), 0u);
}

TEST(Ascii, HexDigits) {
    const std::pair<char, int> cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'g', -1}, {'/', -1}, {':', -1}, {'@', -1}};
    for (auto [c, value] : cases) {
        EXPECT_EQ(HexValue(c), value) << c;
        EXPECT_EQ(HexValue(static_cast<char16_t>(c)), value) << c;
    }
    EXPECT_EQ(HexValue(u'\uFF10'), -1);  // a full-width digit is no hex digit
}

TEST(Utf, CodePointsBecomeOneUnitOrAPair) {
    std::u16string out;
    for (char32_t cp : {U'A', U'\u4E2D', U'\uFFFF', U'\U00010000', U'\U0001D434', U'\U0010FFFF'}) AppendCodePoint(out, cp);
    EXPECT_EQ(out, u"A\u4E2D\uFFFF\U00010000\U0001D434\U0010FFFF");
}

}  // namespace
