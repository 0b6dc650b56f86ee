// The chapters one at a time: together exactly the book text without its blocks, each with the
// navigation's title for its file; a walk dropped half-way leaves nothing; and the metadata.

#include "assembly/ChapterWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>

#include "assembly/BookMetadata.h"
#include "assembly/BookText.h"
#include "assembly/ConvertBook.h"
#include "book/EpubBook.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// Runs the walk to its end, so that Result() is final afterwards. The blank line is added here
// because the walk gives the bare chapter text, while the book text has one after each chapter.
// The text is appended before the chapter is moved into the list, which would leave it empty.
std::u16string Joined(ChapterWalk& walk, std::vector<WalkedChapter>* chapters = nullptr) {
    std::u16string text;
    while (std::optional<WalkedChapter> chapter = walk.Next()) {
        text += chapter->text + u"\r\n\r\n";
        if (chapters) chapters->push_back(std::move(*chapter));
    }
    return text;
}

TEST(ChapterWalkCorpus, JoinedChaptersAreTheBookTextWithoutBlocks) {
    ScratchWorkRoot temp;
    const std::vector<std::string> books = BooksIn(PLAINLEAF_CORPUS_DIR);
    ASSERT_FALSE(books.empty()) << "no EPUB books in " << PLAINLEAF_CORPUS_DIR;
    for (ConversionModeValue mode : {SpeedFirst, AccuracyFirst}) {
        // Both blocks are turned off for the sake of the whole-book conversion: the walk never
        // gives them, so the two texts could not be equal otherwise.
        const ConvertOptions options{.mode = mode, .withBookInfo = false, .withChapterTitles = false};
        for (const std::string& book : books) {
            const std::string name = fs::path(book).filename().string() + (mode == SpeedFirst ? " speed" : " accuracy");
            std::u16string expected;
            const BookResult whole = ConvertBookToString(U16(book), options, expected);
            ChapterWalk walk(U16(book), options);
            EXPECT_EQ(U8(Joined(walk)), U8(expected)) << name;
            // Read only after Joined has drained the walk; before that the counts would cover just
            // the chapters given so far.
            EXPECT_EQ(walk.Result().outcome, whole.outcome) << name;
            EXPECT_EQ(walk.Result().chapters, whole.chapters) << name;
            EXPECT_EQ(walk.Result().characters, whole.characters) << name;
            EXPECT_EQ(walk.Result().lostChapters.size(), whole.lostChapters.size()) << name;
        }
    }
    // The work root itself may remain or be gone; only something left inside it is a failure.
    EXPECT_FALSE(Exists(temp.WorkRoot()) && !fs::is_empty(temp.WorkRoot())) << "every work folder is gone";
}

// Spine: a (picture in the spine), b, c, d; the navigation names b twice and c only with a
// fragment, deeper down; d not at all.
std::vector<ZipMember> TitledBook(const std::string& ncx, const std::string& nav) {
    // An empty ncx or nav leaves out both the file and its manifest item, so a book can be made
    // with just one kind of navigation. The spine carries no toc attribute, so the NCX has to be
    // found through the manifest.
    std::vector<ZipMember> members{{"mimetype", "application/epub+zip", 0}, {"META-INF/container.xml", ContainerXml()}};
    std::string manifest = "<item id='p' href='p.png' media-type='image/png'/>";
    for (const char* id : {"b", "c", "d"})
        manifest +=
            std::string("<item id='") + id + "' href='text/" + id + ".xhtml' media-type='application/xhtml+xml'/>";
    if (!ncx.empty()) {
        manifest += "<item id='ncx' href='toc.ncx' media-type='application/x-dtbncx+xml'/>";
        members.push_back({"OEBPS/toc.ncx", ncx});
    }
    if (!nav.empty()) {
        // The navigation document sits in a folder of its own, so its links start from there:
        // "../text/b.xhtml" has to come out as the same file as the manifest's "text/b.xhtml".
        manifest += "<item id='nav' href='nav/nav.xhtml' properties='nav' media-type='application/xhtml+xml'/>";
        members.push_back({"OEBPS/nav/nav.xhtml", nav});
    }
    members.push_back({"OEBPS/content.opf",
                       "<package xmlns='http://www.idpf.org/2007/opf' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                       "<metadata><dc:title>T</dc:title></metadata><manifest>" +
                           manifest +
                           "</manifest><spine><itemref idref='p'/><itemref idref='b'/><itemref idref='c'/>"
                           "<itemref idref='d'/></spine></package>"});
    // Just the PNG signature, with no image behind it. The entry still takes its place in the
    // spine and gives a chapter with empty text.
    members.push_back({"OEBPS/p.png", "\x89PNG\r\n\x1A\n"});
    for (const char* id : {"b", "c", "d"})
        members.push_back(
            {std::string("OEBPS/text/") + id + ".xhtml", std::string("<html><body><p>") + id + "</p></body></html>"});
    return members;
}

