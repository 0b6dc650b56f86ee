// The C interface as a program sees it: linked against the shared library, each entry point's
// text against the command line's bytes, and every bad input a clear status that leaves nothing
// in the work root.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>

#include "api/ApiSupport.h"
#include "support/ScopedState.h"
#include "support/TestFiles.h"
#include "text/Utf.h"

namespace fs = std::filesystem;

// C linkage keeps the name unmangled, so that a definition compiled as C links with this file. The
// caller takes 0 as success and prints error otherwise.
extern "C" int plainleaf_c_program(const char* book, char* error, size_t error_size);

namespace {

// The folder of the sample books, given by the build. EveryEntryPointGivesTheCommandLinesText
// alone reads from it; the other tests write the books they need into their scratch folder.
const std::string kCorpus = PLAINLEAF_CORPUS_DIR;

// Everything below folder; empty when it is missing.
std::vector<std::string> LeftIn(const std::string& folder) {
    std::vector<std::string> left;
    std::error_code ec;
    // The error_code overloads keep a missing folder from throwing: ec is set, the loop body does
    // not run and the list stays empty. Paths are stored relative and with forward slashes, so the
    // expected lists are the same on every system.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        left.push_back(fs::relative(it->path(), folder).generic_string());
    // Directory order is unspecified; sorting lets the tests compare with a fixed list.
    std::sort(left.begin(), left.end());
    return left;
}

// What is in the scratch folder outside the folder that holds the work root (which TearDown checks).
std::vector<std::string> LeftOutsideTheCache(const ScratchWorkRoot& temp) {
    // rfind with position 0 is a prefix test: "cache/a/b" is dropped and "b.epub" is kept. A file
    // of a test's own whose name began with "cache" would be dropped too, and so go unnoticed.
    std::vector<std::string> left;
    for (const std::string& path : LeftIn(temp.path()))
        if (path.rfind("cache", 0) != 0) left.push_back(path);
    return left;
}

// The book's pages without their <title>, which the scanner would give as text: a blank body is
// then a blank page in both modes.
std::vector<ZipMember> WithoutTitles(std::vector<ZipMember> members) {
    // The 16 erased characters are the length of the searched string: 7 for the opening tag, 1 for
    // the t and 8 for the closing tag. The vector is taken by value, so the caller's members keep
    // their titles.
    for (ZipMember& member : members)
        if (std::size_t at = member.data.find("<title>t</title>"); at != std::string::npos) member.data.erase(at, 16);
    return members;
}

// Counts a surrogate pair as one and a lone surrogate as one too. For "中😀", three units, the first
// step counts 中, the second counts the high surrogate and skips the low one, and the result is 2.
std::uint64_t CodePoints(std::u16string_view text) {
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i, ++count)
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
    return count;
}

// Walks the whole book and puts the separator after each chapter, the last one included, because
// that is how a converted text ends. titles is appended to, not cleared, so the caller passes an
// empty string. The checks are EXPECT and not ASSERT because gtest's fatal assertions work only in
// functions that return void.
std::string ChaptersJoined(const std::string& book, const plainleaf_options& options, std::string& titles) {
    plainleaf_chapters* raw = nullptr;
    plainleaf_result result = Result();
    EXPECT_EQ(plainleaf_chapters_open(book.c_str(), &options, &raw, &result), PLAINLEAF_OK) << result.message;
    // Takes ownership at once, so the walk is closed on each way out. After a failed opening raw
    // is null; the first call for a chapter then returns an argument error, which ends the loop.
    ChaptersHandle chapters(raw);
    const std::string separator = options.newline == PLAINLEAF_NEWLINE_LF ? "\n\n" : "\r\n\r\n";
    std::string joined;
    plainleaf_chapter chapter = Chapter();
    for (size_t expected = 0;; ++expected) {
        const plainleaf_status status = plainleaf_chapters_next(chapters.get(), &chapter);
        if (status == PLAINLEAF_END) break;
        EXPECT_EQ(status, PLAINLEAF_OK);
        // EXPECT_EQ does not leave the function, so without this break a walk that kept failing
        // would loop forever.
        if (status != PLAINLEAF_OK) break;
        EXPECT_EQ(chapter.index, expected);
        // Equal lengths show both that the text is terminated and that no zero byte sits inside
        // it.
        EXPECT_EQ(std::strlen(chapter.text), chapter.text_length);
        joined += std::string(chapter.text, chapter.text_length) + separator;
        titles += std::string(chapter.href) + "=" + chapter.title + ";";
    }
    return joined;
}

// In a Chinese locale, the library's and the command line's (whose texts it is compared with) own.
// (On Windows the UI language decides, which is the one Wine starts in: Chinese for these tests.)
class ApiTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the scratch folder goes while this locale is
    // still in force.
    ScopedLocale chinese{kChineseLocale};
    ScratchWorkRoot temp{"cache"};
    // Runs after the test body has returned, when its local handles have closed their walks, and
    // before temp is destroyed. A work folder left behind by any test in this fixture therefore
    // fails that test, even if it does not look for one itself.
    void TearDown() override { EXPECT_EQ(LeftIn(temp.WorkRoot()), std::vector<std::string>{}); }
};

// The header is C, and a C program can convert with it.
TEST_F(ApiTest, ACProgramConvertsABook) {
    WriteZip(temp / "c.epub", SimpleEpub({{"c1.xhtml", "<p>Hello from C</p>"}}));
    // Starts as an empty string so that the failure message can print it even if the C program
    // wrote nothing there.
    char error[256] = "";
    EXPECT_EQ(plainleaf_c_program((temp / "c.epub").c_str(), error, sizeof error), 0) << error;
}

