// The options readers ask for: Simplified <-> Traditional, the legacy encodings, one file per
// chapter. Run through the command line's logic in this process, against corpus books and small
// books made on the spot.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <tuple>

#ifndef _WIN32
#include <iconv.h>
#endif

#include "assembly/ChapterPlan.h"
#include "assembly/ChapterWalk.h"
#include "assembly/ConvertBookToFolder.h"
#include "cli/CommandLineFixture.h"
#include "platform/FolderLock.h"
#include "text/Ascii.h"
#include "text/Utf.h"

namespace fs = std::filesystem;

namespace {

const std::string kCorpus = PLAINLEAF_CORPUS_DIR;
const std::string kHongloumeng = kCorpus + "/pandoc-epub3-hongloumeng-01-20.epub";         // NCX
const std::string kHongloumengGbk = kCorpus + "/pandoc-epub2-hongloumeng-21-40-gbk.epub";  // NCX, EPUB 2
const std::string kSherlock = kCorpus + "/se-sherlock-holmes.epub";                        // navigation document
const std::string kMobyDick = kCorpus + "/idpf-moby-dick.epub";                            // navigation document

// Paths and names as UTF-8 on every system (the narrow forms of Windows are its ANSI code page).
fs::path PathOf(const std::string& utf8) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}
std::string NameOf(const fs::directory_entry& entry) {
    const std::u8string name = entry.path().filename().u8string();
    return std::string(reinterpret_cast<const char*>(name.data()), name.size());
}
bool ExistsUtf8(const std::string& utf8) { return fs::exists(PathOf(utf8)); }

std::u16string Utf16LeFile(const std::string& path) {
    std::ifstream in(PathOf(path), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << path;
    return Utf16BytesToUnits(std::string_view(bytes).substr(2), ByteOrder::LittleEndian);
}

class ReaderOptionsTest : public CommandLineFixture {};

TEST_F(ReaderOptionsTest, RefusesWhatCannotBeDone) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--chinese", "s2x", "a.epub"}, "s2t t2s s2tw tw2s s2twp tw2sp s2hk hk2s t2tw t2hk"},
        {{"--chinese", "S2T", "a.epub"}, "not S2T"},
        {{"--chinese"}, "--chinese needs one of"},
        {{"--split", "pages", "a.epub"}, "--split needs chapters or toc"},
        {{"--split", "chapters", "a.epub", "-"}, "standard output"},
        {{"--encoding", "latin-1", "a.epub"}, "gb18030, gbk or big5"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, error, UiLanguage::English)) << c.args[0];
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    auto options =
        ParseCommandLine({"--chinese=t2s", "--encoding", "BIG5", "--strict-encoding", "--split=toc", "a.epub"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->chinese, "t2s");
    EXPECT_EQ(options->encoding, TextEncoding::Big5);
    EXPECT_TRUE(options->strictEncoding);
    EXPECT_EQ(options->split, SplitBy::TableOfContents);
}

// The chapters, their titles and the book information's values are converted; the program's
// own labels (书名：) are not, whatever the configuration would make of them.
TEST_F(ReaderOptionsTest, ChineseConvertsTheBooksTextsButNotTheLabels) {
    std::vector<ZipMember> members = SimpleEpub({{"c1.xhtml", "<h1>第一章</h1><p>鼠标和软件</p>"}},
                                                "<dc:title>计算机书</dc:title><dc:creator>发展出版社</dc:creator>");
    for (ZipMember& member : members)
        if (member.name == "OEBPS/toc.ncx") {
            const std::size_t at = member.data.find("Chapter 1");
            member.data.replace(at, 9, "鼠标说明");
        }
    WriteZip(temp / "Book.epub", members);
    ASSERT_EQ(Run({"--chinese", "s2twp", "--chapter-titles", "--encoding", "utf-8", "--newline", "lf",
                   temp / "Book.epub", temp / "Book.txt"}),
              kExitSuccess)
        << err.str();
    EXPECT_EQ(ReadBytes(temp / "Book.txt"),
              "书名：計算機書\n\n作者：發展出版社\n\n\nT\n滑鼠說明\n\n第一章\n\n滑鼠和軟體\n\n");

    // The chapter walk gives the converted title too, and the file of one chapter is named by it.
    ASSERT_EQ(Run({"--chinese", "s2twp", "--split", "chapters", temp / "Book.epub", temp / "Book"}), kExitSuccess)
        << err.str();
    EXPECT_TRUE(ExistsUtf8(temp / "Book/0001 滑鼠說明.txt"));
    EXPECT_EQ(U8(Utf16LeFile(temp / "Book/0000 书籍信息.txt")), "书名：計算機書\r\n\r\n作者：發展出版社\r\n\r\n\r\n");
}

