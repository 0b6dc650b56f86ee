#include "assembly/ConvertBook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "epub/ChapterPath.h"
#include "assembly/OutputFile.h"
#include "book/EpubBook.h"
#include "chapter/MarkupToText.h"
#include "chapter/ReadChapterText.h"
#include "html/HtmlEngine.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// A book whose package document has the given metadata, manifest items and spine idrefs, with
// the given files below OEBPS.
std::vector<ZipMember> Book(const std::string& metadata, const std::string& manifest, const std::string& spine,
                            const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<ZipMember> members{{"mimetype", "application/epub+zip", 0}, {"META-INF/container.xml", ContainerXml()}};
    std::string spineXml;
    std::size_t from = 0;
    while (from < spine.size()) {
        std::size_t end = spine.find(' ', from);
        if (end == std::string::npos) end = spine.size();
        spineXml += "<itemref idref='" + spine.substr(from, end - from) + "'/>";
        from = end + 1;
    }
    members.push_back({"OEBPS/content.opf", "<package xmlns:dc='dc'><metadata>" + metadata + "</metadata><manifest>" +
                                                manifest + "</manifest><spine>" + spineXml + "</spine></package>"});
    members.push_back({"OEBPS/toc.ncx", "<ncx><docTitle><text>Nav</text></docTitle></ncx>"});
    for (const auto& [name, data] : files) members.push_back({"OEBPS/" + name, data});
    return members;
}

class ConvertBookTest : public ::testing::Test {
protected:
    ScratchWorkRoot temp;
    ConversionModeValue mode = SpeedFirst;

    std::u16string Convert(const std::vector<ZipMember>& members, bool info = false, bool titles = false) {
        WriteZip(temp / "Book.epub", members);
        EpubBook book(U16(temp / "Book.epub"));
        return ConvertBook(book, {.mode = mode, .withBookInfo = info, .withChapterTitles = titles});
    }
};

TEST_F(ConvertBookTest, WritesTheBlocksAndChaptersByteForByte) {
    auto members = Book("<dc:title>T</dc:title><dc:creator>A</dc:creator>", "<item id='c' href='c.xhtml'/>", "c",
                        {{"c.xhtml", "C"}});
    std::u16string text = Convert(members, true, false);
    EXPECT_EQ(text, u"书名：T\r\n\r\n作者：A\r\n\r\n\r\nC\r\n\r\n");

    ASSERT_EQ(WriteOutputFile(U16(temp / "out.txt"), text), FileErrorCause::None);
    std::string expected = "\xFF\xFE";
    for (char16_t unit : text) expected += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    EXPECT_EQ(ReadBytes(temp / "out.txt"), expected);
    EXPECT_EQ(expected.size(), 2 + 2 * text.size());

    EXPECT_EQ(Convert(members, true, true), u"书名：T\r\n\r\n作者：A\r\n\r\n\r\nNav\r\n\r\nC\r\n\r\n");
    EXPECT_EQ(Convert(Book("", "", "", {}), true, true), u"") << "blocks without any chapter text are a failure";
    EXPECT_EQ(Convert(Book("", "", "", {}), false, false), u"") << "nothing at all is a failure";
}

// Chapters are converted while the archive is still being unpacked; a file written again later
// in the archive (here under another letter case) counts as it ends up, and a navigation file
// found only at the end still gives the title block.
std::vector<ZipMember> BookWithLateFiles() {
    auto members = Book("<dc:title>T</dc:title>", "<item id='c1' href='c1.xhtml'/><item id='c2' href='c2.xhtml'/>",
                        "c1 c2", {{"c1.xhtml", "old one"}, {"c2.xhtml", "two"}});
    members.erase(
        std::find_if(members.begin(), members.end(), [](const ZipMember& m) { return m.name == "OEBPS/toc.ncx"; }));
    // Unpacking this takes long enough for the chapters before it to be converted meanwhile.
    members.push_back({"OEBPS/filler.bin", std::string(4 << 20, 'x'), 0});
    members.push_back({"oebps/C1.xhtml", "new one"});
    members.push_back({"OEBPS/toc.ncx.late", "<ncx><docTitle><text>Nav</text></docTitle></ncx>"});
    return members;
}