TEST_F(ApiTest, VersionAndStatusNames) {
    EXPECT_STREQ(plainleaf_version(), PLAINLEAF_PROJECT_VERSION);
    // Minor and patch get two decimal digits each: version 1.2.3 would be 10203.
    EXPECT_EQ(plainleaf_version_number(),
              PLAINLEAF_VERSION_MAJOR * 10000 + PLAINLEAF_VERSION_MINOR * 100 + PLAINLEAF_VERSION_PATCH);
    EXPECT_STREQ(plainleaf_status_name(PLAINLEAF_ERROR_NOT_FOUND), "not found");
    // A number outside the enum must still give a printable name, since callers may pass on a
    // status they do not know.
    EXPECT_STREQ(plainleaf_status_name(static_cast<plainleaf_status>(1234)), "unknown status");
}

// Each entry point gives the command line's bytes for the same book and options, in both modes
// and by size (the 1 MiB rule): a small book, a GBK one, a UTF-16 one and one over 1 MiB.
TEST_F(ApiTest, EveryEntryPointGivesTheCommandLinesText) {
    const std::vector<std::string> books = {"idpf-wasteland.epub", "pandoc-epub2-hongloumeng-21-40-gbk.epub",
                                            "calibre-zhiyanzhai-01-10-utf16.epub", "se-sherlock-holmes.epub"};
    // Ties an API mode to the command line arguments that ask for the same thing. The automatic
    // mode has no argument, being what the command line does when told nothing.
    struct Mode {
        plainleaf_mode mode;
        std::vector<std::string> args;
    };
    for (const Mode& m : {Mode{PLAINLEAF_MODE_AUTO, {}}, Mode{PLAINLEAF_MODE_SPEED, {"--speed"}},
                          Mode{PLAINLEAF_MODE_ACCURACY, {"--accuracy"}}}) {
        for (const std::string& name : books) {
            const std::string book = kCorpus + "/" + name;
            SCOPED_TRACE(name + " mode " + std::to_string(m.mode));
            ASSERT_TRUE(Exists(book)) << "corpus book missing";

            // A file in the system's format.
            const std::string cli = CommandLineText(book, temp / "cli.txt", m.args);
            // CommandLineText returns an empty string on failure, so this stops the test before a
            // failed run is used as the expected text.
            ASSERT_FALSE(cli.empty());
            // The helper's defaults, UTF-16LE with CRLF, have to match what the command line
            // writes when it is given no encoding or newline.
            plainleaf_options options = Options(m.mode);
            plainleaf_result result = Result();
            ASSERT_EQ(plainleaf_convert_file(book.c_str(), (temp / "api.txt").c_str(), &options, &result), PLAINLEAF_OK)
                << result.message;
            EXPECT_EQ(ReadBytes(temp / "api.txt"), cli);
            EXPECT_EQ(result.bytes_written, cli.size());
            // substr(2) drops the two bytes of the byte order mark. The count in the result thus
            // leaves out the mark, includes line ends, and takes a surrogate pair as one
            // character.
            EXPECT_EQ(result.characters, CodePoints(Utf16BytesToUnits(cli.substr(2), ByteOrder::LittleEndian)));
            EXPECT_GT(result.chapters, 0u);

            // A buffer of UTF-8 with LF and both blocks.
            std::vector<std::string> args = m.args;
            // These arguments and the options set below must describe the same output. The book
            // information block is on by default on both sides, so only the chapter titles have to
            // be asked for.
            args.insert(args.end(), {"--encoding=utf-8", "--newline=lf", "--chapter-titles"});
            options = Options(m.mode, PLAINLEAF_ENCODING_UTF8, PLAINLEAF_NEWLINE_LF);
            options.chapter_titles = 1;
            std::string failure;
            const std::string buffer = BufferText(book, options, &failure);
            EXPECT_FALSE(buffer.empty()) << failure;
            EXPECT_EQ(buffer, CommandLineText(book, temp / "cli8.txt", args));

            // The chapters one by one, joined, are the buffer's text without the blocks.
            options.chapter_titles = 0;
            options.book_info = 0;
            std::string titles;
            // titles is needed only to call the helper here;
            // TheWalkGivesHrefsTitlesAndTheOptionsLineEnds checks what it collects.
            const std::string joined = ChaptersJoined(book, options, titles);
            EXPECT_FALSE(joined.empty());
            EXPECT_EQ(joined, BufferText(book, options));
        }
    }
}

TEST_F(ApiTest, ResultCountsWhatWasWritten) {
    WriteZip(temp / "b.epub",
             WithoutTitles(SimpleEpub({{"c1.xhtml", "<p>\xE4\xB8\xAD\xF0\x9F\x98\x80</p>"}, {"c2.xhtml", " "}})));
    plainleaf_options options = Options(PLAINLEAF_MODE_ACCURACY, PLAINLEAF_ENCODING_UTF8, PLAINLEAF_NEWLINE_LF);
    // Without the book information block the text consists of the chapters alone, which keeps the
    // counts below easy to work out by hand.
    options.book_info = 0;
    plainleaf_result result = Result();
    ApiBuffer text;
    ASSERT_EQ(plainleaf_convert_buffer((temp / "b.epub").c_str(), &options, &text.data, &text.length, &result),
              PLAINLEAF_OK);
    // One chapter with text ("中😀", two characters), the blank one as it is: one space.
    EXPECT_EQ(text.Bytes(), "\xE4\xB8\xAD\xF0\x9F\x98\x80\n\n \n\n");
    // Two zero bytes follow the text, so it is terminated for a reader of 8-bit units and of
    // 16-bit units alike. Neither is included in length.
    EXPECT_EQ(text.data[text.length], '\0');
    EXPECT_EQ(text.data[text.length + 1], '\0');
    // The blank chapter's space is written, but a chapter without real text does not add to this
    // count.
    EXPECT_EQ(result.chapters, 1u);
    // Two characters and two line feeds from the first chapter, then a space and two line feeds
    // from the blank one, make 7. In UTF-8 the same text takes 3 + 4 + 2 + 1 + 2 = 12 bytes, which
    // is the length compared next.
    EXPECT_EQ(result.characters, 7u);
    EXPECT_EQ(result.bytes_written, text.length);
    EXPECT_STREQ(result.message, "");
}

