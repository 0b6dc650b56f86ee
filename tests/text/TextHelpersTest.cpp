/*
 * Pins down the text helpers: case folding and searching limited to ASCII, hex digits, conversion
 * between UTF-8, UTF-16 bytes and UTF-16 units, and taking paths apart and joining them. The tests
 * share no state and can run in any order. The larger ones loop over a table of inputs and
 * expected results and put each row through related functions together, such as Utf8ToUtf16 with
 * IsStrictUtf8, so that a new row checks both.
 */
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
    // The text is shorter than the suffix, which must give false rather than a read before its
    // start.
    EXPECT_FALSE(EndsWithIgnoringAsciiCase(u"pub", u".epub"));
}

TEST(Ascii, FindsALowerCaseNeedleInAnyCase) {
    EXPECT_EQ(FindIgnoringAsciiCase("<?xml ENCODING='gbk'?>", "encoding"), 6u);
    // The search starts at 1 and so misses the match at 0, but the result still counts from the
    // start of the text: "<META charset=x>" is 16 characters long.
    EXPECT_EQ(FindIgnoringAsciiCase("<META charset=x><meta", "<meta", 1), 16u);
    EXPECT_EQ(FindIgnoringAsciiCase("abc", "abcd"), std::string_view::npos);
    EXPECT_EQ(FindIgnoringAsciiCase("", ""), 0u);
}

TEST(Ascii, HexDigits) {
    // The rejected characters border the accepted ranges: / and : enclose the digits, @ comes
    // before A and g after f.
    const std::pair<char, int> cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'F', 15},
                                          {'g', -1}, {'/', -1}, {':', -1}, {'@', -1}};
    for (auto [c, value] : cases) {
        EXPECT_EQ(HexValue(c), value) << c;
        EXPECT_EQ(HexValue(static_cast<char16_t>(c)), value) << c;
    }
    EXPECT_EQ(HexValue(u'\uFF10'), -1);  // a full-width digit is no hex digit
}

TEST(Utf, CodePointsBecomeOneUnitOrAPair) {
    std::u16string out;
    // U+FFFF is the last code point that fits one unit, U+10000 the first that needs a pair (D800
    // DC00), and U+10FFFF the last of all (DBFF DFFF).
    for (char32_t cp : {U'A', U'\u4E2D', U'\uFFFF', U'\U00010000', U'\U0001D434', U'\U0010FFFF'})
        AppendCodePoint(out, cp);
    EXPECT_EQ(out, u"A\u4E2D\uFFFF\U00010000\U0001D434\U0010FFFF");
}

