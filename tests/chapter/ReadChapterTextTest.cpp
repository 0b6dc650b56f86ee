/*
 * Writes byte strings to files in a temporary folder and checks what kind ClassifyTextFile gives
 * them and what UTF-16 text ReadChapterText makes of them. Together the cases fix the order of the
 * decision: a byte-order mark outranks a binary signature, and a signature outranks UTF-8
 * structure. Bytes that pass none of these are read by the encoding they declare or by the ANSI
 * code page, which depends on LC_ALL, so tests that lean on it set it first. The last two tests
 * call IsUtf8Text and SwapByteOrder directly on memory.
 */
#include "chapter/ReadChapterText.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"

using namespace std::string_literals;

namespace {

// The bytes are a std::string built with the s suffix because many cases contain NULs, at which a
// plain C string would end.
struct DecodeCase {
    std::string bytes;
    TextFileKind kind;
    std::u16string text;
};

TEST(ReadChapterText, DecodesByMarkOrUtf8StructureElseAnsi) {
#ifdef _WIN32
    GTEST_SKIP() << "the ANSI code page is chosen with LC_ALL; Windows has the system's (GetACP), which "
                    "Win32AnsiCodePage936 covers";
#endif
    ScopedEnv locale("LC_ALL", "zh_CN.GBK");
    using K = TextFileKind;
    // Some literals are split after a hex escape because the escape swallows every hex digit that
    // follows: "\xFEa" would be one escape, not FE and the letter a. As an example of the
    // fallback, E4 B8 lacks its third UTF-8 byte, so GBK reads the pair as U+6D93. In the {\rt
    // case the bytes are whole UTF-8, yet the signature makes them ANSI: E4 B8 becomes U+6D93 and
    // the lone AD becomes U+FFFD.
    const DecodeCase cases[] = {
        {""s, K::Ansi, u""},
        {"\xFF\xFE"s, K::Utf16LE, u""},
        {"\xFF\xFE"
         "a\0b\0"s,
         K::Utf16LE, u"ab"},
        {"\xFE\xFF\0a\0b"s, K::Utf16BE, u"ab"},
        {"\xFF\xFE"
         "a\0b"s,
         K::Utf16LE, u"ab"},                   // odd count: last unit's high byte is 0
        {"\xFE\xFF\0a\0"s, K::Utf16BE, u"a"},  // ... and in big-endian, its low byte
        {"\xEF\xBB\xBF"
         "abc"s,
         K::Utf8, u"abc"},
        {"\xE4\xB8\xAD\xE6\x96\x87"s, K::Utf8, u"中文"},
        {"\xE4\xB8\xAD"s, K::Utf8, u""},                                        // three bytes or fewer: no text
        {"\xC0\x80\xE0\x80\x80"s, K::Utf8, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // right structure, no character
        {"\xEF\xBB\xBF\xED\xA0\x80\xFF\xE4\xB8"s, K::Utf8, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"plain ascii"s, K::Ansi, u"plain ascii"},
        {"\xD6\xD0\xCE\xC4"s, K::Ansi, u"中文"},  // GBK, the locale's code page
        {"ab\xE4\xB8"s, K::Ansi, u"ab\u6D93"},    // cut-off sequence fails the UTF-8 test
        {"%PDF\xE4\xB8\xAD"s, K::Ansi, u""},      // ANSI by its signature, and binary: no text
        {"{\\rt\xE4\xB8\xAD"s, K::Ansi, u"{\\rt\u6D93\uFFFD"},
        {"\xFF\xFE\0\0"s, K::Ansi, u"\uFFFD\uFFFD"},
        {"\xFF"s, K::Ansi, u"\uFFFD"},
        {"\xFE"s, K::Ansi, u"\uFFFD"},
    };
    TempFolder temp;
    for (const DecodeCase& c : cases) {
        WriteBytes(temp / "ch.xhtml", c.bytes);
        EXPECT_EQ(ClassifyTextFile(U16(temp / "ch.xhtml")), c.kind) << testing::PrintToString(c.bytes);
        EXPECT_EQ(ReadChapterText(U16(temp / "ch.xhtml")), c.text) << testing::PrintToString(c.bytes);
    }
    // The kind tells a missing file from an empty one, which is Ansi in the first case above; the
    // text is empty for both.
    EXPECT_EQ(ClassifyTextFile(U16(temp / "missing.xhtml")), TextFileKind::Unreadable);
    EXPECT_EQ(ReadChapterText(U16(temp / "missing.xhtml")), u"");
    EXPECT_EQ(ReadChapterText(temp.wpath()), u"") << "a folder is no chapter";
}

TEST(ReadChapterText, ReadsADeclaredLegacyEncodingWhateverTheLocale) {
    // With a UTF-8 locale the ANSI code page cannot give the right characters, so they must come
    // from the declaration inside the file. The same two characters are D6 D0 CE C4 in GBK and A4
    // A4 A4 E5 in Big5.
    ScopedEnv locale("LC_ALL", "en_US.UTF-8");
    TempFolder temp;
    WriteBytes(temp / "gbk.xhtml", "<?xml version=\"1.0\" encoding=\"GBK\"?><p>\xD6\xD0\xCE\xC4</p>");
    EXPECT_EQ(ReadChapterText(U16(temp / "gbk.xhtml")), u"<?xml version=\"1.0\" encoding=\"GBK\"?><p>中文</p>");
    WriteBytes(temp / "meta.html", "<meta charset=\"big5\"><p>\xA4\xA4\xA4\xE5</p>");
    EXPECT_EQ(ReadChapterText(U16(temp / "meta.html")), u"<meta charset=\"big5\"><p>中文</p>");
}

TEST(ReadChapterText, KeepsTheTextAfterAStrayNul) {
#ifdef _WIN32
    GTEST_SKIP() << "the ANSI code page is chosen with LC_ALL; Windows has the system's (GetACP), which "
                    "Win32AnsiCodePage936 covers";
#endif
    TempFolder temp;
    // The length is given because the constructor would otherwise stop at the NUL and write three
    // bytes instead of 3 + 1 + 3.
    WriteBytes(temp / "nul.xhtml", std::string("\xE4\xB8\xAD\0\xE6\x96\x87", 7));
    EXPECT_EQ(ReadChapterText(U16(temp / "nul.xhtml")), u"中文");
    // Here the NUL is a whole 16-bit unit between a and b; the zero high bytes of the letters are
    // no NULs.
    WriteBytes(temp / "nul16.xhtml", std::string("\xFF\xFE"
                                                 "a\0\0\0b\0",
                                                 8));
    EXPECT_EQ(ReadChapterText(U16(temp / "nul16.xhtml")), u"ab");
}

TEST(ReadChapterText, GivesNoTextForBinaryFormats) {
    const std::string bitmapHeader = "BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0"s;
    const std::string binary[] = {
        "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s,
        "\xFF\xD8\xFF\xE0\0\x10JFIF\0"s,
        "GIF89a\x01\0"s,
        "GIF87a"s,
        "RIFF\x24\0\0\0WEBPVP8 "s,
        "RIFF\x24\0\0\0WAVEfmt "s,
        bitmapHeader + "pixels",
        "II*\0\x08\0"s,
        "MM\0*\0\0"s,
        "\0\0\1\0\1\0\x10\x10"s,
        "\0\1\0\0\0\x0E\0\x80"s,
        "OTTO\0\x0B\0\x80"s,
        "true\0\x0B"s,
        "ttcf\0\1\0\0"s,
        "wOFFOTTO"s,
        "wOF2\0\1"s,
        "ID3\3\0\0\0\0"s,
        "\xFF\xFB\x90\x64"s,
        "OggS\0\2"s,
        "fLaC\0\0"s,
        "\0\0\0\x18"
        "ftypmp42"s,
        "%PDF-1.7\n%\xE2\xE3\xCF\xD3"s,
        "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s,
        "PK\3\4\x14\0"s,
    };
    TempFolder temp;
    for (const std::string& bytes : binary) {
        // The paragraph behind the header is real text, so an empty result shows that the header
        // was recognised, not that the file had nothing to give.
        WriteBytes(temp / "ch.xhtml", bytes + "<p>text after the header</p>");
        EXPECT_EQ(ReadChapterText(U16(temp / "ch.xhtml")), u"") << testing::PrintToString(bytes);
    }
    // Text that merely begins like one of them, and text behind a byte-order mark, stays text.
    const std::pair<std::string, std::u16string> text[] = {
        {"{\\rtf1 x}"s, u"{\\rtf1 x}"},
        {"BMW and Audi"s, u"BMW and Audi"},
        {"BM" + std::string(16, ' ') + "x", u"BM" + std::u16string(16, u' ') + u"x"},
        {"true story"s, u"true story"},
        {"ID3 is a tag"s, u"ID3 is a tag"},
        {"\xFF\xFEP\0K\0"s, u"PK"},
        {"\xEF\xBB\xBF%PDF"s, u"%PDF"},
    };
    // The first letters alone must not decide: "ID3 is a tag" has a space where the binary case
    // has the byte 3.
    for (const auto& [bytes, decoded] : text) {
        WriteBytes(temp / "ch.xhtml", bytes);
        EXPECT_EQ(ReadChapterText(U16(temp / "ch.xhtml")), decoded) << testing::PrintToString(bytes);
    }
}

TEST(IsUtf8Text, ChecksStructureOnly) {
    auto check = [](std::string_view bytes) {
        return IsUtf8Text(reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<std::ptrdiff_t>(bytes.size()));
    };
    // Without a single multi-byte sequence the answer is no, which is why plain ASCII is
    // classified as Ansi above.
    EXPECT_FALSE(check(""));
    EXPECT_FALSE(check("ascii only"));
    EXPECT_TRUE(check("\xC0\x80"));              // overlong, but well-shaped
    EXPECT_TRUE(check("\xED\xA0\x80"));          // a surrogate code point
    EXPECT_TRUE(check("\xF8\x80\x80\x80\x80"));  // five-byte form
    // A continuation byte with no lead, then a lead that promises two more bytes and gets one,
    // then a lead followed by a letter.
    EXPECT_FALSE(check("\x80"));
    EXPECT_FALSE(check("\xE4\xB8"));
    EXPECT_FALSE(
        check("\xE4"
              "a"));
    // The length decides, not the terminator: these two bytes are well-formed, but none of them is
    // offered.
    EXPECT_FALSE(IsUtf8Text(reinterpret_cast<const unsigned char*>("\xC3\xA9"), 0));
}

// Each unit trades its two bytes, zero bytes included: 0061 becomes 6100.
TEST(SwapByteOrder, SwapsEveryUnitInPlace) {
    std::u16string text = u"\u0061\u1234";
    SwapByteOrder(text);
    EXPECT_EQ(text, u"\u6100\u3412");
}

}  // namespace
