/*
 * Writes small package and NCX texts to a temporary folder, points a fresh book at them and
 * compares what the two readers leave behind. ReadPackageDocument fills the book's own fields,
 * spine and manifest; AppendNavigationTitles adds lines to a string the caller passes in. Both
 * take the file's path from the book, so packagePath or navPath has to be set before the call.
 * Several expected values follow from searches that run forward through sibling elements and do
 * not turn back.
 */
#include "epub/PackageDocument.h"

#include <gtest/gtest.h>

#include "epub/NavigationTitles.h"
#include "book/EpubBook.h"
#include "xml/XmlCursor.h"
#include "support/TestFiles.h"

namespace {

// One package text and what the book must hold after reading it. ids and hrefs run in step, one
// entry per manifest item, with an empty string where the attribute is absent: the item with id b
// and no href gives b and an empty href.
struct PackageCase {
    const char* what;
    std::string opf;
    std::vector<std::u16string> fields;  // title, creator, publisher, description
    std::vector<std::u16string> spine;
    std::vector<std::u16string> ids, hrefs;
};

// Binds the dc prefix but gives the package element no namespace, so the cases that start with it
// are matched by plain names. Each of them adds its own closing tag; the one that must not parse
// leaves it out.
const std::string kOpen = "<package xmlns:dc='http://purl.org/dc/elements/1.1/'>";

TEST(ReadPackageDocument, ReadsWhatStandsWhereTheSearchesLook) {
    // Fields are searched in the order title, creator, publisher, description, each from where the
    // last hit stood. With the creator first, the title is found behind it and no creator follows,
    // so the creator stays empty. A search without a hit does not use up the siblings: where no
    // publisher exists, the description is still found after the creator. An itemref without a
    // usable idref is dropped, while a manifest item lacking an attribute is kept.
    const PackageCase cases[] = {
        {"all in order",
         kOpen + "<metadata><dc:title> T &amp; U\n</dc:title><dc:creator>A</dc:creator><dc:publisher>P</dc:publisher>"
                 "<dc:description>D</dc:description></metadata><spine><itemref idref='a'/><itemref/>"
                 "<itemref idref=''/><x><itemref idref='deep'/></x><itemref idref='b'/></spine>"
                 "<manifest><item id='a' href='a.xhtml'/><item id='b'/><item href='c.xhtml'/></manifest></package>",
         {u" T & U\n", u"A", u"P", u"D"},
         {u"a", u"b"},
         {u"a", u"b", u""},
         {u"a.xhtml", u"", u"c.xhtml"}},
        {"creator before title",
         kOpen + "<metadata><dc:creator>A</dc:creator><dc:title>T</dc:title></metadata></package>",
         {u"T", u"", u"", u""},
         {},
         {},
         {}},
        {"description before publisher",
         kOpen + "<metadata><dc:title>T</dc:title><dc:creator>A</dc:creator><dc:description>D</dc:description>"
                 "<dc:publisher>P</dc:publisher></metadata></package>",
         {u"T", u"A", u"P", u""},
         {},
         {},
         {}},
        {"first of two creators",
         kOpen + "<metadata><dc:title>T</dc:title><dc:creator>A1</dc:creator><dc:creator>A2</dc:creator></metadata></"
                 "package>",
         {u"T", u"A1", u"", u""},
         {},
         {},
         {}},
        {"title with a child or empty",
         kOpen + "<metadata><dc:title>T<b>x</b></dc:title><dc:creator/></metadata></package>",
         {u"", u"", u"", u""},
         {},
         {},
         {}},
        {"wrapped metadata",
         kOpen + "<metadata><meta><dc:title>T</dc:title></meta></metadata></package>",
         {u"", u"", u"", u""},
         {},
         {},
         {}},
        {"prefixed sections",
         "<opf:package xmlns:opf='x'><opf:spine><opf:itemref idref='a'/></opf:spine><opf:manifest>"
         "<opf:item id='a' href='a.xhtml'/></opf:manifest></opf:package>",
         {u"", u"", u"", u""},
         {},
         {},
         {}},
        {"package namespace under a prefix, Dublin Core by prefix and as default namespace",
         "<opf:package xmlns:opf='http://www.idpf.org/2007/opf' xmlns:d='http://purl.org/dc/elements/1.1/'>"
         "<opf:metadata><d:title>T</d:title><creator xmlns='http://purl.org/dc/elements/1.1/'>A</creator>"
         "<opf:meta/><dc:description xmlns:dc='http://purl.org/dc/elements/1.1/'>D</dc:description></opf:metadata>"
         "<opf:spine><opf:itemref idref='a'/><itemref idref='b'/></opf:spine>"
         "<opf:manifest><opf:item id='a' href='a.xhtml'/><o:item xmlns:o='urn:other' id='x' href='x'/></opf:manifest>"
         "</opf:package>",
         {u"T", u"A", u"", u"D"},
         {u"a", u"b"},
         {u"a"},
         {u"a.xhtml"}},
        {"the first metadata element, prefixed or not",
         "<package xmlns:opf='http://www.idpf.org/2007/opf' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
         "<opf:metadata><dc:title>first</dc:title></opf:metadata><metadata><dc:title>second</dc:title></metadata></"
         "package>",
         {u"first", u"", u"", u""},
         {},
         {},
         {}},
        {"default namespace that is not the package's, read by name as before",
         "<package xmlns='urn:other' "
         "xmlns:dc='urn:other-dc'><metadata><dc:title>T</dc:title><title>U</title></metadata>"
         "<spine><itemref idref='a'/></spine></package>",
         {u"T", u"", u"", u""},
         {u"a"},
         {},
         {}},
        {"any root, sections in any order",
         "<book><manifest><item id='a' href='a.xhtml'/></manifest><spine><itemref idref='a'/></spine></book>",
         {u"", u"", u"", u""},
         {u"a"},
         {u"a"},
         {u"a.xhtml"}},
        {"not well-formed",
         kOpen + "<metadata><dc:title>T</dc:title></metadata><spine>",
         {u"", u"", u"", u""},
         {},
         {},
         {}},
    };
    TempFolder temp;
    for (const PackageCase& c : cases) {
        WriteBytes(temp / "content.opf", c.opf);
        EpubBook book(u"x.epub");
        book.packagePath = U16(temp / "content.opf");
        XmlCursor cursor;
        ReadPackageDocument(book, cursor);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments. For the text that is not well-formed the title must be empty although its
        // element is complete, so nothing read before the error may remain.
        EXPECT_EQ((std::vector<std::u16string>{book.title, book.creator, book.publisher, book.description}), c.fields)
            << c.what;
        EXPECT_EQ(book.spineIdrefs, c.spine) << c.what;
        std::vector<std::u16string> ids, hrefs;
        for (const ManifestItem& item : book.manifest) {
            ids.push_back(item.id);
            hrefs.push_back(item.href);
        }
        EXPECT_EQ(ids, c.ids) << c.what;
        EXPECT_EQ(hrefs, c.hrefs) << c.what;
    }
}

struct NavCase {
    const char* what;
    std::string ncx;
    std::u16string block;
};

// Each text found becomes one line ending in CR LF, and one more CR LF closes the block, even when
// nothing was found. Labels that are missing or empty give no line, and nested points are passed
// over: Part 1 with Ch 1 inside it lists just Part 1. With navMap ahead of docTitle, the title is
// found first and the map before it is missed.
TEST(AppendNavigationTitles, ListsTitleAuthorAndTopLevelLabels) {
    auto point = [](const std::string& label, const std::string& inner = "") {
        return "<navPoint><navLabel><text>" + label + "</text></navLabel>" + inner + "</navPoint>";
    };
    const NavCase cases[] = {
        {"title, author, three entries",
         "<ncx><head/><docTitle><text>T</text></docTitle><docAuthor><text>A</text></docAuthor><navMap>" + point("1") +
             point("2") + point("3") + "</navMap></ncx>",
         u"T\r\nA\r\n1\r\n2\r\n3\r\n\r\n"},
        {"two levels", "<ncx><navMap>" + point("Part 1", point("Ch 1")) + point("Part 2") + "</navMap></ncx>",
         u"Part 1\r\nPart 2\r\n\r\n"},
        {"missing and empty labels",
         "<ncx><navMap><navPoint/>" + point("") + "<navPoint><navLabel/></navPoint>" + point("x &amp; y") +
             "</navMap></ncx>",
         u"x & y\r\n\r\n"},
        {"label over two lines", "<ncx><navMap>" + point("first\n    second") + "</navMap></ncx>",
         u"first\n    second\r\n\r\n"},
        {"navMap before docTitle", "<ncx><navMap>" + point("1") + "</navMap><docTitle><text>T</text></docTitle></ncx>",
         u"T\r\n\r\n"},
        {"not well-formed", "<ncx><navMap>", u"\r\n"},
        {"prefixed NCX",
         "<ncx:ncx xmlns:ncx='http://www.daisy.org/z3986/2005/ncx/'><ncx:docTitle><ncx:text>T</ncx:text></ncx:docTitle>"
         "<ncx:navMap><ncx:navPoint><ncx:navLabel><ncx:text>1</ncx:text></ncx:navLabel></ncx:navPoint>" +
             point("2") + "</ncx:navMap></ncx:ncx>",
         u"T\r\n1\r\n2\r\n\r\n"},
        {"NCX prefix bound elsewhere", "<n:ncx xmlns:n='urn:other'><n:docTitle><n:text>T</n:text></n:docTitle></n:ncx>",
         u"\r\n"},
    };
    TempFolder temp;
    for (const NavCase& c : cases) {
        WriteBytes(temp / "toc.ncx", c.ncx);
        EpubBook book(u"x.epub");
        book.navPath = U16(temp / "toc.ncx");
        XmlCursor cursor;
        // Starting from a non-empty string shows that the titles are appended and that what stood
        // there stays.
        std::u16string text = u"before";
        AppendNavigationTitles(book, cursor, text);
        EXPECT_EQ(text, u"before" + c.block) << c.what;
    }
    // A book without a navigation path still gets the closing CR LF.
    EpubBook noNav(u"x.epub");
    XmlCursor cursor;
    std::u16string text;
    AppendNavigationTitles(noNav, cursor, text);
    EXPECT_EQ(text, u"\r\n");
}

}  // namespace