#ifndef _WIN32
// The bytes decoded by iconv: where iconv finds them broken, nothing.
std::optional<std::string> IconvToUtf8(const std::string& bytes, const char* from) {
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in = bytes, out(bytes.size() * 2 + 16, '\0');
    char* inp = in.data();
    char* outp = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    const bool ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}
#endif

// Each legacy encoding of a whole book, read back by iconv, is the book's UTF-8 text (with the
// labels in Traditional characters for Big5), with '?' exactly where the encoding could not hold a
// character, as many as the line on standard error says; GB18030 holds them all.
TEST_F(ReaderOptionsTest, LegacyEncodingsGiveTheTextBackThroughIconv) {
#ifdef _WIN32
    GTEST_SKIP() << "no iconv on Windows; the Windows corpus check compares the bytes with Linux's";
#else
    struct Case {
        std::string encoding, iconvName, book, chinese;
        bool replaces;
    };
    const Case cases[] = {
        {"gb18030", "GB18030", kHongloumeng, "", false},
        {"gbk", "GBK", kHongloumengGbk, "", false},
        {"gbk", "GBK", kCorpus + "/idpf-regime-anticancer-arabic.epub", "", true},
        {"big5", "BIG5", kHongloumeng, "s2tw", true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> common = {"--speed", "--chapter-titles"};
        if (!c.chinese.empty()) common.insert(common.end(), {"--chinese", c.chinese});
        std::vector<std::string> args = common;
        args.insert(args.end(), {"--encoding", "utf-8", c.book, temp / "utf8.txt"});
        ASSERT_EQ(Run(args), kExitSuccess) << err.str();
        args = common;
        args.insert(args.end(), {"--encoding", c.encoding, c.book, temp / "legacy.txt"});
        ASSERT_EQ(Run(args), kExitSuccess) << err.str();
        const std::optional<std::string> back = IconvToUtf8(ReadBytes(temp / "legacy.txt"), c.iconvName.c_str());
        ASSERT_TRUE(back) << c.encoding;
        std::string utf8 = ReadBytes(temp / "utf8.txt");
        if (c.encoding == "big5" && utf8.starts_with("书名：")) utf8.replace(0, std::string("书").size(), "書");
        const std::u16string expected = U16(utf8), got = U16(*back);
        ASSERT_EQ(got.size(), expected.size()) << c.encoding;
        std::size_t replaced = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (got[i] == expected[i]) continue;
            ASSERT_EQ(got[i], u'?') << c.encoding << " at " << i;
            // A character beyond the BMP is two units in UTF-16 but one '?'.
            ++replaced;
        }
        if (!c.replaces) {
            EXPECT_EQ(replaced, 0u);
            EXPECT_EQ(err.str(), "");
            continue;
        }
        EXPECT_GT(replaced, 0u) << c.encoding;
        EXPECT_NE(err.str().find("有 " + std::to_string(replaced) + " 个字符无法用 "), std::string::npos) << err.str();
    }
#endif
}

// The book-information labels are the program's own: Big5 gets them in Traditional characters,
// which it holds, so a book that Big5 holds needs no '?'; every other encoding keeps them as they are.
TEST_F(ReaderOptionsTest, BookInformationLabelsAreTraditionalInBig5Only) {
#ifdef _WIN32
    GTEST_SKIP() << "no iconv on Windows; the Windows corpus check compares the bytes with Linux's";
#else
    WriteZip(temp / "Book.epub", SimpleEpub({{"c1.xhtml", "<p>正文</p>"}},
                                            "<dc:title>紅樓夢</dc:title><dc:creator>曹雪芹</dc:creator>"
                                            "<dc:publisher>文學</dc:publisher><dc:description>小說</dc:description>"));
    const std::string simplified = "书名：紅樓夢\n\n作者：曹雪芹\n\n出版社：文學\n\n描述：小說\n\n\n正文\n\n";
    const std::string traditional = "書名：紅樓夢\n\n作者：曹雪芹\n\n出版社：文學\n\n描述：小說\n\n\n正文\n\n";
    const std::tuple<std::string, const char*, std::string> cases[] = {
        {"big5", "BIG5", traditional},  {"gbk", "GBK", simplified},         {"gb18030", "GB18030", simplified},
        {"utf-8", "UTF-8", simplified}, {"utf-16be", "UTF-16", simplified},
    };
    for (const auto& [encoding, iconvName, expected] : cases) {
        err.str("");
        ASSERT_EQ(Run({"--encoding", encoding, "--newline", "lf", temp / "Book.epub", temp / "Book.txt"}), kExitSuccess)
            << err.str();
        EXPECT_EQ(err.str(), "") << encoding;
        EXPECT_EQ(IconvToUtf8(ReadBytes(temp / "Book.txt"), iconvName), expected) << encoding;
    }
#endif
}