TEST_F(ConvertBookTest, ReadsEveryFileAsTheWholeArchiveLeavesIt) {
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(Convert(BookWithLateFiles(), true, true),
                  u"书名：T\r\n\r\n\r\nNav\r\n\r\nnew one\r\n\r\ntwo\r\n\r\n");
        ASSERT_EQ(Convert(BookWithLateFiles(), false, false), u"new one\r\n\r\ntwo\r\n\r\n");
    }
}

TEST_F(ConvertBookTest, WalksTheSpineThroughTheManifest) {
    struct Case {
        const char* what;
        std::string manifest, spine;
        std::u16string text;
    };
    const Case cases[] = {
        {"in order", "<item id='a' href='a.x'/><item id='b' href='b.x'/>", "a b", u"A\r\n\r\nB\r\n\r\n"},
        {"spine order wins", "<item id='a' href='a.x'/><item id='b' href='b.x'/>", "b a", u"B\r\n\r\nA\r\n\r\n"},
        {"picture between", "<item id='a' href='a.x'/><item id='p' href='p.png'/><item id='b' href='b.x'/>", "a b",
         u"A\r\n\r\nB\r\n\r\n"},
        {"last item first", "<item id='b' href='b.x'/><item id='a' href='a.x'/>", "a b", u"A\r\n\r\nB\r\n\r\n"},
        {"repeated entry", "<item id='a' href='a.x'/>", "a a", u"A\r\n\r\nA\r\n\r\n"},
        {"case of idref", "<item id='a' href='a.x'/><item id='b' href='b.x'/>", "A b", u"B\r\n\r\n"},
        {"unknown and empty href", "<item id='a' href=''/><item id='b' href='b.x'/>", "a zz b", u"B\r\n\r\n"},
        {"duplicate id: expected position first", "<item id='a' href='a.x'/><item id='a' href='b.x'/>", "a a",
         u"A\r\n\r\nB\r\n\r\n"},
        {"duplicate id: else the first", "<item id='x' href='a.x'/><item id='b' href='b.x'/><item id='x' href='c.x'/>",
         "b b x", u"B\r\n\r\nB\r\n\r\nC\r\n\r\n"},
        {"missing file", "<item id='a' href='gone.x'/><item id='b' href='b.x'/>", "a b", u"\r\n\r\nB\r\n\r\n"},
        {"fragment and escapes", "<item id='a' href='a%20b.x#part'/><item id='c' href='%E7%AB%A0.x'/>", "a c",
         u"AB\r\n\r\n章节\r\n\r\n"},
        {"forward slashes", "<item id='s' href='sub/s.x'/>", "s", u"S\r\n\r\n"},
        {"outside the work folder",
         "<item id='e' href='../../../Book.epub'/><item id='f' href='/etc/hostname'/><item id='a' href='a.x'/>",
         "e f a", u"\r\n\r\n\r\n\r\nA\r\n\r\n"},
    };
    for (const Case& c : cases) {
        auto members =
            Book("", c.manifest, c.spine,
                 {{"a.x", "A"}, {"b.x", "B"}, {"c.x", "C"}, {"a b.x", "AB"}, {"章.x", "章节"}, {"sub/s.x", "S"}});
        EXPECT_EQ(Convert(members), c.text) << c.what;
    }
}

TEST_F(ConvertBookTest, LeavesEncryptedChaptersOut) {
    const std::string encryption =
        "<encryption xmlns='urn:oasis:names:tc:opendocument:xmlns:container' "
        "xmlns:enc='http://www.w3.org/2001/04/xmlenc#'><enc:EncryptedData><enc:EncryptionMethod Algorithm='x'/>"
        "<enc:CipherData><enc:CipherReference URI='OEBPS/secret.x'/></enc:CipherData></enc:EncryptedData></encryption>";
    // The list's namespace under any prefix, or as the default namespace.
    const std::string otherForms[] = {
        "<encryption xmlns:e='http://www.w3.org/2001/04/xmlenc#'><e:EncryptedData><e:CipherData>"
        "<e:CipherReference URI='OEBPS/secret.x'/></e:CipherData></e:EncryptedData></encryption>",
        "<encryption><EncryptedData xmlns='http://www.w3.org/2001/04/xmlenc#'><CipherData>"
        "<CipherReference URI='OEBPS/secret.x'/></CipherData></EncryptedData></encryption>",
    };
    for (const std::string& list : {encryption, otherForms[0], otherForms[1]}) {
        auto members = Book("<dc:title>T</dc:title>", "<item id='s' href='secret.x'/><item id='p' href='plain.x'/>",
                            "s p", {{"secret.x", "\x8F\x02garbage\x91"}, {"plain.x", "P"}});
        members.push_back({"META-INF/encryption.xml", list});
        EXPECT_EQ(Convert(members), u"\r\n\r\nP\r\n\r\n") << list;
    }

    auto allSecret = Book("<dc:title>T</dc:title>", "<item id='s' href='secret.x'/>", "s", {{"secret.x", "\x8F\x02"}});
    allSecret.push_back({"META-INF/encryption.xml", encryption});
    EXPECT_EQ(Convert(allSecret, true, true), u"") << "a book of ciphertext only is no text";
}

