// A large XHTML page parsed and rendered a section at a time: where the page is cut, what each
// section's document holds, and that the text is the whole page's whenever sections are used.

#include "html/HtmlEngine.h"
#include "html/PageSections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace {

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>T</title>"
    "<style>.u { text-transform: uppercase } .cell { display: table-cell } .none { display: none }</style>"
    "</head>";

std::string Page(const std::string& body) { return kHead + "<body class=\"b\">" + body + "</body></html>"; }

TEST(PageSections, CutsAfterElementEndsAndReopensWhatIsOpen) {
    const std::string page = Page("<div id=\"w\"><p>a</p><p>b</p></div><p>c</p>");
    PageSections s;
    ASSERT_TRUE(SplitPageSections(page, 1, s));
    EXPECT_EQ(s.head, kHead + "<body class=\"b\">");
    EXPECT_EQ(s.tail, "</body></html>");
    ASSERT_EQ(s.sections.size(), 5u);  // after each p, after the div, and the empty rest
    const std::vector<std::string_view> noneOpen, divTag = {"<div id=\"w\">"}, divName = {"div"};
    EXPECT_EQ(s.sections[0].bytes, "<div id=\"w\"><p>a</p>");
    EXPECT_EQ(s.sections[0].openAtStart, noneOpen);
    EXPECT_EQ(s.sections[0].openAtEnd, divName);
    EXPECT_EQ(s.sections[1].bytes, "<p>b</p>");
    EXPECT_EQ(s.sections[1].openAtStart, divTag);
    EXPECT_EQ(s.sections[2].bytes, "</div>");
    EXPECT_EQ(s.sections[2].openAtEnd, noneOpen);
    EXPECT_EQ(s.sections[4].bytes, "");
    EXPECT_EQ(SectionDocument(s, 1), kHead + "<body class=\"b\"><div id=\"w\"><p>b</p></div></body></html>");
    EXPECT_EQ(SectionDocument(s, 4), kHead + "<body class=\"b\"></body></html>");

    // Each section repeats the head and the open start tags: where they would be too long
    // together, no cut is made.
    const std::string bulky = "<div title=\"" + std::string(kMaxSectionPreamble, 'x') + "\">";
    ASSERT_TRUE(SplitPageSections(Page("<p>a</p>" + bulky + "<p>b</p><p>c</p></div><p>d</p>"), 1, s));
    ASSERT_EQ(s.sections.size(), 4u) << "after a, after the bulky div, after d, and the empty rest";
    EXPECT_EQ(s.sections[1].openAtStart, noneOpen);
    const std::string longHead = kHead + "<!--" + std::string(kMaxSectionPreamble, 'x') + "-->";
    EXPECT_FALSE(SplitPageSections(longHead + "<body><p>a</p><p>b</p></body></html>", 1, s)) << "a head too long";

    // Longer sections: a cut only once that many bytes have gone by.
    ASSERT_TRUE(SplitPageSections(page, 21, s));
    ASSERT_EQ(s.sections.size(), 2u);
    EXPECT_EQ(s.sections[0].bytes, "<div id=\"w\"><p>a</p><p>b</p>");
    EXPECT_EQ(s.sections[1].bytes, "</div><p>c</p>");
}

TEST(PageSections, LeavesPagesOfAnyOtherShapeWhole) {
    const std::string cases[] = {
        "<html><head><title>T</title></head></html>",                                         // no body
        "<html><frameset><frame src=\"a\"/></frameset><body><p>a</p><p>b</p></body></html>",  // frameset first
        "<h:html xmlns:h=\"http://www.w3.org/1999/xhtml\"><h:body><h:p>a</h:p><h:p>b</h:p></h:body></h:html>",
        "<!DOCTYPE html [<!ENTITY e \"x\">]><html><body><p>a</p><p>&e;</p></body></html>",  // internal subset
        Page("<p>a</p><style>p { display: none }</style><p>b</p>"),  // a style sheet for every section
        "<html><body><p>a</p><p>b</p>",                              // the body never ends
        Page("<p>a < b</p><p>c</p>"),                                // not XML
        Page("text and nothing to cut after"),
    };
    for (const std::string& page : cases) {
        PageSections s;
        EXPECT_FALSE(SplitPageSections(page, 1, s)) << page;
        EXPECT_TRUE(s.sections.empty());
    }
    PageSections s;
    ASSERT_TRUE(SplitPageSections(Page("<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>"), 1, s));
    EXPECT_EQ(s.sections.size(), 2u) << "a cut after the table, never inside it";
}

