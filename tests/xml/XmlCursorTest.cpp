/*
 * Pins down how XmlCursor loads markup and moves through it. A cursor stands inside a current
 * element, at first the root, and may have a current child: FindElement moves forward among the
 * children, EnterElement makes the current child the current element, and LeaveElement goes back
 * up. GetText reads the current child, while GetAttribute reads the current element. The tables of
 * cases take a fresh cursor for each document, so no position carries over.
 */
#include "xml/XmlCursor.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace {

struct LoadCase {
    const char* xml;
    bool wellFormed;
};

TEST(XmlCursor, AcceptsOnlyWellFormedDocuments) {
    // An undeclared entity does not spoil a document. A second root, text outside the root,
    // crossed or unclosed tags, a repeated attribute and an unquoted value do.
    const LoadCase cases[] = {
        {"<a/>", true},
        {"<?xml version='1.0'?><!DOCTYPE a><!-- c --><a>&nbsp;&undeclared;</a>", true},
        {"<a></a><b></b>", false},
        {"<a><b></a></b>", false},
        {"<a>", false},
        {"</a>", false},
        {"", false},
        {"text<a/>", false},
        {"<a/>text", false},
        {"<a b='1' b='2'/>", false},
        {"<a><b></b>", false},
        {"<a x=1/>", false},
    };
    for (const LoadCase& c : cases) {
        XmlCursor cursor;
        EXPECT_EQ(cursor.LoadText(c.xml), c.wellFormed) << c.xml;
    }
}

TEST(XmlCursor, WalksChildrenInOrderAfterTheLastFound) {
    XmlCursor cursor;
    ASSERT_TRUE(cursor.LoadText("<r><a>1</a><b>2</b><a>3</a><c><a>deep</a></c></r>"));
    // Loading leaves no current child, so there is nothing to enter until a search has succeeded.
    EXPECT_FALSE(cursor.EnterElement());
    ASSERT_TRUE(cursor.FindElement(u"b"));
    EXPECT_EQ(cursor.GetText(), u"2");
    // The search starts after b, so it passes over the first a and finds the one holding 3.
    ASSERT_TRUE(cursor.FindElement(u"a"));
    EXPECT_EQ(cursor.GetText(), u"3");
    EXPECT_FALSE(cursor.FindElement(u"a")) << "grandchildren are never searched";
    EXPECT_EQ(cursor.GetText(), u"3") << "a failed search keeps the position";
    // This works only because the failed search above left the cursor on the second a, with c
    // still ahead.
    ASSERT_TRUE(cursor.FindElement(u"c"));
    ASSERT_TRUE(cursor.EnterElement());
    ASSERT_TRUE(cursor.FindElement(u"a"));
    EXPECT_EQ(cursor.GetText(), u"deep");
    ASSERT_TRUE(cursor.LeaveElement());
    // Leaving makes c the current child again, and no a follows it. The two earlier ones lie
    // behind the cursor.
    EXPECT_FALSE(cursor.FindElement(u"a")) << "continues after the element that was current";
    // The cursor is back in the root, which has no parent to return to.
    EXPECT_FALSE(cursor.LeaveElement());
    cursor.ResetPosition();
    ASSERT_TRUE(cursor.FindElement(u"a"));
    EXPECT_EQ(cursor.GetText(), u"1");
}

TEST(XmlCursor, MatchesWholeNamesWithPrefixAndCase) {
    XmlCursor cursor;
    ASSERT_TRUE(cursor.LoadText("<r xmlns:dc='x'><dc:title>T</dc:title><Title>U</Title></r>"));
    // The prefix counts as part of the name and case matters, so neither dc:title nor Title
    // answers to "title".
    EXPECT_FALSE(cursor.FindElement(u"title"));
    EXPECT_TRUE(cursor.FindElement(u"dc:title"));
    EXPECT_FALSE(cursor.FindElement(u"title"));
    EXPECT_TRUE(cursor.FindElement(u"Title"));
}