TEST_F(ConvertBookTest, TakesBinarySpineItemsThroughTheirFallbacks) {
    const std::string png = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR" + std::string(64, '\x01');
    std::string longChain;  // pictures falling back one to the next, a text only at the end
    for (int i = 0; i < 300; ++i)
        longChain += "<item id='l" + std::to_string(i) + "' href='p.png' media-type='image/png' fallback='l" +
                     std::to_string(i + 1) + "'/>";
    longChain += "<item id='l300' href='t.x' media-type='application/xhtml+xml'/>";
    struct Case {
        const char* what;
        std::string manifest, spine;
        std::u16string text;
    };
    const Case cases[] = {
        {"picture without fallback", "<item id='p' href='p.png' media-type='image/png'/><item id='a' href='a.x'/>",
         "p a", u"\r\n\r\nA\r\n\r\n"},
        {"picture with a text fallback",
         "<item id='p' href='p.png' media-type='image/png' fallback='t'/>"
         "<item id='t' href='t.x' media-type='application/xhtml+xml'/>",
         "p", u"T\r\n\r\n"},
        {"chain through another picture, odd case and parameters",
         "<item id='p' href='p.png' media-type='image/png' fallback='q'/>"
         "<item id='q' href='p.png' media-type='image/jpeg' fallback='t'/>"
         "<item id='t' href='t.x' media-type=' Application/XHTML+XML; charset=utf-8'/>",
         "p", u"T\r\n\r\n"},
        {"chain that loops",
         "<item id='p' href='p.png' media-type='image/png' fallback='q'/>"
         "<item id='q' href='p.png' media-type='image/gif' fallback='p'/><item id='a' href='a.x'/>",
         "p a", u"\r\n\r\nA\r\n\r\n"},
        {"chain to an unknown id",
         "<item id='p' href='p.png' media-type='image/png' fallback='zz'/><item id='a' href='a.x'/>", "p a",
         u"\r\n\r\nA\r\n\r\n"},
        {"chain longer than any book needs", longChain + "<item id='a' href='a.x'/>", "l0 a", u"\r\n\r\nA\r\n\r\n"},
        {"font whose bytes look like text",
         "<item id='f' href='t.x' media-type='application/vnd.ms-opentype'/>"
         "<item id='a' href='a.x'/>",
         "f a", u"\r\n\r\nA\r\n\r\n"},
        {"picture bytes without a media type", "<item id='p' href='p.png'/><item id='a' href='a.x'/>", "p a",
         u"\r\n\r\nA\r\n\r\n"},
        {"JPEG, PDF and font bytes under another type",
         "<item id='j' href='j.jpg' media-type='application/x-foo'/>"
         "<item id='d' href='d.pdf' media-type='application/pdf'/>"
         "<item id='w' href='w.woff' media-type='font/woff'/>"
         "<item id='a' href='a.x'/>",
         "j d w a", u"\r\n\r\n\r\n\r\n\r\n\r\nA\r\n\r\n"},
        {"other type with text bytes is read", "<item id='o' href='t.x' media-type='application/x-foo'/>", "o",
         u"T\r\n\r\n"},
    };
    for (const Case& c : cases) {
        auto members = Book("", c.manifest, c.spine,
                            {{"a.x", "A"},
                             {"t.x", "T"},
                             {"p.png", png},
                             {"j.jpg", "\xFF\xD8\xFF\xE0 JFIF"},
                             {"d.pdf", "%PDF-1.4 text-like"},
                             {"w.woff", "wOFF\0\1\0\0"}});
        EXPECT_EQ(Convert(members), c.text) << c.what;
    }
}