// Bodies whose text in sections must be taken and equal the whole page's, cut as small as they
// can be and at a coarser size.
TEST(PageSections, SectionsGiveTheWholePagesText) {
    const std::string bodies[] = {
        "<p>a</p><p>b</p>",
        "<div><p>one</p> <span>two</span>   three <b>four</b></div>five",
        "<p>x <b>y</b> <i>z</i>\n w</p>",
        "<pre>a\n<b>b</b>\n  c <i>d</i></pre><p>e</p>",
        "<div>a<br/>b<br/><br/>c</div>",
        "<div class=\"u\"><p>stra\xC3\x9F"
        "e <b>x</b></p><p>b</p></div>",
        "<p>a<span style=\"float: left\">F</span> b <i>c</i></p><p>d</p>",
        "<div style=\"display: contents\"><p>a</p><p>b</p></div>",
        "<p>a\xE2\x80\x8B\n<b>b</b>\nc</p>",
        "<p>a</p><table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table><p>b</p>",
        "<ul><li>one</li><li>two <em>2</em></li></ul><blockquote><p>q</p></blockquote>",
        std::string(40 * 5, ' ') +
            [] {
                std::string deep;
                for (int i = 0; i < 40; ++i) deep += "<div><p>" + std::to_string(i) + "</p>";
                for (int i = 0; i < 40; ++i) deep += "</div>";
                return deep;
            }(),
    };
    for (const std::string& body : bodies) {
        const std::string page = Page(body);
        const std::u16string whole = RenderBodyText(U16(page));
        for (std::size_t size : {1, 7}) {
            auto sectioned = RenderBodyTextInSections(page, size);
            ASSERT_TRUE(sectioned.has_value()) << body;
            EXPECT_EQ(U8(*sectioned), U8(whole)) << size << ": " << body;
        }
    }
}

// Where a box would look across a cut, or would not show its children one after another, the
// sections are refused and the page is rendered whole.
TEST(PageSections, RefusesSectionsWhoseBoxesDependOnEachOther) {
    const std::string bodies[] = {
        "<div class=\"cell\"><p>a</p><p>b</p></div>",
        "<span class=\"cell\">a</span><span class=\"cell\">b</span>",
        "<div class=\"none\"><p>a</p><p>b</p></div>",
        "<img src=\"x.png\"><p>a</p><p>b</p></img>",
    };
    for (const std::string& body : bodies) {
        EXPECT_FALSE(RenderBodyTextInSections(Page(body + "<p>z</p>"), 1).has_value()) << body;
        EXPECT_FALSE(RenderBodyText(U16(Page(body + "<p>z</p>"))).empty()) << body;
    }
}

// A page of more than 16 MiB takes the sections by itself, with the same text.
TEST(PageSections, LargePagesAreRenderedInSections) {
    std::string body = "<div class=\"w\">", expected;
    for (int i = 0; body.size() < (std::size_t{17} << 20); ++i) {
        std::string n = std::to_string(i);
        body += "<p>paragraph " + n + " <b>bold</b> \xE4\xB8\xAD</p>\n";
        expected += (i ? "\r\n\r\nparagraph " : "paragraph ") + n + " bold \xE4\xB8\xAD";
    }
    body += "</div>";
    std::string page = Page(body);
    ASSERT_TRUE(RenderBodyTextInSections(page, std::size_t{4} << 20).has_value());
    EXPECT_EQ(U8(RenderBodyTextUtf8(std::move(page), [] { return std::string(); })), expected);
}

}  // namespace