// A chapter whose file the book lacks: the book converts, and the result counts and names it in
// the command line's words.
TEST_F(ApiTest, LostChaptersAreCountedAndNamed) {
    std::vector<ZipMember> members = SimpleEpub({{"one.xhtml", "<p>a</p>"}, {"two.xhtml", "<p>b</p>"}});
    // Removes the page's file but leaves the package document still listing it, which is what
    // makes the chapter lost. The name must match a member exactly, because erase may not be given
    // the end iterator.
    members.erase(
        std::find_if(members.begin(), members.end(), [](const ZipMember& m) { return m.name == "OEBPS/two.xhtml"; }));
    WriteZip(temp / "lost.epub", members);
    plainleaf_result result = Result();
    // Null options stand for the defaults, so this also covers a caller that passes none.
    ASSERT_EQ(plainleaf_convert_file((temp / "lost.epub").c_str(), (temp / "lost.txt").c_str(), nullptr, &result),
              PLAINLEAF_OK);
    EXPECT_EQ(result.chapters, 1u);
    EXPECT_EQ(result.lost_chapters, 1u);
    EXPECT_STREQ(result.message, "Chapter 2：书中缺少 OEBPS/two.xhtml，这一章没有转换");
    plainleaf_chapters* raw = nullptr;
    // Starts from a fresh result; otherwise the count and message of the conversion above could
    // satisfy the checks below even if the opening filled in nothing.
    result = Result();
    ASSERT_EQ(plainleaf_chapters_open((temp / "lost.epub").c_str(), nullptr, &raw, &result), PLAINLEAF_OK);
    ChaptersHandle walk(raw);
    // The loss is already reported when the walk opens, before any chapter has been asked for.
    EXPECT_EQ(result.lost_chapters, 1u);
    EXPECT_STREQ(result.message, "Chapter 2：书中缺少 OEBPS/two.xhtml，这一章没有转换");
}

TEST_F(ApiTest, TheWalkGivesHrefsTitlesAndTheOptionsLineEnds) {
    WriteZip(temp / "w.epub", SimpleEpub({{"one.xhtml", "<p>a</p><p>b</p>"}, {"two.xhtml", "<p>c</p>"}}));
    for (plainleaf_newline newline : {PLAINLEAF_NEWLINE_CRLF, PLAINLEAF_NEWLINE_LF}) {
        std::string titles;
        const std::string joined =
            ChaptersJoined(temp / "w.epub", Options(PLAINLEAF_MODE_ACCURACY, PLAINLEAF_ENCODING_UTF8, newline), titles);
        // The href is given as the package document writes it, without the OEBPS/ folder that the
        // message about a lost chapter includes.
        EXPECT_EQ(titles, "one.xhtml=Chapter 1;two.xhtml=Chapter 2;");
        // The same blank line stands between paragraphs and after a chapter, so the joined text
        // alone does not show where the first chapter ends; the two entries in titles do.
        EXPECT_EQ(joined, newline == PLAINLEAF_NEWLINE_LF ? "a\n\nb\n\nc\n\n" : "a\r\n\r\nb\r\n\r\nc\r\n\r\n");
    }
}

TEST_F(ApiTest, MetadataGivesEveryKey) {
    WriteZip(temp / "m.epub",
             SimpleEpub({{"c1.xhtml", "<p>x</p>"}},
                        "<dc:title>红楼梦</dc:title><dc:creator>曹雪芹</dc:creator><dc:language>zh-CN</dc:language>"
                        "<dc:identifier>urn:isbn:1</dc:identifier><dc:identifier>urn:other</dc:identifier>"));
    plainleaf_metadata* raw = nullptr;
    plainleaf_result result = Result();
    ASSERT_EQ(plainleaf_metadata_read((temp / "m.epub").c_str(), &raw, &result), PLAINLEAF_OK) << result.message;
    MetadataHandle metadata(raw);
    // raw stays usable for these lookups because metadata, which owns it, lives to the end of the
    // test.
    EXPECT_STREQ(plainleaf_metadata_get(raw, "title"), "红楼梦");
    EXPECT_STREQ(plainleaf_metadata_get(raw, "creator"), "曹雪芹");
    // A known key that the book does not fill gives an empty string, whereas an unknown key gives
    // NULL. Keys are case-sensitive, so "Title" below is an unknown one.
    EXPECT_STREQ(plainleaf_metadata_get(raw, "publisher"), "");
    EXPECT_STREQ(plainleaf_metadata_get(raw, "language"), "zh-CN");
    // The book has two identifiers, and the first in document order is the one returned.
    EXPECT_STREQ(plainleaf_metadata_get(raw, "identifier"), "urn:isbn:1");
    EXPECT_EQ(plainleaf_metadata_get(raw, "Title"), nullptr);
    EXPECT_EQ(plainleaf_metadata_get(raw, nullptr), nullptr);
    EXPECT_EQ(plainleaf_metadata_get(nullptr, "title"), nullptr);
}

