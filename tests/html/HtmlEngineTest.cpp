// Markup in, body text out. Each expected text is what Chromium gives for document.body.innerText
// of the same page (XHTML pages served as application/xhtml+xml), line feeds written as "\n".

#include "html/HtmlEngine.h"
#include "html/InternalSubset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/TestFiles.h"

namespace {

struct Case {
    const char* body;      // the body's content, or a whole page for the page tests
    const char* expected;  // line feeds as "\n"
};

// The namespace matters: with it a well-formed page is read as XHTML. A body that breaks
// well-formedness sends the same page to the HTML parser instead.
std::u16string Xhtml(const std::string& body) {
    return U16(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html>\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Title</title></head><body>" +
        body + "</body></html>");
}

// Without the XHTML namespace the page is read by HTML rules even when its body happens to be
// well-formed.
std::u16string Html(const std::string& body) {
    return U16("<!DOCTYPE html><html><head><title>Title</title></head><body>" + body + "</body></html>");
}

// Turns the tables' "\n" into the CR LF the engine writes, so "a\nb" is compared as "a\r\nb". An
// expected text must not contain CR LF already, or the CR would be doubled.
std::u16string CrLf(const char* expected) {
    std::u16string out;
    for (char16_t c : U16(expected)) {
        if (c == u'\n') out += u'\r';
        out += c;
    }
    return out;
}

// Every page is also rendered in sections as small as they come, wherever it can be cut: the
// text must be the same.
void ExpectAll(const Case* begin, const Case* end, std::u16string (*page)(const std::string&)) {
    for (const Case* c = begin; c != end; ++c) {
        std::u16string markup = page(c->body);
        // Both sides are compared as UTF-8 so that a failure prints readable text.
        EXPECT_EQ(U8(RenderBodyText(markup)), U8(CrLf(c->expected))) << c->body;
        // The 1 asks for the smallest possible sections. An empty result means the page cannot be
        // cut, and then the whole-page check above stands alone.
        if (auto sectioned = RenderBodyTextInSections(U8(markup), 1)) {
            EXPECT_EQ(U8(*sectioned), U8(CrLf(c->expected))) << "in sections: " << c->body;
        }
    }
}

// N is deduced from the table, so cases can be added without keeping a count.
template <std::size_t N>
void ExpectXhtml(const Case (&cases)[N]) {
    ExpectAll(cases, cases + N, Xhtml);
}

template <std::size_t N>
void ExpectHtml(const Case (&cases)[N]) {
    ExpectAll(cases, cases + N, Html);
}

template <std::size_t N>
void ExpectPages(const Case (&cases)[N]) {
    // The body already is the whole page here, so it is only converted. The lambda captures
    // nothing, which lets it pass as a plain function pointer.
    ExpectAll(cases, cases + N, [](const std::string& page) { return U16(page); });
}

// A paragraph asks for two line feeds around it, a div or heading for one. Requests that meet
// merge into the largest, so an empty p between two others adds nothing. A br is a line feed of
// its own and does not merge: "a<br/>" at the end of a p followed by another p gives 1 + 2 = 3.
TEST(HtmlEngine, BreaksLinesAroundBlocksParagraphsAndBr) {
    const Case cases[] = {
        {"<div><div>a</div><div>b</div></div>", "a\nb"},
        {"<div>x<p>a</p>y</div>", "x\n\na\n\ny"},
        {"<p>a</p><p></p><p>b</p>", "a\n\nb"},
        {"<h1>T</h1>text<ul><li>one</li><li>two</li></ul><hr/>end", "T\ntext\none\ntwo\nend"},
        {"<div>a<span>b<div>c</div>d</span>e</div>", "ab\nc\nde"},
        {"<p>a<br/></p><p>b</p>", "a\n\n\nb"},
        {"<h2>T<br/></h2><p>x</p>", "T\n\n\nx"},
        {"<p><br/>x</p>", "\nx"},
        {"<br/><p>a</p><br/>", "\n\n\na\n\n\n"},
        {"<p>a<br/><br/>b</p>", "a\n\nb"},
        {"<div>a<hr/>b</div>", "a\nb"},
        {"<p>a</p><hr/><hr/><p>b</p>", "a\n\nb"},
        {"<blockquote><p>q</p></blockquote><dl><dt>t</dt><dd>d</dd></dl>", "q\n\nt\nd"},
        {"<ol><li><p>p in li</p></li><li>plain</li></ol>", "p in li\n\nplain"},
        {"<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>", "a\nb\nc"},
        {"<center>c</center><address>ad</address><figure><img src=\"a\"/><figcaption>cap</figcaption></figure>",
         "c\nad\ncap"},
    };
    ExpectXhtml(cases);
}

// Collapsing runs across element borders: in "a <b> b</b>" the second space goes, though it sits
// in another element. An image or a hidden span counts as content between two spaces, so both
// stay. U+00A0 and U+3000 are never collapsed, and a line feed right after U+200B vanishes.
TEST(HtmlEngine, CollapsesWhiteSpaceAsCssDoes) {
    const Case cases[] = {
        {"<p><b>a</b> <i>b</i></p>", "a b"},
        {"<p>a <b> b</b></p>", "a b"},
        {"<p>a<span> </span>b</p><p>a<span></span> b</p><p>a <span></span>b</p>", "a b\n\na b\n\na b"},
        {"<p>  a  </p>\n<p>\n  b\n</p>", "a\n\nb"},
        {"<p>\t leading tab</p><p>trailing \t</p>", "leading tab\n\ntrailing"},
        {"<p>line one\nline two</p><p>中文\n中文</p>", "line one line two\n\n中文 中文"},
        {"<p>a <br/> b</p><p>a<br/>\n  b</p>", "a\nb\n\na\nb"},
        {"<div><span>a </span><div>b</div></div>", "a\nb"},
        {"<p>a</p>   <span>  </span>   <p>b</p>", "a\n\nb"},
        {"<div>  <span>a</span>  <span>b</span>  </div>", "a b"},
        {"<p>x</p>\n\n<p>y</p>\ntext\n<p>z</p>", "x\n\ny\n\ntext\n\nz"},
        {"<p>a&#160;&#160;b</p><p>中文 中文\u3000全角</p>", "a\u00A0\u00A0b\n\n中文 中文\u3000全角"},
        {"<p>a\u00AD b \u200B c</p><p>\u200B\nx</p>", "a\u00AD b \u200B c\n\n\u200Bx"},
        {"<p>a <img src=\"x.png\" alt=\"\"/> b</p><p><img src=\"z\"/> c</p>", "a  b\n\n c"},
        {"<p><span style=\"display:inline-block\">  x  </span>  <span style=\"display:inline-block\">y</span></p>",
         "x y"},
        {"<p>a<span style=\"display:inline-block\"><p>x</p></span> b</p>", "a\n\nx\n\n b"},
        {"<p>a <span style=\"float:right\">F</span> b</p><p>a<span style=\"float:left\">F</span> b</p>",
         "a \nF\nb\n\na\nF\n b"},
        {"<p>a <span style=\"visibility:hidden\">x</span> b</p>", "a  b"},
    };
    ExpectXhtml(cases);
}

// In the two adjoining pre blocks, one line feed ends the first, one is the block break and two
// start the second, which makes four. Unlike HTML, XML keeps a line feed directly after the pre
// tag. With pre-line, spaces collapse but line feeds stay.
TEST(HtmlEngine, KeepsWhiteSpaceWherePreformatted) {
    const Case cases[] = {
        {"<pre>  a\n  b</pre>", "  a\n  b"},
        {"<p>tab\there</p><pre>tab\there</pre>", "tab here\n\ntab\there"},
        {"<pre>a\n</pre><pre>\n\nb</pre>", "a\n\n\n\nb"},
        {"<p>a<span style=\"white-space:pre\">  b  </span>c</p>", "a  b  c"},
        {"<p style=\"white-space:pre-line\">a   b\n  c</p>", "a b\nc"},
        {"<p style=\"white-space:pre-wrap\">a  \n  b  </p>", "a  \n  b  "},
        {"<p>x <span style=\"white-space:pre\">\n</span> y</p>", "x \ny"},
        {"<style>code{white-space: pre-wrap;}</style><p><code>a  b\n c</code> d</p>", "a  b\n c d"},
    };
    ExpectXhtml(cases);
}

// A tab goes between cells and a line feed between rows, also from one row group to the next, but
// none after the last. They are text, not break requests, so they do not merge: after row "h"
// comes 1 line feed plus the paragraph's 2, giving 3. An empty cell keeps its tab, while a cell
// with display:none loses it.
TEST(HtmlEngine, SeparatesTableCellsWithTabsAndRowsWithLineFeeds) {
    const Case cases[] = {
        {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>", "a\tb\nc\td"},
        {"<table>\n <tr>\n  <td> a </td>\n  <td> b </td>\n </tr>\n</table>", "a\tb"},
        {"<table><thead><tr><th>h</th></tr></thead><tbody><tr><td><p>a</p></td><td>b</td></tr></tbody></table>after",
         "h\n\n\na\n\n\tb\nafter"},
        {"<table><caption>cap</caption><colgroup><col/></colgroup><tr><td>a</td></tr></table>", "cap\na"},
        {"<table><tbody><tr><td>a</td></tr></tbody><tbody></tbody><tfoot><tr><td>f</td></tr></tfoot></table>", "a\nf"},
        {"<table><tr><td>a<table><tr><td>i</td><td>j</td></tr></table></td><td>b</td></tr></table>", "a\ni\tj\n\tb"},
        {"<p>x</p><table><tr><td></td><td></td></tr><tr><td></td></tr></table><p>y</p>", "x\n\n\t\n\n\ny"},
        {"<table><tr><td>a</td><td> </td><td>c</td></tr></table>", "a\t\tc"},
        {"<table><tr><td>a<br/></td><td>b</td></tr></table>", "a\n\tb"},
        {"<table><tr><td>a</td><td style=\"display:none\">b</td></tr></table>", "a"},
        {"<p>x</p><table><tr><td>a</td></tr></table><table><tr><td>b</td></tr></table>", "x\n\na\nb"},
        {"<table style=\"display:inline-table\"><tr><td>a</td></tr></table>x", "ax"},
        {"<p>a<span style=\"display:table-cell\">c1</span><span style=\"display:table-cell\">c2</span>b</p>",
         "ac1\tc2b"},
    };
    ExpectXhtml(cases);
}

// Worked out from the innerText rules with MathML Core's display values (mtr a table row, mtd a
// table cell, the tokens in them blocks of math).
TEST(HtmlEngine, LaysOutMathMlTablesAsTables) {
    // Each token is a block, so breaks surround the separators. Between 2 and 3 stand the break
    // after 2, the row's own line feed and the break before 3, three in all.
    const Case cases[] = {
        {"<p>m: <math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mtable><mtr><mtd><mn>1</mn></mtd><mtd><mn>2</mn>"
         "</mtd></mtr>\n<mtr><mtd><mn>3</mn></mtd><mtd><mrow><mn>4</mn><mo>+</mo><mn>5</mn></mrow></mtd></mtr>"
         "</mtable></math></p>",
         "m: \n1\n\t\n2\n\n\n3\n\t\n4\n+\n5"},
    };
    ExpectXhtml(cases);
}

// With display:none the whole subtree goes, whereas a descendant of a visibility:hidden element
// can turn itself visible again, as "v" does. An unknown display value is ignored, so the "none"
// before oeb-page-head still applies. A closed details shows its summary alone. A single-letter mi
// becomes mathematical italic, x turning into U+1D465, while numbers and operators stay as
// written.
TEST(HtmlEngine, LeavesOutWhatIsNotRendered) {
    const Case cases[] = {
        {"<p hidden=\"\">x</p><p>y</p><p>one<span hidden=\"\">two</span>three</p>", "y\n\nonethree"},
        {"<p>a<script>x</script><style>p{}</style>b</p>", "ab"},
        {"<p>a<span style=\"display:none\">x</span>b</p><p style=\"display: none; display: oeb-page-head\">z</p>",
         "ab"},
        {"<p style=\"visibility:hidden\">hid</p><p>x <span style=\"visibility:hidden\"><span "
         "style=\"visibility:visible\">v</span> h</span> y</p>",
         "x v y"},
        {"<p><ruby>漢<rp>(</rp><rt>かん</rt><rp>)</rp></ruby>字</p>", "漢かん字"},
        {"<details><summary>S</summary><p>hidden</p></details><details open=\"\"><summary>S2</summary><p>shown</p>"
         "</details>",
         "S\nS2\n\nshown"},
        {"<p>x<input type=\"text\" value=\"v\"/>y<button>Go</button>z<textarea>ta</textarea></p>", "xyGoz"},
        {"<audio controls=\"\">fallback</audio><video>vfb</video><object "
         "data=\"x.svg\">ofb</object><iframe>ifb</iframe>",
         ""},
        {"<dialog>d</dialog><dialog open=\"\">o</dialog><input type=\"hidden\" value=\"v\"/>", "o"},
        {"<p>pick <select><option>one</option><option> two  three </option></select> done</p>",
         "pick \none\ntwo three\n done"},
        {"<div>a<option>o1</option>b</div><select><optgroup label=\"g\"><option>x</option></optgroup><option>y</option>"
         "</select>",
         "a\no1\nb\nx\ny"},
        {"<p>before</p><svg xmlns=\"http://www.w3.org/2000/svg\"><title>t</title><text>svg text</text><g><text>two"
         "</text></g></svg><p>after</p>",
         "before\n\nsvg text\ntwo\n\nafter"},
        {"<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mi>x</mi><mo>=</mo><mn>2</mn></math> after",
         "\U0001D465\n=\n2\n after"},
    };
    ExpectXhtml(cases);
}

// mathvariant="normal" keeps an identifier's letter upright, as the page's styles can; no other
// variant changes the text.
TEST(HtmlEngine, ShowsMathIdentifiersUprightWhereMathVariantIsNormal) {
    // The attribute value matches in any letter case but not with a leading space, and it has no
    // effect when set on an enclosing mrow. It ranks below the page's styles: math-auto in the
    // style makes "d" italic again despite mathvariant="normal", and uppercase turns "g" into "G".
    const Case cases[] = {
        {"<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mi mathvariant=\"normal\">x</mi><mi "
         "mathvariant=\"NORMAL\">"
         "y</mi><mi mathvariant=\"normal\">Γ</mi><mi mathvariant=\" normal\">c</mi><mi mathvariant=\"bold\">z</mi>"
         "<mrow mathvariant=\"normal\"><mi>f</mi></mrow></math>",
         "x\ny\nΓ\n\U0001D450\n\U0001D467\n\U0001D453"},
        {"<style>mi.n { text-transform: none }</style><math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mi "
         "class=\"n\">"
         "e</mi><mi mathvariant=\"normal\" style=\"text-transform: math-auto\">d</mi><mi mathvariant=\"normal\" "
         "style=\"text-transform: uppercase\">g</mi></math>",
         "e\n\U0001D451\nG"},
    };
    ExpectXhtml(cases);
    // The HTML parser recognises math without a namespace declaration, and the attribute works
    // unquoted as well.
    const Case html[] = {
        {"<math><mi mathvariant=normal>x</mi><mi>y</mi></math>", "x\n\U0001D466"},
    };
    ExpectHtml(html);
}

// Covers the cascade: !important beats a later rule, and a class beats a later element selector. A
// list item set to inline loses its breaks, yet an inline p keeps its blank line, because that
// comes from the element and not from its display value. Floated, absolutely positioned and flex
// or grid children stand on lines of their own. Capitalize starts a new word after a hyphen but
// not after an apostrophe.
TEST(HtmlEngine, AppliesThePagesOwnStyles) {
    const Case cases[] = {
        {"<style>span.u { text-transform: uppercase } div.c span { display: block }</style><p><span "
         "class=\"u\">up</span></p><div class=\"c\">x<span>y</span>z</div>",
         "UP\n\nx\ny\nz"},
        {"<style>#i{display:none} .a.b{display:none} div > span{display:block} p span.k{text-transform:capitalize}"
         "</style><p id=\"i\">gone</p><p class=\"a b\">gone2</p><p class=\"a\">kept</p><div><span>blk</span><i><span>"
         "inl</span></i></div><p><span class=\"k\">hello world-wide o'neil</span></p>",
         "kept\n\nblk\ninl\n\nHello World-Wide O'neil"},
        {"<style>p{display:none !important} p{display:block}</style><p>imp</p><div>d</div>", "d"},
        {"<style>.x{display:block} span{display:none}</style><span class=\"x\">wins</span>", "wins"},
        {"<style>li { display: inline }</style><ul><li>a</li> <li>b</li></ul>", "a b"},
        {"<p style=\"display:inline\">i1</p><p style=\"display:inline\">i2</p>", "i1\n\ni2"},
        {"<p>a<span style=\"display:block\">b</span>c</p><span style=\"display:list-item\">li</span>", "a\nb\nc\n\nli"},
        {"<p>a <span style=\"position:absolute\">P</span></p>", "a\nP"},
        {"<div style=\"display:grid\">a <b>b</b> c</div><div style=\"display:flex\">  text  <span>s</span>  </div>",
         "a\nb\nc\ntext\ns"},
        {"<p>a<span style=\"display:contents\">b<p>c</p></span>d</p>", "ab\n\nc\n\nd"},
    };
    ExpectXhtml(cases);
}

// In XML a self-closed element really is closed, so "y" is not inside the a and "z" is not inside
// the div. Raw CR LF and lone CR become line feeds before layout, and a CR written as &#13; then
// collapses like a space.
TEST(HtmlEngine, ReadsWellFormedXmlAsXhtml) {
    const Case cases[] = {
        {"<p>x<a id=\"n\"/>y</p><div/>z", "xy\n\nz"},
        {"<p><![CDATA[a < b & c]]></p>", "a < b & c"},
        {"<p>caf&#233; &#x4E2D;&#13;x &amp;&lt;</p>", "café 中 x &<"},
        {"<p>a\r\nb</p><pre>c\r\nd\re</pre>", "a b\n\nc\nd\ne"},
        {"<pre>\nline</pre>", "\nline"},
        {"<P>upper</P><p>lower</p>", "upper\n\nlower"},
        {"<p>a&nbsp;&nbsp;b &eacute;</p>", "a\u00A0\u00A0b é"},  // HTML 4 names count as known
    };
    ExpectXhtml(cases);
    // As HTML, the self-closed title would take the rest of the page as its text. The epub:switch
    // elements have no meaning to the engine, so both of their branches are shown inline.
    const Case pages[] = {
        {"<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title/></head><body><p>after empty "
         "title</p></body></html>",
         "after empty title"},
        {"<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\"><body><p>a<epub:"
         "switch><epub:case>c</epub:case><epub:default>d</epub:default></epub:switch>b</p></body></html>",
         "acdb"},
    };
    ExpectPages(pages);
}

// Puts the subset inside the DOCTYPE. The closing "]>" it writes is what the refusal test looks
// for in the rendered text.
std::string WithSubset(const std::string& subset, const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE html [\n" + subset +
           "\n]>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>T</title></head><body>" + body +
           "</body></html>";
}

TEST(HtmlEngine, ExpandsEntitiesOfTheInternalSubset) {
    // The first declaration of a name wins, so `who` stays "World" despite "Second", and the one
    // inside a comment does not count. `greet` needs expansion within an expansion, and `bold`
    // contains markup that must become elements.
    const std::string subset =
        "<!ENTITY who \"World\"><!-- <!ENTITY who \"Comment\"> --><!ENTITY greet 'Hello, &who;'>"
        "<!ENTITY bold \"<b>bold</b> &#x4E2D;\"><!ENTITY who \"Second\"><!ELEMENT p ANY><!ENTITY % pe \"x\">";
    // References are expanded in content and attribute values, but inside comments and CDATA they
    // stay as written, hence the literal "&who;" of the second case.
    const std::pair<std::string, const char*> cases[] = {
        {WithSubset(subset, "<p>&greet;!</p><p>&bold; &amp; &eacute;</p>"), "Hello, World!\n\nbold 中 & é"},
        {WithSubset(subset, "<p title=\"&who;\"><!-- &who; --><![CDATA[&who;]]></p>"), "&who;"},
        {WithSubset("", "<p>&nbsp;x</p>"), "\u00A0x"},
        // An external entity is never fetched: its reference in content yields nothing.
        {WithSubset("<!ENTITY ext SYSTEM \"file:///etc/passwd\"><!ENTITY pub PUBLIC \"-//X//Y\" \"pub.ent\">"
                    "<!ENTITY in \"x&ext;y\"><!ENTITY pic SYSTEM \"pic.png\" NDATA png>",
                    "<p title=\"a>b\">a&ext;b &in; <b>&pub;</b>c</p>"),
         "ab xy c"},
    };
    for (const auto& [page, expected] : cases) EXPECT_EQ(U8(RenderBodyText(U16(page))), U8(CrLf(expected))) << page;
}

TEST(HtmlEngine, ReadsPagesWhoseEntitiesCannotBeExpandedAsHtml) {
    std::string laughs = "<!ENTITY a \"lol\">";
    // Each entity from b to k refers ten times to the one before it. After ten steps &k; would
    // stand for 10^10 copies of "lol", or 30 billion characters.
    for (char c = 'b'; c <= 'k'; ++c)
        laughs += std::string("<!ENTITY ") + c + " \"" + [&] {
            std::string refs;
            for (int i = 0; i < 10; ++i) refs += std::string("&") + static_cast<char>(c - 1) + ";";
            return refs;
        }() + "\">";
    // No nesting here: 1,000 references to a value of 100,000 characters would make 100 million,
    // so a limit on depth alone would not catch it.
    std::string wide = "<!ENTITY big \"" + std::string(100'000, 'w') + "\">";
    std::string manyBig, manyExt, manyNone;
    for (int i = 0; i < 1000; ++i) manyBig += "&big;", manyExt += "&ext;", manyNone += "&none;";
    // References that yield nothing still take time: a million of them are too many as well.
    std::string none = "<!ENTITY ext SYSTEM \"ext.ent\"><!ENTITY none \"" + manyExt + "\">";
    const std::pair<std::string, std::string> pages[] = {
        {"billion laughs", WithSubset(laughs, "<p>&k;</p>")},
        {"quadratic blow-up", WithSubset(wide, "<p>" + manyBig + "</p>")},
        {"recursion", WithSubset("<!ENTITY x \"&y;\"><!ENTITY y \"a&x;\">", "<p>&x;</p>")},
        {"a million references that yield nothing", WithSubset(none, "<p>" + manyNone + "</p>")},
        {"external entity in an attribute value",
         WithSubset("<!ENTITY ext SYSTEM \"ext.ent\">", "<p title=\"a>b&ext;\">t</p>")},
        {"unparsed entity", WithSubset("<!ENTITY pic SYSTEM \"pic.png\" NDATA png>", "<p>&pic;</p>")},
        {"parameter entity reference", WithSubset("<!ENTITY % p \"<!ENTITY q 'x'>\"> %p;", "<p>&q;</p>")},
    };
    // Every page is checked twice: the expansion itself must be refused, and rendering must fall
    // back to the HTML parser. That parser ends the DOCTYPE at the first ">" inside the subset, so
    // the later "]>" turns up as body text.
    for (const auto& [what, page] : pages) {
        std::string expanded;
        EXPECT_EQ(ExpandInternalEntities(page, expanded), EntityExpansion::Refused) << what;
        std::u16string text = RenderBodyText(U16(page));
        EXPECT_NE(text.find(u"]>"), std::u16string::npos) << what << ": the HTML parser shows the subset's end";
        // The longest text expected is a little over 6,000 characters, a thousand "&none;" as
        // written, so 10,000 leaves room for it but not for an expansion.
        EXPECT_LT(text.size(), 10000u) << what << ": the page as written, nothing expanded";
    }
}

TEST(HtmlEngine, ReadsAnythingElseAsHtml) {
    // These follow the HTML parser's repairs. A line feed right after the pre tag is dropped,
    // </br> counts as another br, and p, li, td and tr close implicitly. The slash in <div/> is
    // ignored. Text directly inside a table moves in front of it. "&noti;" is read as "&not"
    // followed by "i;", giving "¬i;".
    const Case cases[] = {
        {"<pre>\nline</pre>", "line"},
        {"<p>a<br></br>b", "a\n\nb"},
        {"<p>one<p>two<div>three</div>", "one\n\ntwo\n\nthree"},
        {"<table><tr><td>a<td>b<tr><td>c</table>", "a\tb\nc"},
        {"<ul><li>one<li>two</ul><dl><dt>t<dd>d</dl>", "one\ntwo\nt\nd"},
        {"a<b>b<p>c</b>d</p>", "ab\n\ncd"},
        {"<div/>text after self-closed div<span/>more", "text after self-closed divmore"},
        {"<p>x &amp y &copy; &notin; &noti; z</p>", "x & y © ∉ ¬i; z"},
        {"<table>stray<tr><td>a</td></tr></table>", "stray\na"},
        {"<title>in body</title>text<noembed>ne</noembed>", "text"},
        {"<select><option>a<option>b</select><datalist><option>z</option></datalist>", "a\nb"},
        {"text<svg><text x=\"0\">t1<tspan>t2</tspan></text><foreignObject><p>fo</p></foreignObject></svg>end",
         "text\nt1t2\n\nfo\n\nend"},
        {"<math><mi>x</mi><mi>sin</mi><mn>1</mn></math>", "\U0001D465\nsin\n1"},
    };
    ExpectHtml(cases);
    // Shows what makes a page fall back to HTML: a bare ampersand, an unknown entity or a missing
    // namespace. In the first two XHTML-like pages the div stays open around "x", which leaves the
    // text unchanged.
    const Case pages[] = {
        {"<p>no html element at all</p>", "no html element at all"},
        // Not well-formed: the empty div opens an element, as in any HTML page.
        {"<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>a & b</p><div/>x</body></html>", "a & b\n\nx"},
        {"<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>a &unknown; b</p><div/>x</body></html>",
         "a &unknown; b\n\nx"},
        // Well-formed but without an XHTML body: read as HTML, where </br> is a second br.
        {"<html><body><p>a<br></br>b</p></body></html>", "a\n\nb"},
    };
    ExpectPages(pages);
}

TEST(HtmlEngine, GivesEmptyTextWhenTheBodyShowsNone) {
    const Case cases[] = {
        {"", ""},
        {"<div><img src=\"cover.jpg\" alt=\"Cover\"/></div>", ""},
        {"  \n <p> </p> ", ""},
        {"<script>document.write('x')</script>", ""},
    };
    ExpectXhtml(cases);
    EXPECT_EQ(RenderBodyText(u""), u"");
    // A frameset takes the place of the body, so there is no body text to show.
    EXPECT_EQ(RenderBodyText(u"<html><head><title>T</title></head><frameset><frame src='a'/></frameset></html>"), u"");
}

TEST(HtmlEngine, SurvivesHostileMarkup) {
    // 100,000 levels, enough to exhaust the stack of a parser or renderer that recurses per
    // element.
    std::string divs, closes;
    for (int i = 0; i < 100000; ++i) divs += "<div>", closes += "</div>";
    EXPECT_EQ(RenderBodyText(Xhtml(divs + "deep" + closes)), u"deep") << "an XML tree of any depth";
    // Refusal shows up as empty text, not as an exception, so the depth checks below also rely on
    // text being present.
    EXPECT_EQ(RenderBodyText(Html(divs + "deep")), u"") << "HTML nested deeper than browsers nest it is refused";

    std::string anchors = "<p>a & b";  // not well-formed, so read as HTML
    // In HTML the slash is ignored and each a opens a link, but the next a closes it, so depth
    // does not grow with the count.
    for (int i = 0; i < 2000; ++i) anchors += "<a id=\"p" + std::to_string(i) + "\"/>x";
    std::u16string text = RenderBodyText(Html(anchors));
    // "a & b" is 5 characters, and each of the 2,000 links is followed by one "x".
    EXPECT_EQ(text.size(), 5 + 2000u) << "links that close each other do not nest";
    std::string sloppy;
    for (int i = 0; i < 3000; ++i) sloppy += "<p><font color=red>x</p><p>p<ul><li>y<li>z</ul><dl><dt>a<dd>b</dl>";
    text = RenderBodyText(Html(sloppy));
    // The letter b occurs only in the dd of each round, so 3,000 of them prove that no round was
    // lost. A page refused for its depth would give none.
    EXPECT_EQ(std::count(text.begin(), text.end(), u'b'), 3000) << "implied end tags keep such pages shallow";
    std::string rows = "<table>";
    for (int i = 0; i < 3000; ++i) rows += "<tr><td>a<td>b";
    text = RenderBodyText(Html(rows));
    // Two cells a row need one tab, so 3,000 rows give 3,000 tabs.
    EXPECT_EQ(std::count(text.begin(), text.end(), u'\t'), 3000) << "each row closes the one before";

    // Ten million characters in an attribute must be read past without reaching the text.
    EXPECT_EQ(RenderBodyText(Xhtml("<p title=\"" + std::string(10'000'000, 'a') + "\">t</p>")), u"t");

    // The NUL is appended as a char16_t because a C string literal passed through Xhtml would end
    // at it.
    std::u16string withNul = Xhtml("<p>a") + u'\0' + U16("b</p>");
    EXPECT_EQ(RenderBodyText(withNul), u"ab") << "a NUL makes the page HTML, whose parser drops it";
    // The high surrogate is followed by "b" and the low one by a tag, so neither finds a partner
    // and each becomes one U+FFFD.
    std::u16string loneSurrogates = Xhtml("<p>a") + u'\xD800' + u"b" + u'\xDC00' + U16("</p>");
    EXPECT_EQ(RenderBodyText(loneSurrogates), u"a\uFFFDb\uFFFD");

    // Input that stops inside a tag, comment or CDATA section loses the unfinished part, but a
    // lone "<" is text. Numeric references 128 and 150 follow HTML's replacement table and give
    // the euro sign and the en dash, and a surrogate reference gives U+FFFD.
    const Case broken[] = {
        {"<p>a<b>b<i", "ab"},
        {"<", "<"},
        {"<!--", ""},
        {"<![CDATA[x", ""},
        {"</p></p></html>x", "x"},
        {"<table><td>a<tr><th>b", "a\nb"},
        {"<svg><foreignObject><math><mi><table>x", "\U0001D465"},
        {"<p>a&#xD800;b&#128;&#x80;&#150;</p>", "a\uFFFDb€€–"},
    };
    ExpectPages(broken);
}

}  // namespace