TEST_F(ConvertBookTest, FailsWhenNoChapterGivesText) {
    const std::string png = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR";
    struct Case {
        const char* what;
        std::vector<ZipMember> members;
    };
    std::vector<ZipMember> broken = Book("<dc:title>T</dc:title>", "<item id='a' href='a.x'/>", "a", {{"a.x", "A"}});
    broken[2].data = "<package><metadata><dc:title>T</dc:title></metadata><manifest>";  // never closed
    const Case cases[] = {
        {"package document not well-formed", broken},
        {"chapters all white space",
         Book("<dc:title>T</dc:title>", "<item id='a' href='a.x'/><item id='b' href='b.x'/>", "a b",
              {{"a.x", "<p> \t\r\n</p>"}, {"b.x", "<p>\xE3\x80\x80\xC2\xA0</p>"}})},
        {"pictures only",
         Book("<dc:title>T</dc:title>", "<item id='p' href='p.png' media-type='image/png'/>", "p", {{"p.png", png}})},
        {"chapters missing", Book("<dc:title>T</dc:title>", "<item id='a' href='gone.x'/>", "a", {})},
    };
    for (const Case& c : cases) {
        for (ConversionModeValue each : {SpeedFirst, AccuracyFirst}) {
            mode = each;
            EXPECT_EQ(Convert(c.members, true, true), u"") << c.what;
        }
    }
    mode = SpeedFirst;
    auto oneReal = Book("<dc:title>T</dc:title>", "<item id='a' href='a.x'/><item id='b' href='b.x'/>", "a b",
                        {{"a.x", " \r\n"}, {"b.x", "B"}});
    EXPECT_EQ(Convert(oneReal, true, false),
              u"书名：T\r\n\r\n\r\n" + MarkupToText(u" \r\n", SpeedFirst) + u"\r\n\r\nB\r\n\r\n");
}

// A book with the given navigation document and no NCX.
std::vector<ZipMember> NavOnlyBook(const std::string& properties, const std::string& nav) {
    auto members = Book("<dc:title>Book &amp; Title</dc:title><dc:creator>Author</dc:creator>",
                        "<item id='n' href='nav.xhtml' properties='" + properties + "'/><item id='a' href='a.x'/>", "a",
                        {{"nav.xhtml", nav}, {"a.x", "A"}});
    std::erase_if(members, [](const ZipMember& m) { return m.name.ends_with(".ncx"); });
    return members;
}

std::string NavDocument(const std::string& navs) {
    return "<?xml version='1.0' encoding='utf-8'?>\n<!DOCTYPE html>\n<html xmlns='http://www.w3.org/1999/xhtml' "
           "xmlns:epub='http://www.idpf.org/2007/ops'><head><title>Contents</title></head><body>" +
           navs + "</body></html>";
}

TEST_F(ConvertBookTest, ListsChapterTitlesOfANavigationDocument) {
    const std::string nav = NavDocument(
        "<nav epub:type='landmarks'><ol><li><a href='a.x'>Start here</a></li></ol></nav>"
        "<section><nav epub:type='x toc'><h1>Contents</h1><ol>\n"
        "  <li><a href='a.x'>Part &amp; <em>One</em></a><ol><li><a href='a.x#1'>Sub-chapter</a></li></ol></li>\n"
        "  <li><span>Part &#x4E8C;</span><ol><li><a href='a.x#2'>Nested</a></li></ol></li>\n"
        "  <li><a href='a.x'>  </a></li><li>bare text</li><li><a href='a.x'>\n  Three\n</a></li>\n"
        "</ol></nav></section>");
    EXPECT_EQ(Convert(NavOnlyBook("  nav\tscripted ", nav), false, true),
              u"Book & Title\r\nAuthor\r\nPart & One\r\nPart 二\r\n\n  Three\n\r\n\r\nA\r\n\r\n");

    const std::string firstNav = NavDocument("<nav><ol><li><a href='a.x'>Only</a></li></ol></nav>");
    EXPECT_EQ(Convert(NavOnlyBook("nav", firstNav), false, true), u"Book & Title\r\nAuthor\r\nOnly\r\n\r\nA\r\n\r\n")
        << "without a toc nav, the first nav";
    EXPECT_EQ(Convert(NavOnlyBook("navigation", firstNav), false, true), u"\r\nA\r\n\r\n") << "a token, not a prefix";
    EXPECT_EQ(Convert(NavOnlyBook("nav", "<html><body><nav><ol><li><a>Open"), false, true), u"\r\nA\r\n\r\n")
        << "a navigation document that is not well-formed gives the empty block";

    auto both = NavOnlyBook("nav", firstNav);
    both.push_back({"OEBPS/toc.ncx",
                    "<ncx><navMap><navPoint><navLabel><text>From NCX</text></navLabel></navPoint>"
                    "</navMap></ncx>"});
    EXPECT_EQ(Convert(both, false, true), u"From NCX\r\n\r\nA\r\n\r\n") << "the NCX wins";
}