// The books that fail, each through every entry point that reads a book: its status, words for
// it, no text, no handle and no target.
TEST_F(ApiTest, BadBooksGiveTheirStatusThroughEveryEntryPoint) {
    WriteBytes(temp / "text.epub", "just some words, no archive");
    WriteBytes(temp / "empty.epub", "");
    WriteZip(temp / "nopackage.epub", {{"mimetype", "application/epub+zip", 0}, {"a.txt", "a"}});
    WriteZip(temp / "blank.epub", WithoutTitles(SimpleEpub({{"c1.xhtml", "  "}})));
    fs::create_directory(temp / "folder.epub");
    struct Case {
        std::string book;
        plainleaf_status status;
        std::string message;  // the beginning of the command line's words
        const char* locale = kChineseLocale;
    };
    // Nine cases: seven with the Chinese words and two repeated in English. Only the start of each
    // message is compared, so whatever detail follows it is free to vary.
    const Case cases[] = {
        {temp / "missing.epub", PLAINLEAF_ERROR_NOT_FOUND, "请选择正确的Epub文件！ 没有这个文件"},
        {temp / "folder.epub", PLAINLEAF_ERROR_IS_A_FOLDER, "请选择正确的Epub文件！ 这是一个文件夹"},
        {temp / "text.epub", PLAINLEAF_ERROR_NOT_AN_EPUB, "格式转换失败 或 空的Epub文档！ 这个文件不是 ZIP 归档"},
        {temp / "empty.epub", PLAINLEAF_ERROR_NOT_AN_EPUB, "格式转换失败 或 空的Epub文档！ 这个文件是空的"},
        {temp / "nopackage.epub", PLAINLEAF_ERROR_NO_PACKAGE, "格式转换失败 或 空的Epub文档！ 书中没有包文件"},
        {temp / "blank.epub", PLAINLEAF_ERROR_NO_TEXT, "格式转换失败 或 空的Epub文档！ 书中没有可以转换的文本"},
        {temp / "\xff\xfe.epub", PLAINLEAF_ERROR_ARGUMENT, "路径不是有效的 UTF-8，无法处理："},
        // The messages follow the locale of the moment, as the command line's do.
        {temp / "missing.epub", PLAINLEAF_ERROR_NOT_FOUND, "Please choose an existing EPUB file. No such file",
         kEnglishLocale},
        {temp / "nopackage.epub", PLAINLEAF_ERROR_NO_PACKAGE,
         "The conversion failed, or the EPUB book is empty. The book has no package document", kEnglishLocale},
    };
    // Accuracy first: the scanner would give the chapters' <title> as text.
    const plainleaf_options options = Options(PLAINLEAF_MODE_ACCURACY);
    for (const Case& c : cases) {
#ifdef _WIN32
        if (std::string_view(c.locale) != kChineseLocale) continue;  // the UI language is the process's, not the locale's
#endif
        SCOPED_TRACE(c.book + " in " + c.locale);
        // Lasts for one pass of the loop, over the fixture's Chinese locale. It must be set before
        // the calls, as the message is worded while they run.
        const ScopedLocale locale(c.locale);
        const char* book = c.book.c_str();
        const std::string target = temp / "out.txt";
        plainleaf_result result = Result();
        EXPECT_EQ(plainleaf_convert_file(book, target.c_str(), &options, &result), c.status);
        EXPECT_EQ(result.status, c.status);
        // rfind from position 0 finds the expected words only at the very start of the message.
        EXPECT_EQ(std::string(result.message).rfind(c.message, 0), 0u) << result.message;
        EXPECT_FALSE(Exists(target));

        // The pointer and the length start with values that are not empty, so the checks can tell
        // a call that clears them from one that leaves them alone. The destructor passes data to
        // plainleaf_free, so it too depends on the pointer having been cleared.
        ApiBuffer buffer;
        buffer.data = reinterpret_cast<char*>(&buffer);  // must come back NULL
        buffer.length = 7;
        result = Result();
        EXPECT_EQ(plainleaf_convert_buffer(book, &options, &buffer.data, &buffer.length, &result), c.status);
        EXPECT_EQ(buffer.data, nullptr);
        EXPECT_EQ(buffer.length, 0u);
        EXPECT_EQ(std::string(result.message).rfind(c.message, 0), 0u) << result.message;

        if (c.status != PLAINLEAF_ERROR_NO_TEXT) {  // a walk finds that out at its end
            // The same method for the two handles: each starts as a non-null address that is never
            // followed, and must be null after the failure. The null last argument shows that the
            // result is optional here.
            plainleaf_chapters* chapters = reinterpret_cast<plainleaf_chapters*>(&result);
            EXPECT_EQ(plainleaf_chapters_open(book, &options, &chapters, nullptr), c.status);
            EXPECT_EQ(chapters, nullptr);
            plainleaf_metadata* metadata = reinterpret_cast<plainleaf_metadata*>(&result);
            EXPECT_EQ(plainleaf_metadata_read(book, &metadata, nullptr), c.status);
            EXPECT_EQ(metadata, nullptr);
        }
        // TearDown makes the same check, but only once at the end; doing it here lets the trace
        // name the book that left something behind.
        EXPECT_EQ(LeftIn(temp.WorkRoot()), std::vector<std::string>{});
    }
}