TEST_F(ReaderOptionsTest, StrictEncodingWritesNothingAndKeepsTheTarget) {
    WriteZip(temp / "Book.epub", SimpleEpub({{"c1.xhtml", "<p>漢字 and 😀</p>"}}));
    WriteBytes(temp / "old.txt", "keep me");
    EXPECT_EQ(Run({"--strict-encoding", "--encoding", "big5", temp / "Book.epub", temp / "old.txt"}), kExitFailure);
    EXPECT_EQ(ReadBytes(temp / "old.txt"), "keep me");
    EXPECT_NE(err.str().find("Big5 无法表示的字符"), std::string::npos) << err.str();
    EXPECT_EQ(
        Run({"--strict-encoding", "--split", "chapters", "--encoding", "gbk", temp / "Book.epub", temp / "parts"}),
        kExitFailure);
    EXPECT_FALSE(Exists(temp / "parts"));
    // Without it the book converts, one character short; GB18030 needs no replacement at all.
    EXPECT_EQ(Run({"--encoding", "big5", temp / "Book.epub", temp / "old.txt"}), kExitSuccess);
    EXPECT_NE(ReadBytes(temp / "old.txt").find("\xBA\x7E\xA6\x72 and ?"), std::string::npos);
    EXPECT_EQ(Run({"--strict-encoding", "--encoding", "gb18030", temp / "Book.epub", temp / "old.txt"}), kExitSuccess);
    for (const fs::directory_entry& entry : fs::directory_iterator(temp.path()))
        EXPECT_EQ(NameOf(entry).rfind(".plainleaf-", 0), std::string::npos) << NameOf(entry);
}

// The parts joined are the one-file text, less the blank chapters (which give no file) and with
// the head in "0000 书籍信息.txt"; each file is named by its number and its title.
TEST_F(ReaderOptionsTest, SplitPartsJoinedAreTheOneFileText) {
    for (const std::string& book : {kHongloumengGbk, kMobyDick}) {
        for (const std::string split : {"chapters", "toc"}) {
            SCOPED_TRACE(book + " " + split);
            const std::string folder = temp / ("parts-" + split);
            fs::remove_all(folder);
            ASSERT_EQ(Run({"--speed", "--chapter-titles", book, temp / "whole.txt"}), kExitSuccess) << err.str();
            ASSERT_EQ(Run({"--speed", "--chapter-titles", "--split", split, book, folder}), kExitSuccess) << err.str();
            std::vector<std::string> names;
            for (const fs::directory_entry& entry : fs::directory_iterator(PathOf(folder)))
                names.push_back(NameOf(entry));
            std::sort(names.begin(), names.end());
            ASSERT_GE(names.size(), 2u);
            EXPECT_EQ(names[0], "0000 书籍信息.txt");
            std::u16string joined;
            for (const std::string& name : names) joined += Utf16LeFile(folder + "/" + name);

            // What the one-file text holds besides: each blank chapter and its separator.
            ConvertOptions options;
            options.mode = SpeedFirst;
            options.withChapterTitles = true;
            ChapterWalk walk(U16(book), options);
            std::u16string expected = walk.Head(), whole = expected;
            std::size_t withText = 0;
            std::vector<std::string> titles;
            while (std::optional<WalkedChapter> chapter = walk.Next()) {
                whole += chapter->text + u"\r\n\r\n";
                if (IsBlankText(chapter->text)) continue;
                expected += chapter->text + u"\r\n\r\n";
                ++withText;
                titles.push_back(U8(chapter->title));
            }
            EXPECT_EQ(whole, Utf16LeFile(temp / "whole.txt"));
            EXPECT_EQ(joined, expected);
            if (split == "chapters") {
                ASSERT_EQ(names.size(), withText + 1);
                EXPECT_EQ(names[1], U8(SplitFileName(1, 4, U16(titles[0]))));
                EXPECT_EQ(names.back(), U8(SplitFileName(withText, 4, U16(titles.back()))));
            }
        }
    }
}