TEST(ChapterWalk, TitlesComeFromTheNcxOrTheNavigationDocument) {
    ScratchWorkRoot temp;
    const std::string ncx =
        "<ncx xmlns='http://www.daisy.org/z3986/2005/ncx/'><navMap>"
        "<navPoint><navLabel><text>Part</text></navLabel><content src='text/b.xhtml'/>"
        "<navPoint><navLabel><text>Deep C</text></navLabel><content src='text/c.xhtml#s1'/></navPoint></navPoint>"
        "<navPoint><navLabel><text>B again</text></navLabel><content src='text/b.xhtml#x'/></navPoint>"
        "</navMap></ncx>";
    // The landmarks list comes first and names d, which the toc list does not. If the reader took
    // the first nav element, or all of them, d would get the title "Not the toc" instead of none.
    const std::string nav =
        "<html xmlns='http://www.w3.org/1999/xhtml' xmlns:epub='http://www.idpf.org/2007/ops'><body>"
        "<nav epub:type='landmarks'><ol><li><a href='../text/d.xhtml'>Not the toc</a></li></ol></nav>"
        "<nav epub:type='toc'><ol><li><a href='../text/b.xhtml'>Part <em>one</em></a><ol>"
        "<li><a href='../text/c.xhtml#s1'>Deep C</a></li></ol></li>"
        "<li><a href='../text/b.xhtml#x'>B again</a></li></ol></nav></body></html>";
    for (const auto& [what, members] :
         {std::pair{"ncx", TitledBook(ncx, "")}, std::pair{"nav document", TitledBook("", nav)}}) {
        WriteZip(temp / "Book.epub", members);
        ChapterWalk walk(U16(temp / "Book.epub"), {});
        std::vector<WalkedChapter> chapters;
        // The leading blank line is the picture's empty chapter. The options are the defaults,
        // with which ConvertBookToString writes a book-information block; the walk leaves it out.
        EXPECT_EQ(Joined(walk, &chapters), u"\r\n\r\nb\r\n\r\nc\r\n\r\nd\r\n\r\n") << what;
        ASSERT_EQ(chapters.size(), 4u) << what;
        // The first title for a file wins, so b is "Part" and not "B again". A link with a
        // fragment counts for its file, which gives c its title from "c.xhtml#s1". Markup inside a
        // link is dropped and its text kept: "Part <em>one</em>" becomes "Part one". The
        // comparison goes through std::string because `what` is a char pointer.
        const std::u16string titles[] = {u"", what == std::string("ncx") ? u"Part" : u"Part one", u"Deep C", u""};
        const std::u16string hrefs[] = {u"p.png", u"text/b.xhtml", u"text/c.xhtml", u"text/d.xhtml"};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(chapters[i].index, i) << what;
            EXPECT_EQ(U8(chapters[i].href), U8(hrefs[i])) << what;
            EXPECT_EQ(U8(chapters[i].title), U8(titles[i])) << what << " " << i;
        }
        EXPECT_EQ(walk.Result().outcome, BookOutcome::Converted);
        // The walk hands out four entries but counts three chapters: the picture has an index and
        // an href, yet is not counted.
        EXPECT_EQ(walk.Result().chapters, 3u);
    }
}