TEST(XmlCursor, FindsByNamespaceWhateverThePrefix) {
    struct Case {
        const char* xml;
        const char16_t* name;
        const char16_t* found;  // the text of the element found, or nullptr when none is
        bool inS = false;       // searched among the children of the root's child s
    };
    // An element matches when its local name equals the part after the prefix asked for and its
    // namespace is urn:p, or when its whole name is the one asked for. Asking for d:m therefore
    // finds x:m if x is bound to urn:p, and also d:m bound to urn:other. Between two matches,
    // document order decides.
    const Case cases[] = {
        {"<r xmlns:o='urn:p'><x>1</x><o:m>2</o:m></r>", u"m", u"2"},
        {"<r xmlns:o='urn:p'><o:m>2</o:m><m>1</m></r>", u"m", u"2"},  // the first in document order
        {"<r xmlns:o='urn:other'><o:m>2</o:m><m>1</m></r>", u"m", u"1"},
        {"<r xmlns:o='urn:other'><o:m>2</o:m></r>", u"m", nullptr},
        {"<r><o:m>2</o:m></r>", u"m", nullptr},             // an undeclared prefix has no namespace
        {"<r xmlns='urn:other'><m>1</m></r>", u"m", u"1"},  // the whole name still matches
        {"<r xmlns:d='urn:other'><d:m>1</d:m></r>", u"d:m", u"1"},
        {"<r><m xmlns='urn:p'>1</m></r>", u"d:m", u"1"},  // a default namespace on the element itself
        {"<r xmlns:x='urn:p'><x:M>1</x:M></r>", u"d:m", nullptr},
        {"<r xmlns:x='urn:p'><x:m>1</x:m></r>", u"d:mm", nullptr},
        {"<r xmlns='urn:p'><s xmlns=''><m>1</m></s></r>", u"d:m", nullptr, true},
        {"<r xmlns:x='urn:p'><s xmlns:x='urn:other'><x:m>1</x:m></s></r>", u"d:m", nullptr, true},  // the nearest
        {"<r xmlns:x='urn:other'><s xmlns:x='urn:p'><x:m>1</x:m></s></r>", u"d:m", u"1", true},
        {"<r xmlns:x='urn:p'><s><x:m>1</x:m></s></r>", u"d:m", u"1", true},
    };
    for (const Case& c : cases) {
        XmlCursor cursor;
        ASSERT_TRUE(cursor.LoadText(c.xml)) << c.xml;
        // Inside s the bindings of the root still hold unless s declares the same prefix, or the
        // default namespace, anew.
        if (c.inS) {
            ASSERT_TRUE(cursor.FindElement(u"s") && cursor.EnterElement()) << c.xml;
        }
        bool found = cursor.FindElementInNamespace(c.name, u"urn:p");
        EXPECT_EQ(found, c.found != nullptr) << c.xml;
        // A null expected text cannot be compared with a string, and a wrong outcome has already
        // been reported by the check above.
        if (found && c.found) {
            EXPECT_EQ(cursor.GetText(), c.found) << c.xml;
        }
    }
}

TEST(XmlCursor, GetTextDecodesAndKeepsWhitespace) {
    struct Case {
        const char* xml;
        const char16_t* text;
    };
    // References are decoded in plain text but not in CDATA, and unknown or malformed ones stay as
    // written. Spaces and CR LF around words are kept, yet text of white space alone gives an
    // empty string, as does an element with a child element.
    const Case cases[] = {
        {"<r><t>a &amp; b &lt;&gt;&quot;&apos;</t></r>", u"a & b <>\"'"},
        {"<r><t>&#233;&#xE9;&#x1F600;</t></r>", u"\u00E9\u00E9\U0001F600"},
        {"<r><t>&nbsp;&mdash;&hellip;&euro;&yuml;</t></r>", u"\u00A0\u2014\u2026\u20AC\u00FF"},
        {"<r><t>&unknown; &#xZZ; & x</t></r>", u"&unknown; &#xZZ; & x"},
        {"<r><t>  line one\r\n  line two  </t></r>", u"  line one\r\n  line two  "},
        {"<r><t>a<!-- c -->b<?pi x?><![CDATA[<&amp;>]]></t></r>", u"ab<&amp;>"},
        {"<r><t>a<b>x</b></t></r>", u""},
        {"<r><t/></r>", u""},
        {"<r><t>   </t></r>", u""},
    };
    for (const Case& c : cases) {
        XmlCursor cursor;
        ASSERT_TRUE(cursor.LoadText(c.xml)) << c.xml;
        ASSERT_TRUE(cursor.FindElement(u"t"));
        EXPECT_EQ(cursor.GetText(), c.text) << c.xml;
    }
}