// Targets the command line refuses before any work, with its words; the target stays as it was.
TEST_F(ApiTest, TargetsThatCannotBeWrittenAreRefusedFirst) {
    const std::string book = temp / "b.epub";
    WriteZip(book, SimpleEpub({{"c1.xhtml", "<p>x</p>"}}));
    WriteZip(temp / "other.epub", SimpleEpub({{"c1.xhtml", "<p>y</p>"}}));
    fs::create_directory(temp / "folder.txt");
    struct Case {
        std::string target;
        plainleaf_status status;
        std::string message;
    };
    // The book is a ZIP archive itself, so its case shows that the test for the book comes before
    // the one for archives. "./b.epub" is the same file spelt differently, which a plain
    // comparison of the two strings would miss. An empty message matches any words; for those
    // cases only the status and the presence of a message are checked.
    const Case cases[] = {
        {book, PLAINLEAF_ERROR_TARGET_IS_BOOK, "目标 " + book + " 就是这本书本身"},
        {temp / "./b.epub", PLAINLEAF_ERROR_TARGET_IS_BOOK, "目标 "},
        {temp / "other.epub", PLAINLEAF_ERROR_OUTPUT, "目标 " + (temp / "other.epub") + " 是一个 ZIP 归档"},
        {temp / "no/such/folder.txt", PLAINLEAF_ERROR_OUTPUT, ""},
        {temp / "folder.txt", PLAINLEAF_ERROR_OUTPUT, ""},
        {"", PLAINLEAF_ERROR_ARGUMENT, "请选择文本文件保存位置！"},
        {temp / "\xff.txt", PLAINLEAF_ERROR_ARGUMENT, "路径不是有效的 UTF-8"},
    };
    // Read before the loop, so the comparison after it covers all the refused calls together.
    const std::string bookBytes = ReadBytes(book), otherBytes = ReadBytes(temp / "other.epub");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        plainleaf_result result = Result();
        EXPECT_EQ(plainleaf_convert_file(book.c_str(), c.target.c_str(), nullptr, &result), c.status);
        EXPECT_NE(result.message[0], '\0');
        EXPECT_EQ(std::string(result.message).rfind(c.message, 0), 0u) << result.message;
    }
    EXPECT_EQ(ReadBytes(book), bookBytes);
    EXPECT_EQ(ReadBytes(temp / "other.epub"), otherBytes);
    // ... unless the caller allows an archive to be replaced.
    plainleaf_options options = Options(PLAINLEAF_MODE_AUTO);
    options.overwrite_archive = 1;
    EXPECT_EQ(plainleaf_convert_file(book.c_str(), (temp / "other.epub").c_str(), &options, nullptr), PLAINLEAF_OK);
    // The default encoding is UTF-16LE, whose byte order mark now stands where the archive's own
    // first bytes were: the text has replaced the archive.
    EXPECT_EQ(ReadBytes(temp / "other.epub").substr(0, 2), "\xFF\xFE");
}