// Files a, b and c (a heading, then `bytes` letters), reached through the manifest items a, b, c
// and a#x, c#y; with fragmentFile the archive also holds a file named "a.xhtml#x", which the
// item a#x then reads in place of a.xhtml.
std::vector<ZipMember> RepeatingBook(std::size_t bytes, bool fragmentFile, const std::string& spine) {
    // `spine` is a row of one-letter item ids in which spaces are skipped, so "a x a" gives three
    // entries. Items x and y are the ones whose href has a fragment: x points into a's file and y
    // into c's. Each file repeats its own letter, so a text taken from the wrong file shows.
    std::vector<ZipMember> members{{"mimetype", "application/epub+zip", 0}, {"META-INF/container.xml", ContainerXml()}};
    std::string spineXml;
    for (char id : spine)
        if (id != ' ') spineXml += std::string("<itemref idref='") + id + "'/>";
    members.push_back({"OEBPS/content.opf",
                       "<package xmlns='http://www.idpf.org/2007/opf'><manifest>"
                       "<item id='a' href='text/a.xhtml'/><item id='x' href='text/a.xhtml#x'/>"
                       "<item id='b' href='text/b.xhtml'/><item id='c' href='text/c.xhtml'/>"
                       "<item id='y' href='text/c.xhtml#y'/></manifest><spine>" +
                           spineXml + "</spine></package>"});
    for (const char* id : {"a", "b", "c"})
        members.push_back(
            {std::string("OEBPS/text/") + id + ".xhtml",
             std::string("<html><body><h1>Head ") + id + "</h1><p>" + std::string(bytes, *id) + "</p></body></html>",
             0});
    if (fragmentFile) members.push_back({"OEBPS/text/a.xhtml#x", "<html><body><p>the file a#x</p></body></html>"});
    return members;
}

// Entries in a row that read one file give its text each, in every way a book is converted, as
// do entries that come back to a file later; an entry whose href with its fragment names a file
// of its own reads that file. Large files are converted while the archive is unpacked, on
// several threads; small ones after it, on one.
TEST(ChapterWalk, EntriesThatReadOneFileGiveItsTextEach) {
    ScratchWorkRoot temp;
    const ConvertOptions options{.withBookInfo = false, .withChapterTitles = false, .chapterWorkers = 4};
    // Nine entries over three files. It has runs on one file (a x, then c y y, then x a) as well
    // as returns to a file after others. With the file a#x in the archive, x no longer belongs to
    // a's runs.
    const std::string repeating = "a x b a c y y x a";
    // Ten letters per file, then 900 * 1024 = 921600, to reach both the conversion after the
    // unpacking and the one during it.
    for (std::size_t bytes : {std::size_t{10}, std::size_t{900} << 10}) {
        for (bool fragmentFile : {false, true}) {
            const std::string what = std::to_string(bytes) + (fragmentFile ? " with the file a#x" : "");
            // Each item once, none in a row with another of its file: the text and title of each.
            WriteZip(temp / "Once.epub", RepeatingBook(bytes, fragmentFile, "a b x c y"));
            ChapterWalk once(U16(temp / "Once.epub"), options);
            std::map<char, WalkedChapter> byItem;
            // Takes the chapters in the order of the spine just written, so the letters here must
            // stay in step with that string. Each Next() is dereferenced unchecked and relies on
            // the book having five entries.
            for (char id : std::string("abxcy")) byItem[id] = *once.Next();
            std::u16string expected;
            for (char id : repeating)
                if (id != ' ') expected += byItem[id].text + u"\r\n\r\n";
            // Makes sure the two variants really differ: x must read a's text without the extra
            // file and a text of its own with it. Otherwise the expected text would prove nothing
            // about fragments.
            ASSERT_EQ(byItem['x'].text == byItem['a'].text, !fragmentFile) << what;

            WriteZip(temp / "Book.epub", RepeatingBook(bytes, fragmentFile, repeating));
            ChapterWalk walk(U16(temp / "Book.epub"), options);
            std::vector<WalkedChapter> chapters;
            // Compared with EXPECT_TRUE because the large books run to millions of characters,
            // which EXPECT_EQ would print on a failure.
            EXPECT_TRUE(Joined(walk, &chapters) == expected) << what << ": the walk";
            ASSERT_EQ(chapters.size(), 9u) << what;
            // The ids stand at the even places of the string, with spaces between them: entry 3 is
            // repeating[6], the second a.
            for (std::size_t i = 0; i < chapters.size(); ++i)
                EXPECT_EQ(U8(chapters[i].title), U8(byItem[repeating[2 * i]].title)) << what << " " << i;
            // Entries are counted, not files: nine, though at most four different files are read.
            EXPECT_EQ(walk.Result().chapters, 9u) << what;

            std::u16string text;
            const BookResult whole = ConvertBookToString(U16(temp / "Book.epub"), options, text);
            EXPECT_TRUE(text == expected) << what << ": the book text";
            EXPECT_EQ(whole.chapters, 9u) << what;
            EXPECT_EQ(whole.characters, walk.Result().characters) << what;

            // A sink that cannot take text back gets the book only once it is unpacked.
            struct Forward : BookTextSink {
                std::u16string text;
                // This answer keeps the text from being sent while the archive is still being
                // unpacked, since text once taken could not be withdrawn. It brings the large
                // book, too, onto the path that converts after the unpacking.
                bool CanRewind() const override { return false; }
                void Take(std::u16string_view piece) override { text += piece; }
                void Restart() override { text.clear(); }
            } forward;
            EpubBook book(U16(temp / "Book.epub"));
            // A fresh EpubBook is opened for this sink, and the same options with four workers are
            // used, so only the sink differs from the conversion above.
            EXPECT_EQ(WriteBookText(book, options, kMaxBookTextUnits, forward).chapters, 9u) << what;
            EXPECT_TRUE(forward.text == expected) << what << ": the text after the unpacking";
        }
    }
}