// A part of the table of contents takes the chapters up to the next top-level entry: the books of
// the Bible, whose chapters the navigation lists below them.
TEST_F(ReaderOptionsTest, SplitByTheTableOfContentsGroupsChaptersUnderItsTopLevelEntries) {
    for (const auto& [book, files, some] : {std::tuple{kCorpus + "/calibre-kjv-bible.epub", 69u, "0003 Genesis.txt"},
                                            std::tuple{kSherlock, 17u, "0003 A Scandal in Bohemia.txt"}}) {
        const std::string folder = temp / fs::path(book).stem().string();
        ASSERT_EQ(Run({"--speed", "--split", "toc", book, folder}), kExitSuccess) << err.str();
        const auto count = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
        EXPECT_EQ(count, files) << book;
        EXPECT_TRUE(ExistsUtf8(folder + "/" + some)) << book;
    }
    EXPECT_TRUE(Exists(temp / "calibre-kjv-bible/0068 Revelation.txt"));
}

// What a killed run left is cleared by the next run that writes there; what a live run holds is
// not.
TEST_F(ReaderOptionsTest, SplitClearsTheHiddenFoldersOfDeadRunsOnly) {
    WriteZip(temp / "Book.epub", SimpleEpub({{"c1.xhtml", "<p>x</p>"}}));
    fs::create_directories(temp / ".plainleaf-1-2-3.folder/sub");
    WriteBytes(temp / ".plainleaf-1-2-3.folder/sub/0001.txt", "left");
    fs::create_directories(temp / ".plainleaf-4-5-6.folder");
    std::unique_ptr<FolderLock> live = FolderLock::TryLock(U16(temp / ".plainleaf-4-5-6.folder"));
    ASSERT_TRUE(live);
    ASSERT_EQ(Run({"--split", "chapters", temp / "Book.epub"}), kExitSuccess) << err.str();
    EXPECT_TRUE(Exists(temp / "Book/0001 Chapter 1.txt"));
    EXPECT_FALSE(Exists(temp / ".plainleaf-1-2-3.folder"));
    EXPECT_TRUE(Exists(temp / ".plainleaf-4-5-6.folder"));
}

TEST(SplitFileName, MakesNamesEverySystemCanHold) {
    struct Case {
        std::u16string title, name;
    };
    const std::u16string thousand(1000, u'章');
    const Case cases[] = {
        {u"第一回 甄士隐", u"0007 第一回 甄士隐.txt"},
        {u"", u"0007.txt"},
        {u"../../..", u"0007.txt"},
        {u"/ . \\ . /", u"0007.txt"},
        {u"a<b>c:d\"e/f\\g|h?i*j", u"0007 a_b_c_d_e_f_g_h_i_j.txt"},
        {u"  Two\r\n  lines\t.  ", u"0007 Two lines.txt"},
        {u"CON", u"0007 CON.txt"},
        {u"Ends in dots...", u"0007 Ends in dots.txt"},
        {thousand, u"0007 " + std::u16string(50, u'章') + u".txt"},  // 150 bytes of UTF-8
        {std::u16string(149, u'a') + u"\U0001F600", u"0007 " + std::u16string(149, u'a') + u".txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitFileName(7, 4, c.title), c.name) << U8(c.title);
    EXPECT_EQ(SplitFileName(12, SplitNumberDigits(12345), u"x"), u"00012 x.txt");
    EXPECT_EQ(SplitNumberDigits(9999), 4u);
}

// Ten thousand chapters of one title get ten thousand names, none of which differ from another
// only in letter case, in about the time the chapters take themselves.
TEST_F(ReaderOptionsTest, TenThousandChaptersOfOneTitleGetTheirOwnNames) {
#ifdef _WIN32
    GTEST_SKIP() << "ten thousand files take Wine over a minute; the names are made by the same code on both systems";
#endif
    std::vector<std::pair<std::string, std::string>> chapters;
    for (int i = 0; i < 10000; ++i)
        chapters.push_back({"c" + std::to_string(i) + ".xhtml", "<h2>Same Title</h2><p>x</p>"});
    std::vector<ZipMember> members = SimpleEpub(chapters);
    // Titles from the headings: the navigation names none of them.
    for (ZipMember& member : members)
        if (member.name == "OEBPS/toc.ncx") member.data = "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"/>";
    WriteZip(temp / "Same.epub", members);
    ASSERT_EQ(Run({"--speed", "--no-book-info", "--split", "chapters", temp / "Same.epub", temp / "Same"}),
              kExitSuccess)
        << err.str();
    std::set<std::string> folded;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp / "Same"))
        folded.insert(ToLowerAscii(NameOf(entry)));
    EXPECT_EQ(folded.size(), 10000u);
    EXPECT_TRUE(folded.count("00001 same title.txt") && folded.count("10000 same title.txt"));
}

}  // namespace