// NULL where a value is needed, structs too small for this header, values outside their enums:
// PLAINLEAF_ERROR_ARGUMENT, and nothing written through the pointers given.
TEST_F(ApiTest, BadArgumentsAreArgumentErrors) {
    const std::string book = temp / "b.epub", target = temp / "out.txt";
    WriteZip(book, SimpleEpub({{"c1.xhtml", "<p>x</p>"}}));
    const char* b = book.c_str();
    // These outputs are shared by the refused calls below. The three pointers start null and are
    // checked once near the end, so a single call that stored something would show.
    char* text = nullptr;
    size_t length = 0;
    plainleaf_chapters* chapters = nullptr;
    plainleaf_metadata* metadata = nullptr;
    // Starts from valid options and lets the caller spoil one field, so that a refusal can only be
    // due to that field.
    auto withOptions = [&](std::function<void(plainleaf_options&)> change) {
        plainleaf_options options = Options(PLAINLEAF_MODE_AUTO);
        change(options);
        return options;
    };
    // The offset of chinese is a size that ChineseAndTheLegacyEncodings uses successfully, so one
    // byte less lies just below what is accepted. The name "s2x" is well-formed text but no known
    // conversion, while "\xFF" is not even valid UTF-8.
    const plainleaf_options badOptions[] = {
        withOptions([](plainleaf_options& o) { o.size = 0; }),
        withOptions([](plainleaf_options& o) { o.size = offsetof(plainleaf_options, chinese) - 1; }),
        withOptions([](plainleaf_options& o) { o.size = offsetof(plainleaf_options, cancel); }),
        withOptions([](plainleaf_options& o) { o.mode = static_cast<plainleaf_mode>(3); }),
        withOptions([](plainleaf_options& o) { o.encoding = static_cast<plainleaf_encoding>(-1); }),
        withOptions([](plainleaf_options& o) { o.newline = static_cast<plainleaf_newline>(2); }),
        withOptions([](plainleaf_options& o) { o.threads = 9; }),
        withOptions([](plainleaf_options& o) { o.chinese = "s2x"; }),
        withOptions([](plainleaf_options& o) { o.chinese = "\xFF"; }),
    };
    // Each set of options goes through the three entry points that take any. The last two calls
    // pass no result, so the refusal has to arrive through the return value alone.
    for (const plainleaf_options& o : badOptions) {
        plainleaf_result result = Result();
        EXPECT_EQ(plainleaf_convert_file(b, target.c_str(), &o, &result), PLAINLEAF_ERROR_ARGUMENT);
        EXPECT_NE(result.message[0], '\0');
        EXPECT_EQ(plainleaf_convert_buffer(b, &o, &text, &length, nullptr), PLAINLEAF_ERROR_ARGUMENT);
        EXPECT_EQ(plainleaf_chapters_open(b, &o, &chapters, nullptr), PLAINLEAF_ERROR_ARGUMENT);
    }
    // No call in the loop got as far as creating its target.
    EXPECT_FALSE(Exists(target));

    // Nine calls, each lacking one required pointer; the null options in them are allowed and are
    // not what is being refused. The result is a parameter so that the loop can repeat a call with
    // a full result, with none, and with one that is too small.
    std::vector<std::function<plainleaf_status(plainleaf_result*)>> nulls = {
        [&](plainleaf_result* r) { return plainleaf_convert_file(nullptr, target.c_str(), nullptr, r); },
        [&](plainleaf_result* r) { return plainleaf_convert_file(b, nullptr, nullptr, r); },
        [&](plainleaf_result* r) { return plainleaf_convert_buffer(nullptr, nullptr, &text, &length, r); },
        [&](plainleaf_result* r) { return plainleaf_convert_buffer(b, nullptr, nullptr, &length, r); },
        [&](plainleaf_result* r) { return plainleaf_convert_buffer(b, nullptr, &text, nullptr, r); },
        [&](plainleaf_result* r) { return plainleaf_chapters_open(nullptr, nullptr, &chapters, r); },
        [&](plainleaf_result* r) { return plainleaf_chapters_open(b, nullptr, nullptr, r); },
        [&](plainleaf_result* r) { return plainleaf_metadata_read(nullptr, &metadata, r); },
        [&](plainleaf_result* r) { return plainleaf_metadata_read(b, nullptr, r); },
    };
    for (std::size_t i = 0; i < nulls.size(); ++i) {
        SCOPED_TRACE(i);
        plainleaf_result result = Result();
        EXPECT_EQ(nulls[i](&result), PLAINLEAF_ERROR_ARGUMENT);
        EXPECT_EQ(result.status, PLAINLEAF_ERROR_ARGUMENT);
        EXPECT_NE(result.message[0], '\0');
        EXPECT_EQ(nulls[i](nullptr), PLAINLEAF_ERROR_ARGUMENT);
        // A result too small to hold this header's fields is refused and left as it was.
        for (size_t size : {size_t{0}, sizeof(plainleaf_result) - 1}) {
            // Built complete and then given a false size, so the struct really has room and a
            // mistaken write would land in memory the test owns.
            plainleaf_result small = Result();
            small.size = size;
            // Marks the place where the library would put its own words. If the mark survives,
            // nothing was written there, and the return value is the only report of the error.
            std::strcpy(small.message, "untouched");
            EXPECT_EQ(nulls[i](&small), PLAINLEAF_ERROR_ARGUMENT);
            EXPECT_STREQ(small.message, "untouched");
        }
    }
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(chapters, nullptr);
    EXPECT_EQ(metadata, nullptr);

    // A result too small fails a call that would otherwise succeed, before any work.
    plainleaf_result small = Result();
    // All other arguments of this call are good, so the size of the result is the sole reason for
    // the refusal.
    small.size = sizeof(plainleaf_result) / 2;
    EXPECT_EQ(plainleaf_convert_file(b, target.c_str(), nullptr, &small), PLAINLEAF_ERROR_ARGUMENT);
    EXPECT_FALSE(Exists(target));

    // The walk's own arguments.
    ASSERT_EQ(plainleaf_chapters_open(b, nullptr, &chapters, nullptr), PLAINLEAF_OK);
    ChaptersHandle walk(chapters);
    // Zeroed without the Chapter helper, so size is 0 and the first call must refuse it. The next
    // size ends just before text_length, leaving out a field the library has to fill.
    plainleaf_chapter chapter{};
    EXPECT_EQ(plainleaf_chapters_next(walk.get(), &chapter), PLAINLEAF_ERROR_ARGUMENT);
    chapter.size = offsetof(plainleaf_chapter, text_length);
    EXPECT_EQ(plainleaf_chapters_next(walk.get(), &chapter), PLAINLEAF_ERROR_ARGUMENT);
    EXPECT_EQ(plainleaf_chapters_next(walk.get(), nullptr), PLAINLEAF_ERROR_ARGUMENT);
    chapter.size = sizeof(plainleaf_chapter);
    EXPECT_EQ(plainleaf_chapters_next(nullptr, &chapter), PLAINLEAF_ERROR_ARGUMENT);
    // The refused calls have neither closed the walk nor used up a chapter: the first one is still
    // there to be read.
    EXPECT_EQ(plainleaf_chapters_next(walk.get(), &chapter), PLAINLEAF_OK);
    EXPECT_STREQ(chapter.text, "x");
    // Null is accepted by all the freeing and initialising functions. There is no value to
    // compare; getting through these lines without a crash is the test.
    plainleaf_chapters_close(nullptr);
    plainleaf_metadata_free(nullptr);
    plainleaf_free(nullptr);
    plainleaf_options_init(nullptr);
    plainleaf_result_init(nullptr);
}

// A caller built against a later header passes larger structs: the known part is used.
TEST_F(ApiTest, LargerStructsAreTakenByTheirKnownPart) {
    const std::string book = temp / "b.epub";
    WriteZip(book, SimpleEpub({{"c1.xhtml", "<p>x</p>"}}));
    struct {
        plainleaf_options options;
        char later[64];
    } options{};
    plainleaf_options_init(&options.options);
    // The size covers both members, as if later were fields added by a newer header.
    options.options.size = sizeof(options);
    options.options.encoding = PLAINLEAF_ENCODING_UTF8;
    options.options.book_info = 0;
    // A non-zero filling, so that a library which took these bytes for options would meet
    // senseless values instead of harmless zeros.
    std::memset(options.later, 0x5A, sizeof(options.later));
    struct {
        plainleaf_result result;
        char later[64];
    } result{};
    // Set by hand on a zeroed struct, since size is what tells the library how much room the
    // caller has.
    result.result.size = sizeof(result);
    std::memset(result.later, 0x5A, sizeof(result.later));
    ApiBuffer text;
    ASSERT_EQ(plainleaf_convert_buffer(book.c_str(), &options.options, &text.data, &text.length, &result.result),
              PLAINLEAF_OK);
    // One letter and two CRLF pairs, 1 + 2 + 2, give the 5 bytes checked below.
    EXPECT_EQ(text.Bytes(), "x\r\n\r\n");
    // The caller's size survives the call; it is not replaced with the size the library knows.
    EXPECT_EQ(result.result.size, sizeof(result));
    EXPECT_EQ(result.result.bytes_written, 5u);
    // The filling is intact, so the library wrote no further than the fields it knows.
    EXPECT_EQ(std::string(result.later, sizeof(result.later)), std::string(sizeof(result.later), '\x5A'));

    plainleaf_chapters* raw = nullptr;
    ASSERT_EQ(plainleaf_chapters_open(book.c_str(), &options.options, &raw, nullptr), PLAINLEAF_OK);
    ChaptersHandle chapters(raw);
    struct {
        plainleaf_chapter chapter;
        char later[16];
    } chapter{};
    chapter.chapter.size = sizeof(chapter);
    EXPECT_EQ(plainleaf_chapters_next(raw, &chapter.chapter), PLAINLEAF_OK);
    EXPECT_STREQ(chapter.chapter.text, "x");
    EXPECT_EQ(plainleaf_chapters_next(raw, &chapter.chapter), PLAINLEAF_END);
}

