#include <gtest/gtest.h>

#include "text/Ascii.h"
#include "text/PathText.h"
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

TEST(Utf, BytesToUnitsInEitherOrderWithTheOddBytePolicy) {
    using enum ByteOrder;
    using enum OddFinalByte;
    struct Case {
        std::string_view bytes;
        ByteOrder order;
        OddFinalByte odd;
        std::u16string_view units;
    };
    const Case cases[] = {
        {std::string_view("A\0\x34\x12", 4), LittleEndian, Dropped, u"A\u1234"},
        {std::string_view("\0A\x12\x34", 4), BigEndian, Dropped, u"A\u1234"},
        {std::string_view("A\0B", 3), LittleEndian, Dropped, u"A"},
        {std::string_view("A\0B", 3), LittleEndian, PaddedWithZero, u"AB"},
        {std::string_view("\0AB", 3), BigEndian, PaddedWithZero, u"A\u4200"},
        {std::string_view("B", 1), BigEndian, Dropped, u""},
        {std::string_view(), LittleEndian, PaddedWithZero, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16BytesToUnits(c.bytes, c.order, c.odd), c.units) << c.bytes.size();
        std::u16string appended = u"x";
        AppendUtf16Bytes(appended, c.bytes, c.order, c.odd);
        EXPECT_EQ(appended, u"x" + std::u16string(c.units));
    }
}

TEST(PathText, TakesPathsApartAtEitherSeparator) {
    struct Case {
        std::u16string_view path, folder, name;
    };
    const Case cases[] = {
        {u"C:\\Books\\Novel.epub", u"C:\\Books", u"Novel.epub"},
        {u"OEBPS/Text\\ch1.xhtml", u"OEBPS/Text", u"ch1.xhtml"},
        {u"a\\b/c", u"a\\b", u"c"},
        {u"Novel.epub", u"", u"Novel.epub"},
        {u"\\root", u"", u"root"},
        {u"folder/", u"folder", u""},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderOf(c.path), c.folder);
        EXPECT_EQ(FileNameOf(c.path), c.name);
    }
    EXPECT_EQ(LastPathSeparator(u"Novel.epub"), std::u16string_view::npos);
    EXPECT_EQ(PathComponents(u"a//b\\..").size(), 4u);
    EXPECT_EQ(PathComponents(u"a//b\\..")[3], u"..");
    EXPECT_EQ(PathComponents(u"").size(), 1u);
}

TEST(PathText, JoinsWithOneBackslash) {
    EXPECT_EQ(JoinPath(u"/cache/plainleaf\\Book", u"META-INF\\container.xml"), u"/cache/plainleaf\\Book\\META-INF\\container.xml");
    EXPECT_EQ(JoinPath(u"work\\", u"x"), u"work\\x");
    EXPECT_EQ(JoinPath(u"work/", u"x"), u"work/x");
    EXPECT_EQ(JoinPath(u"", u"x"), u"\\x");
    EXPECT_EQ(JoinPath(u"work", u"/x"), u"work\\/x");
}

}  // namespace