// The bound on the text counts every entry's text, a repeated one as often as it comes.
TEST(ChapterWalk, TheBoundOnTheTextCountsRepeatedText) {
    ScratchWorkRoot temp;
    WriteZip(temp / "Book.epub", RepeatingBook(20, false, "a x a"));
    const ConvertOptions options{.withBookInfo = false, .withChapterTitles = false};
    std::u16string whole;
    ConvertBookToString(U16(temp / "Book.epub"), options, whole);
    ASSERT_EQ(whole.size() % 3, 0u);
    // Shows first that the text is exactly three equal parts, one for each entry of "a x a". Only
    // then does a bound near the full size say something about repeated text.
    ASSERT_EQ(whole.substr(0, whole.size() / 3) + whole.substr(0, whole.size() / 3) + whole.substr(0, whole.size() / 3),
              whole);
    // The bound is inclusive: a text of exactly that size fits, and one unit less gives an empty
    // string, not a shortened text. If a repeated file were counted once, the count would be a
    // third of the size and the smaller bound would still let the book through.
    for (const auto& [bound, fits] : {std::pair{whole.size(), true}, std::pair{whole.size() - 1, false}}) {
        EpubBook book(U16(temp / "Book.epub"));
        EXPECT_EQ(U8(ConvertBook(book, options, bound)), fits ? U8(whole) : "") << bound;
    }
}

TEST(ChapterWalk, ADroppedWalkLeavesNoWorkFolder) {
    ScratchWorkRoot temp;
    WriteZip(temp / "Book.epub",
             SimpleEpub({{"a.xhtml", "<p>A</p>"}, {"b.xhtml", "<p>B</p>"}, {"c.xhtml", "<p>C</p>"}}));
    {
        // The walk lives in a block of its own so that its destructor runs with two of the three
        // chapters still unread.
        ChapterWalk walk(U16(temp / "Book.epub"), {});
        std::optional<WalkedChapter> first = walk.Next();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->text, u"A");
        EXPECT_EQ(first->title, u"Chapter 1");
        // The folder has to be there while the walk is alive; without this check its absence
        // afterwards would prove nothing.
        EXPECT_TRUE(Exists(temp.WorkRoot("Book")));
    }
    EXPECT_FALSE(Exists(temp.WorkRoot("Book")));
}