// Each maximal subpart of an ill-formed sequence becomes one U+FFFD: the examples of the Unicode
// standard's chapter 3 first, then the cases readers meet, each also inside long ASCII and CJK runs
// so that the decoder's fast paths hand over to the malformed path in the middle of a block.
TEST(Utf, ReplacesEachMaximalSubpartOfMalformedUtf8) {
    struct Case {
        const char* bytes;
        const char16_t* text;
    };
    // In the first row F1 80 80, E1 80 and C2 are each cut short by the byte that follows, so six
    // bytes give three U+FFFD before the b. ED A0 80 gives three instead, because after ED a
    // second byte above 9F would make a surrogate, so no two of its bytes belong together. Letters
    // after an escape are written as \x41 or in a literal of their own where a hex escape would
    // swallow them. The rows end at the first NUL, so none can contain that byte.
    const Case cases[] = {
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
        {"\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDA"},
        {"\xED\xA0\x80\xED\xBF\xBF\xED\xAF\x41", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDA"},
        {"\xF4\x91\x92\x93\xFF\x41\x80\xBF\x42", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDA\uFFFD\uFFFDB"},
        {"\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", u"\uFFFD\uFFFD\uFFFD\uFFFDA"},
        {"\xC0\x80", u"\uFFFD\uFFFD"},
        {"\xE4\xB8"
         "a",
         u"\uFFFDa"},
        {"\xE4\xB8", u"\uFFFD"},
        {"\xF0\x9F\x98", u"\uFFFD"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF\xF4\x90\x80\x80", u"\U0010FFFF\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xED\x9F\xBF\xED\xA0", u"\uD7FF\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xE0\xA0\x80\xE0\x9F\x80", u"\u0800\uFFFD\uFFFD\uFFFD"},
        {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\x80\xBF\xFE\xFF\xC1\xBF\xF5\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xC3\xA9\xC3", u"\u00E9\uFFFD"},
    };
    const std::string ascii(21, 'x');
    // Three times U+4E2D, nine bytes. Neither x nor the lead byte E4 can continue a sequence, so a
    // row that ends in a cut sequence gives the same text with or without a run after it.
    const std::string cjk = "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD";
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(Utf8ToUtf16(ascii + c.bytes + ascii),
                  u"xxxxxxxxxxxxxxxxxxxxx" + std::u16string(c.text) + u"xxxxxxxxxxxxxxxxxxxxx");
        EXPECT_EQ(Utf8ToUtf16(cjk + c.bytes + cjk), u"中中中" + std::u16string(c.text) + u"中中中");
        // Strictly valid exactly when nothing had to be replaced, whatever comes around it.
        const bool valid = std::u16string_view(c.text).find(u'\uFFFD') == std::u16string_view::npos;
        for (const std::string& around : {std::string(), ascii, cjk})
            EXPECT_EQ(IsStrictUtf8(around + c.bytes + around), valid) << c.bytes;
    }
    // A long text of nothing but malformed bytes, across the decoder's block boundaries.
    EXPECT_EQ(Utf8ToUtf16(std::string(10000, '\x80')), std::u16string(10000, u'\uFFFD'));
    // Each E4 is a lead byte cut off by the next one, and the last by the end of the input, so the
    // count of units equals the count of bytes.
    EXPECT_EQ(Utf8ToUtf16(std::string(9999, '\xE4')), std::u16string(9999, u'\uFFFD'));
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
    // The lengths are spelt out because the literals contain NULs, at which a plain conversion
    // would stop. Padding adds a zero byte after the odd one: 42 becomes 42 00, which is B in
    // little-endian order but U+4200 in big-endian order.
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
        // Starting from a non-empty string shows that the units are added behind what is already
        // there.
        std::u16string appended = u"x";
        AppendUtf16Bytes(appended, c.bytes, c.order, c.odd);
        EXPECT_EQ(appended, u"x" + std::u16string(c.units));
    }
}

TEST(PathText, TakesPathsApartAtEitherSeparator) {
    struct Case {
        std::u16string_view path, folder, name;
    };
    // The last separator of either kind decides, so a\b/c splits before c. An empty folder can
    // mean no separator at all or only a leading one, as Novel.epub and \root show.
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
    // The components are a, an empty one, b and "..": doubled separators are not merged and ".."
    // is not resolved. An empty path still counts as one empty component.
    EXPECT_EQ(PathComponents(u"a//b\\..").size(), 4u);
    EXPECT_EQ(PathComponents(u"a//b\\..")[3], u"..");
    EXPECT_EQ(PathComponents(u"").size(), 1u);
}

TEST(PathText, JoinsWithOneBackslash) {
    EXPECT_EQ(JoinPath(u"/cache/plainleaf\\Book", u"META-INF\\container.xml"),
              u"/cache/plainleaf\\Book\\META-INF\\container.xml");
    // A first part that ends in either separator gets no further one. The start of the second part
    // is not looked at, so "/x" keeps its slash behind the added backslash, and an empty first
    // part still gets a backslash.
    EXPECT_EQ(JoinPath(u"work\\", u"x"), u"work\\x");
    EXPECT_EQ(JoinPath(u"work/", u"x"), u"work/x");
    EXPECT_EQ(JoinPath(u"", u"x"), u"\\x");
    EXPECT_EQ(JoinPath(u"work", u"/x"), u"work\\/x");
}

}  // namespace