// The options' Chinese conversion and legacy encodings, and the options of the first header
// (which end before "chinese") taken with none.
TEST_F(ApiTest, ChineseAndTheLegacyEncodings) {
    const std::string book = temp / "b.epub";
    // The title and the body each hold a word that s2twp replaces as a whole, and the emoji lies
    // outside the Basic Multilingual Plane, which puts the encodings to the test as well.
    WriteZip(book, SimpleEpub({{"c1.xhtml", "<p>鼠标 😀</p>"}}, "<dc:title>软件</dc:title>"));
    struct Case {
        const char* chinese;
        plainleaf_encoding encoding;
        std::string bytes, message;
    };
    // s2twp changes words, so 软件 becomes 軟體 and 鼠标 becomes 滑鼠, while s2t changes characters only
    // and gives 軟件 and 鼠標. The emoji is four bytes in GB18030. Big5 lacks it too, so with the
    // label's first character that makes the 2 replacements in the message.
    const Case cases[] = {
        {"s2twp", PLAINLEAF_ENCODING_UTF8, "书名：軟體\r\n\r\n\r\n滑鼠 😀\r\n\r\n", ""},
        {"", PLAINLEAF_ENCODING_GB18030,
         "\xCA\xE9\xC3\xFB\xA3\xBA\xC8\xED\xBC\xFE\r\n\r\n\r\n\xCA\xF3\xB1\xEA \x94\x39\xFC\x36\r\n\r\n", ""},
        // The label 书名： is the program's own, in Simplified: Big5 has no 书.
        {"s2t", PLAINLEAF_ENCODING_BIG5, "?\xA6\x57\xA1\x47\xB3\x6E\xA5\xF3\r\n\r\n\r\n\xB9\xAB\xBC\xD0 ?\r\n\r\n",
         "有 2 个字符无法用 Big5 表示，已写成 ?"},
    };
    for (const Case& c : cases) {
        // Initialised by the library and not by the Options helper, so mode, newline and the book
        // information block keep the library's own defaults.
        plainleaf_options options;
        plainleaf_options_init(&options);
        options.chinese = c.chinese;
        options.encoding = c.encoding;
        plainleaf_result result = Result();
        ApiBuffer text;
        ASSERT_EQ(plainleaf_convert_buffer(book.c_str(), &options, &text.data, &text.length, &result), PLAINLEAF_OK)
            << result.message;
        EXPECT_EQ(text.Bytes(), c.bytes) << c.chinese;
        // The conversion succeeds even when characters had to be replaced, so a message that is
        // not empty does not by itself mean failure.
        EXPECT_EQ(std::string(result.message), c.message);
    }
    plainleaf_options first;
    plainleaf_options_init(&first);
    first.size = offsetof(plainleaf_options, chinese);
    first.encoding = PLAINLEAF_ENCODING_UTF8;
    // Lies beyond the size given above. If it were read, it would be refused as an unknown
    // conversion, as "s2x" is in BadArgumentsAreArgumentErrors, and the call would fail.
    first.chinese = "not read";
    ApiBuffer text;
    ASSERT_EQ(plainleaf_convert_buffer(book.c_str(), &first, &text.data, &text.length, nullptr), PLAINLEAF_OK);
    EXPECT_EQ(text.Bytes(), "书名：软件\r\n\r\n\r\n鼠标 😀\r\n\r\n");
}

// The state behind a cancel callback: it counts the polls and answers stop from a chosen one on.
// With at set to 8, polls 1 to 7 return 0 and the eighth and later ones return 1; with at set to 0
// it never cancels and serves only to run onFirstPoll. The object must outlive the calls and the
// walk that poll it.
struct CancelAt {
    int at;  // the poll that says stop, counting from 1
    std::atomic<int> polls{0};
    // Runs inside the library's call, which lets a test change the file system in the middle of a
    // conversion. It may be empty.
    std::function<void()> onFirstPoll;
    // Static, so that it can be stored as a plain function pointer; the object comes back through
    // the user data.
    static int Poll(void* self) {
        auto* c = static_cast<CancelAt*>(self);
        // The atomic increment gives each poll its own number even if polls arrive on several
        // threads, so onFirstPoll runs once per count from zero.
        const int poll = ++c->polls;
        if (poll == 1 && c->onFirstPoll) c->onFirstPoll();
        return c->at && poll >= c->at;
    }
};