TEST_F(ConvertBookTest, ReadsAHugeNavigationDocumentInOnePass) {
    std::string items;
    for (int i = 0; i < 100000; ++i) items += "<li><a href='a.x'>C" + std::to_string(i) + "</a></li>";
    std::u16string text =
        Convert(NavOnlyBook("nav", NavDocument("<nav epub:type='toc'><ol>" + items + "</ol></nav>")), false, true);
    EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 2 + 100000 + 1 + 2);
    EXPECT_NE(text.find(u"\r\nC99999\r\n\r\nA"), std::u16string::npos);
}

TEST_F(ConvertBookTest, FailsWhenTheBookCannotBePrepared) {
    WriteBytes(temp / "Book.epub", "not a zip");
    EpubBook book(U16(temp / "Book.epub"));
    EXPECT_EQ(ConvertBook(book, {.withBookInfo = true, .withChapterTitles = true}), u"");
}

// Every corpus book, both ways: text comes out, every chapter's text is in it, nothing is
// garbled that was not garbled in the book, and the file has the defined layout.
TEST(ConvertBookCorpus, ConvertsEveryBookInBothModes) {
    ScratchWorkRoot temp;
    const std::vector<std::string> books = BooksIn(PLAINLEAF_CORPUS_DIR);
    ASSERT_FALSE(books.empty()) << "no EPUB books in " << PLAINLEAF_CORPUS_DIR;
    for (ConversionModeValue mode : {SpeedFirst, AccuracyFirst}) {
        for (const std::string& path : books) {
            std::string name = fs::path(path).filename().string() + (mode == SpeedFirst ? " speed" : " accuracy");
            EpubBook book(U16(path));
            std::u16string text = ConvertBook(book, {.mode = mode, .withBookInfo = true, .withChapterTitles = true});
            ASSERT_FALSE(text.empty()) << name;
            bool sourceHasReplacement = false;
            std::size_t at = 0;
            for (const std::u16string& idref : book.spineIdrefs) {
                auto k = std::find_if(book.manifest.begin(), book.manifest.end(),
                                      [&idref](const ManifestItem& item) { return item.id == idref; });
                if (k == book.manifest.end()) continue;
                std::u16string path = ResolveChapterPath(book, k->href);
                if (path.empty()) continue;
                std::u16string markup = ReadChapterText(path);
                sourceHasReplacement |= markup.find(u'\uFFFD') != std::u16string::npos;
                std::u16string chapter = MarkupToText(markup, mode);
                // Real pages cut into small sections wherever they can be: the engine's text is
                // the whole page's.
                if (mode == AccuracyFirst) {
                    if (auto sectioned = RenderBodyTextInSections(U8(markup), 256)) {
                        EXPECT_EQ(U8(*sectioned), U8(RenderBodyText(markup))) << name << ": " << U8(path);
                    }
                }
                std::size_t found = text.find(chapter + u"\r\n\r\n", at);
                ASSERT_NE(found, std::u16string::npos)
                    << name << ": chapter " << U8(path) << " is missing or out of order";
                at = found + chapter.size();
            }
            if (!sourceHasReplacement) {
                EXPECT_EQ(text.find(u'\uFFFD'), std::u16string::npos) << name;
            }
            ASSERT_EQ(WriteOutputFile(U16(temp / "out.txt"), text), FileErrorCause::None);
            EXPECT_EQ(fs::file_size(temp / "out.txt"), 2 + 2 * text.size()) << name;
            EXPECT_EQ(ReadBytes(temp / "out.txt").substr(0, 2), "\xFF\xFE") << name;
        }
    }
}

}  // namespace