TEST(XmlCursor, GetAttributeReadsTheCurrentElement) {
    XmlCursor cursor;
    ASSERT_TRUE(cursor.LoadText("<r id='root'><i id='a&amp;b&#x4E2D;' HREF='X'/></r>"));
    EXPECT_EQ(cursor.GetAttribute(u"id"), u"") << "no current element yet";
    ASSERT_TRUE(cursor.FindElement(u"i"));
    EXPECT_EQ(cursor.GetAttribute(u"id"), u"root") << "the current element, not the current child";
    // Until i is entered, its attributes are out of reach and the root's id answers instead.
    ASSERT_TRUE(cursor.EnterElement());
    EXPECT_EQ(cursor.GetAttribute(u"id"), u"a&b\u4E2D");
    // Attribute names are case-sensitive, and a missing one reads as an empty string.
    EXPECT_EQ(cursor.GetAttribute(u"href"), u"");
    EXPECT_EQ(cursor.GetAttribute(u"HREF"), u"X");
}

TEST(XmlCursor, LoadFileDecodesByMarkDeclarationOrUtf8Test) {
    TempFolder dir;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string body = "<r><t>\xE4\xB8\xAD</t></r>";
    // Each file holds the same character, U+4E2D, in other bytes: E4 B8 AD, 2D 4E, 4E 2D or D6 D0.
    // The last is not valid UTF-8, so the declaration has to name the encoding. The UTF-16 strings
    // give their length, 32 bytes, because they contain NULs that would otherwise end them early.
    const Case cases[] = {
        {"utf8-bom.xml", "\xEF\xBB\xBF" + body},
        {"utf8.xml", body},
        {"utf16le.xml", std::string("\xFF\xFE<\0r\0>\0<\0t\0>\0\x2D\x4E<\0/\0t\0>\0<\0/\0r\0>\0", 32)},
        {"utf16be.xml", std::string("\xFE\xFF\0<\0r\0>\0<\0t\0>\x4E\x2D\0<\0/\0t\0>\0<\0/\0r\0>", 32)},
        {"gbk.xml", "<?xml version=\"1.0\" encoding=\"GBK\"?><r><t>\xD6\xD0</t></r>"},
        {"meta.xml", "<html><head><meta charset=\"gb2312\"/></head><t>\xD6\xD0</t></html>"},
    };
    for (const Case& c : cases) {
        WriteBytes(dir / c.name, c.bytes);
        XmlCursor cursor;
        ASSERT_TRUE(cursor.LoadFile(U16(dir / c.name))) << c.name;
        ASSERT_TRUE(cursor.FindElement(u"t") || (cursor.FindElement(u"head"), cursor.FindElement(u"t"))) << c.name;
        EXPECT_EQ(cursor.GetText(), u"\u4E2D") << c.name;
    }
    XmlCursor cursor;
    // Malformed UTF-8 is replaced per maximal subpart; a file of nothing else is no document.
    WriteBytes(dir / "malformed.xml", "<r><t>\xC0\x80\xE4\xB8</t></r>");
    ASSERT_TRUE(cursor.LoadFile(U16(dir / "malformed.xml")));
    ASSERT_TRUE(cursor.FindElement(u"t"));
    // C0 can never start a sequence, 80 continues none, and E4 B8 is one sequence cut short: three
    // replacement characters for four bytes.
    EXPECT_EQ(cursor.GetText(), u"\uFFFD\uFFFD\uFFFD");
    WriteBytes(dir / "garbage.xml", "\xEF\xBB\xBF\xC0\x80\xFF\xFE\xED\xA0\x80");
    EXPECT_FALSE(cursor.LoadFile(U16(dir / "garbage.xml")));
    // A file that cannot be opened gives the same false as one without a document.
    EXPECT_FALSE(cursor.LoadFile(U16(dir / "missing.xml")));
    WriteBytes(dir / "empty.xml", "");
    EXPECT_FALSE(cursor.LoadFile(U16(dir / "empty.xml")));
}

}  // namespace