// A cancel at the first poll and at a later one: CANCELLED, nothing written, nothing left.
TEST_F(ApiTest, CancelStopsEveryEntryPointAndLeavesNothing) {
    std::vector<std::pair<std::string, std::string>> chapters;
    // Twelve chapters give the conversion enough work for the eighth poll to come before it is
    // finished.
    for (int i = 0; i < 12; ++i) chapters.push_back({"c" + std::to_string(i) + ".xhtml", "<p>text</p>"});
    const std::string book = temp / "b.epub", target = temp / "out.txt";
    WriteZip(book, SimpleEpub(chapters));
    for (int at : {1, 8}) {
        SCOPED_TRACE(at);
        CancelAt cancel{at, {0}, {}};
        plainleaf_options options = Options(PLAINLEAF_MODE_ACCURACY);
        options.cancel = &CancelAt::Poll;
        options.cancel_user_data = &cancel;
        plainleaf_result result = Result();
        EXPECT_EQ(plainleaf_convert_file(book.c_str(), target.c_str(), &options, &result), PLAINLEAF_ERROR_CANCELLED);
        EXPECT_EQ(result.status, PLAINLEAF_ERROR_CANCELLED);
        // The callback was asked at least as often as it takes to say stop, so the cancel came
        // from it.
        EXPECT_GE(cancel.polls.load(), at);
        // Only the book remains: no target, and no partly written file beside it.
        EXPECT_EQ(LeftOutsideTheCache(temp), std::vector<std::string>{"b.epub"});

        // Each entry point needs a count from zero. With the old count the very first poll would
        // already say stop, and the cancel at a later poll would not be tested.
        cancel.polls = 0;
        ApiBuffer text;
        EXPECT_EQ(plainleaf_convert_buffer(book.c_str(), &options, &text.data, &text.length, &result),
                  PLAINLEAF_ERROR_CANCELLED);
        EXPECT_EQ(text.data, nullptr);

        // The walk: at its opening, or at a later chapter.
        cancel.polls = 0;
        plainleaf_chapters* raw = nullptr;
        plainleaf_status status = plainleaf_chapters_open(book.c_str(), &options, &raw, &result);
        // After a cancelled opening raw is null and there is nothing to close, so the same code
        // serves both outcomes.
        ChaptersHandle walk(raw);
        plainleaf_chapter chapter = Chapter();
        int given = 0;
        // The status of the opening decides whether the loop runs at all. The loop ends on the
        // first status that is not OK, so a walk that reached its end would leave PLAINLEAF_END
        // here and fail the next check.
        while (status == PLAINLEAF_OK) {
            status = plainleaf_chapters_next(walk.get(), &chapter);
            given += status == PLAINLEAF_OK;
        }
        EXPECT_EQ(status, PLAINLEAF_ERROR_CANCELLED);
        EXPECT_LT(given, 12);
        // Closes the walk now, so that the work root is checked in this pass and the next one
        // starts with it empty.
        walk.reset();
        EXPECT_EQ(LeftIn(temp.WorkRoot()), std::vector<std::string>{});
    }
}

// The target's folder goes away while the book is converted: an output error, nothing left.
TEST_F(ApiTest, ATargetFolderThatDisappearsMidRunIsAnOutputError) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps a folder while a file in it is open, and the text's new file is open from the start";
#endif
    const std::string book = temp / "b.epub";
    WriteZip(book, SimpleEpub({{"c1.xhtml", "<p>one</p>"}, {"c2.xhtml", "<p>two</p>"}}));
    fs::create_directory(temp / "texts");
    // With at set to 0 no poll says stop, so the failure can only come from the missing folder and
    // not from a cancel.
    CancelAt removeFolder{0, {0}, {}};
    removeFolder.onFirstPoll = [&] {
        // The error_code overload keeps a file system error from being thrown through the
        // library's call into this callback.
        std::error_code ec;
        fs::remove_all(temp / "texts", ec);
    };
    plainleaf_options options = Options(PLAINLEAF_MODE_SPEED);
    options.cancel = &CancelAt::Poll;
    options.cancel_user_data = &removeFolder;
    plainleaf_result result = Result();
    EXPECT_EQ(plainleaf_convert_file(book.c_str(), (temp / "texts/out.txt").c_str(), &options, &result),
              PLAINLEAF_ERROR_OUTPUT);
    EXPECT_NE(result.message[0], '\0');
    // Shows that the callback ran and the folder was removed during the call; otherwise the status
    // above would have some other cause.
    EXPECT_GE(removeFolder.polls.load(), 1);
    // The folder was not created again for the text, and no temporary file was left next to the
    // book.
    EXPECT_EQ(LeftOutsideTheCache(temp), std::vector<std::string>{"b.epub"});
}

// A walk dropped at any point takes its work folder with it.
TEST_F(ApiTest, AnAbandonedWalkLeavesNothing) {
    const std::string book = temp / "b.epub";
    WriteZip(book, SimpleEpub({{"c1.xhtml", "<p>one</p>"}, {"c2.xhtml", "<p>two</p>"}, {"c3.xhtml", "<p>3</p>"}}));
    // The book has three chapters, so each walk is dropped before its end: untouched, after one
    // chapter, or after two.
    for (int taken : {0, 1, 2}) {
        plainleaf_chapters* raw = nullptr;
        ASSERT_EQ(plainleaf_chapters_open(book.c_str(), nullptr, &raw, nullptr), PLAINLEAF_OK);
        ChaptersHandle walk(raw);
        // An open walk does keep files in the work root. Without this check the empty list after
        // closing would prove nothing.
        EXPECT_NE(LeftIn(temp.WorkRoot()), std::vector<std::string>{});
        plainleaf_chapter chapter = Chapter();
        for (int i = 0; i < taken; ++i) EXPECT_EQ(plainleaf_chapters_next(raw, &chapter), PLAINLEAF_OK);
        // Closes the walk, the only step between the two looks at the work root that can remove
        // its files.
        walk.reset();
        EXPECT_EQ(LeftIn(temp.WorkRoot()), std::vector<std::string>{}) << taken;
    }
}

}  // namespace
