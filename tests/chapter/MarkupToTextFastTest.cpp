/*
 * Checks the fast scanner rule by rule on small pieces of markup, then on huge input, and last its
 * part as the fallback behind the engine. The table runs through both the UTF-16 and the UTF-8
 * form of the scanner, which have to agree on each row. The fallback test compares MarkupToText
 * with the scanner and the engine called directly, so it does not depend on the exact layout that
 * either gives.
 */
#include <gtest/gtest.h>

#include "chapter/MarkupToText.h"
#include "chapter/MarkupToTextByEngine.h"
#include "support/TestFiles.h"

namespace {

struct ScanCase {
    const char16_t* markup;
    const char16_t* text;
};

TEST(MarkupToTextFast, FollowsEveryRuleOfTheScanner) {
    const ScanCase cases[] = {
        {u"", u""},
        {u"<p>Hello</p>", u"\r\n    Hello"},
        {u"<p>    Hello</p>", u"\r\n    Hello"},
        {u"<p>  Hello", u"\r\n    Hello"},
        {u"<p> Hello", u"\r\n     Hello"},
        {u"<p>", u"\r\n    "},
        {u"<P>x", u"\r\n    x"},
        {u"a<br>b<BR>c<br/>d<br />e", u"a\r\nb\r\ncde"},
        {u"<p class='x'>Text</p>\n<p>More</p>", u"Text\r\n\r\n    More"},
        {u"x &amp; y", u"x   y"},
        {u"&nbsp;&nbsp;x", u"  x"},
        {u"&#123456;", u"&#123456;"},
        {u"a & b", u"a & b"},
        {u"Tom & Jerry; end", u"Tom   end"},
        {u"x&", u"x&"},
        {u"\nfirst\r\nsecond\nthird", u"first\r\nsecond\r\nthird"},
        {u"a\rb", u"a\rb"},
        {u"<br>\n", u"\r\n\r\n"},
        {u"<head><title>T</title><style>p{a:b}</style></head><body>B</body>", u"TB"},
        {u"<style>no end", u""},
        {u"<Style>a</STYLE>b", u"b"},
        {u"<styles>a</style>b", u"b"},
        {u"<script>document.write('<p>Hi</p>');</script>after", u"\r\n    Hiafter"},
        {u"<script>document.write('a');document.write('b')</script>c", u"abc"},
        {u"<script>document.writeln('a')</script>", u"a"},
        {u"<SCRIPT>document.WRITE('a')</script>", u"a"},
        {u"<script>document.write(\"x\")</script>y", u"y"},
        {u"<script>document.write(\"x\"); var s = 'lit';</script>", u"lit"},
        {u"<script>x.write('a')</script>", u""},
        {u"<script>document.write('abc", u"abc"},
        {u"<script>document.write(</script>z", u"z"},
        {u"<scripting>document.write('a')</script>", u"a"},
        {u"<script>no end", u""},
        {u"a < b and c", u"a  b and c"},
        {u"a < b > c", u"a  c"},
        {u"<a<b>c>d", u"d"},
        {u"x<", u"x"},
        {u"x<\ny", u"xy"},
        {u"x<<b>y", u"xy"},
        {u"<!-- c > d -->e", u" d -->e"},
        {u"<![CDATA[a>b]]>", u"b]]>"},
        {u"中文<p>段落", u"中文\r\n    段落"},
        // Units, not bytes, are counted ahead: after "<p>" and after "&".
        {u"<p>中 x", u"\r\n    中 x"},
        {u"<p>  \U0001F600x", u"\r\n    \U0001F600x"},
        {u"<p>\U0001F600  x", u"\r\n  \U0001F600  x"},
        {u"&中文中文中;x", u" x"},
        {u"&中文中文中文;x", u" x"},
        {u"&中文中文中文中;x", u"&中文中文中文中;x"},
        {u"&中文中文中文\U0001F600;x", u"&中文中文中文\U0001F600;x"},
        {u"&\U0001F600\U0001F600\U0001F600x;y", u"&\U0001F600\U0001F600\U0001F600x;y"},
        {u"&\U0001F600\U0001F600\U0001F600;y", u" y"},
    };
    // Both forms share one expected text, which shows up any counting in bytes. In "&中文中文中文;x" the
    // semicolon follows 6 units but 18 bytes, and the whole entity must still become one space;
    // with 7 units in between, the text stays as it is.
    for (const ScanCase& c : cases) {
        EXPECT_EQ(MarkupToTextFast(c.markup), c.text) << U8(c.markup);
        EXPECT_EQ(MarkupToTextFastUtf8(U8(c.markup)), c.text) << "as UTF-8: " << U8(c.markup);
    }
}

// With no closing bracket anywhere, each opening is dropped and the text after it kept. The size
// matters: a scanner that went one call deeper for each opening could run out of stack, and one
// that searched to the end each time would take very long.
TEST(MarkupToTextFast, SurvivesAMillionStrayOpenings) {
    std::u16string markup(1'000'000, u'<');
    markup += u"tail";
    EXPECT_EQ(MarkupToTextFast(markup), u"tail");

    std::u16string mixed;
    // Letters between the openings check that text is kept all along the input, not just at its
    // end: 600,000 units go in and 400,000 come out.
    for (int i = 0; i < 200'000; ++i) mixed += u"a<b";
    EXPECT_EQ(MarkupToTextFast(mixed), [] {
        std::u16string expected;
        for (int i = 0; i < 200'000; ++i) expected += u"ab";
        return expected;
    }());
}

TEST(MarkupToText, FallsBackToTheScannerOnlyWhenTheEngineGivesNothing) {
    EXPECT_EQ(MarkupToText(u"a<br>b", SpeedFirst), u"a\r\nb");
    // Nested deeper than any browser nests, the page is refused by the engine; the scanner still
    // reads it, and its text is what accuracy first gives.
    std::u16string deep = u"<html><body>";
    for (int k = 0; k < 600; ++k) deep += u"<div>";
    deep += u"deep text";
    // Secures the premise. If the engine began to accept 600 nested elements, the comparison below
    // would no longer test the fallback.
    ASSERT_EQ(MarkupToTextByEngine(deep), u"");
    std::u16string scanned = MarkupToTextFast(deep);
    // Rules out that the last comparison passes merely because both texts are empty.
    ASSERT_NE(scanned.find(u"deep text"), std::u16string::npos);
    EXPECT_EQ(MarkupToText(deep, AccuracyFirst), scanned);
    // Where the engine gives text, that text stands, even when the scanner reads more.
    std::u16string hidden = u"<html><body><p>shown</p><p style='display:none'>hidden</p></body></html>";
    // The two readers must disagree on this page, or the next checks could not tell whose text was
    // returned.
    ASSERT_NE(MarkupToTextFast(hidden).find(u"hidden"), std::u16string::npos);
    EXPECT_EQ(MarkupToText(hidden, AccuracyFirst), MarkupToTextByEngine(hidden));
    EXPECT_EQ(MarkupToText(hidden, AccuracyFirst).find(u"hidden"), std::u16string::npos);
}

}  // namespace