TEST(ChapterWalk, ABookThatDoesNotOpenOrIsStoppedGivesNoChapter) {
    ScratchWorkRoot temp;
    WriteBytes(temp / "Bad.epub", "not a zip");
    ChapterWalk bad(U16(temp / "Bad.epub"), {});
    // The constructor does not report the failure. It shows as a first Next() without a chapter,
    // and Result() then gives the outcome and the reason.
    EXPECT_FALSE(bad.Next());
    EXPECT_EQ(bad.Result().outcome, BookOutcome::NotOpened);
    EXPECT_EQ(bad.Result().problem, BookProblem::NotAnArchive);

    WriteZip(temp / "Book.epub", SimpleEpub({{"a.xhtml", "<p>A</p>"}, {"b.xhtml", "<p>B</p>"}}));
    // Declared before the walk and so destroyed after it, because the walk's StopCheck is given
    // the flag's address.
    std::atomic<bool> stop{false};
    ChapterWalk walk(U16(temp / "Book.epub"), {.stop = StopCheck(&stop)});
    EXPECT_TRUE(walk.Next());
    // Raised between two chapters, with b still to come. The empty Next() therefore means stopped,
    // not finished, and only the outcome tells the two apart.
    stop = true;
    EXPECT_FALSE(walk.Next());
    EXPECT_EQ(walk.Result().outcome, BookOutcome::Stopped);
}

TEST(ReadBookMetadata, GivesTheFirstOfEachFieldWhateverTheirOrder) {
    ScratchWorkRoot temp;
    // Language and identifier before the title, and the description before the publisher, where
    // the block's own reading, which goes on from the last field found, does not see them.
    WriteZip(
        temp / "Book.epub",
        SimpleEpub(
            {{"a.xhtml", "<p>A</p>"}},
            "<dc:identifier>urn:isbn:1</dc:identifier><dc:language>zh-CN</dc:language><dc:title>红楼梦</dc:title>"
            "<dc:creator>曹雪芹</dc:creator><dc:description>D &amp; E</dc:description><dc:publisher>P</dc:publisher>"
            "<dc:language>en</dc:language><dc:identifier>second</dc:identifier>"));
    // Used for both reads below, so the failed one starts from fields that are already filled.
    BookMetadata metadata;
    const BookResult result = ReadBookMetadata(U16(temp / "Book.epub"), metadata);
    EXPECT_EQ(result.outcome, BookOutcome::Converted);
    EXPECT_EQ(U8(metadata.title), "红楼梦");
    EXPECT_EQ(U8(metadata.creator), "曹雪芹");
    EXPECT_EQ(U8(metadata.publisher), "P");
    EXPECT_EQ(U8(metadata.description), "D & E");
    // Language and identifier occur twice in the book; "zh-CN" and "urn:isbn:1" come first and
    // must not be overwritten by "en" and "second".
    EXPECT_EQ(U8(metadata.language), "zh-CN");
    EXPECT_EQ(U8(metadata.identifier), "urn:isbn:1");
    // Reading only the metadata must clean up its work folder as well.
    EXPECT_FALSE(Exists(temp.WorkRoot("Book")));

    std::u16string text;
    ConvertBookToString(U16(temp / "Book.epub"), {}, text);
    EXPECT_EQ(U8(text), "书名：红楼梦\r\n\r\n作者：曹雪芹\r\n\r\n出版社：P\r\n\r\n\r\nA\r\n\r\n")
        << "the book-information block reads its fields as it always has";

    WriteBytes(temp / "Bad.epub", "");
    EXPECT_EQ(ReadBookMetadata(U16(temp / "Bad.epub"), metadata).outcome, BookOutcome::NotOpened);
    // A book that does not open must clear what the earlier read left: the title was 红楼梦 before
    // this call.
    EXPECT_EQ(metadata.title, u"");
}

}  // namespace
