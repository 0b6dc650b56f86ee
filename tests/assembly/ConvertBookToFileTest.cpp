// A book written straight to its file, or to a stream, gives what ConvertBook and the encoding of
// the whole text give together: the same bytes in every output form, the same outcome in the
// order of precedence the caller asks for, and nothing left behind.

#include "assembly/ConvertBookToFile.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "assembly/ConvertBook.h"
#include "assembly/ConvertBookToStream.h"
#include "assembly/OutputFile.h"
#include "assembly/TextEncoder.h"
#include "book/EpubBook.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Chapters of different lengths, so that the threads finish them out of order.
std::vector<std::pair<std::string, std::string>> Chapters(int count) {
    std::vector<std::pair<std::string, std::string>> chapters;
    for (int i = 0; i < count; ++i) {
        std::string body = "<h2>第" + std::to_string(i) + "章 &#x1F600;</h2>";
        for (int p = 0; p < (i * 37) % 50 + 1; ++p)
            body += "<p>段落 " + std::to_string(p) + " &amp; more&nbsp;text</p>";
        chapters.push_back({"c" + std::to_string(i) + ".xhtml", body});
    }
    return chapters;
}

constexpr OutputForm kEveryForm[] = {
    {TextEncoding::Utf16Le, LineEnding::CrLf},      {TextEncoding::Utf16Le, LineEnding::Lf},
    {TextEncoding::Utf16Be, LineEnding::CrLf},      {TextEncoding::Utf8, LineEnding::Lf},
    {TextEncoding::Utf8WithMark, LineEnding::CrLf},
};

std::string FormName(const OutputForm& form) {
    return std::to_string(static_cast<int>(form.encoding)) + (form.lineEnding == LineEnding::Lf ? " lf" : " crlf");
}

// Every byte written, in order: a stream that shows whatever it was given, for good.
class RecordedStream : public ByteStream {
public:
    bool Write(std::string_view piece) override {
        bytes.append(piece);
        ++writes;
        return true;
    }
    std::string bytes;
    int writes = 0;
};

// A book whose title block is known only once the whole archive is unpacked: a conversion begun
// early (for a sink that can rewind) must drop what it wrote.
std::vector<ZipMember> LateNavigationBook() {
    auto members = SimpleEpub({{"a.xhtml", "<p>text</p>"}});
    for (ZipMember& m : members)
        if (m.name == "OEBPS/toc.ncx") m.name = "OEBPS/toc.ncx.late";
    std::swap(members[2], members[3]);  // the package document before the chapter
    members.insert(members.end() - 1, {"OEBPS/filler.bin", std::string(4 << 20, 'x'), 0});
    return members;
}

class ConvertBookToFileTest : public ::testing::Test {
protected:
    ScratchWorkRoot temp;
    TempFolder out;

    std::string Book(const std::vector<ZipMember>& members, const std::string& name = "Book.epub") {
        WriteZip(temp / name, members);
        return temp / name;
    }
    static ConvertOptions Options(bool blocks, OutputForm form = {}, ConversionModeValue mode = AccuracyFirst) {
        return {.mode = mode, .withBookInfo = blocks, .withChapterTitles = blocks, .form = form};
    }
};

TEST_F(ConvertBookToFileTest, WritesEveryFormAsTheWholeTextEncoded) {
    const std::string book = Book(SimpleEpub(Chapters(40)));
    for (ConversionModeValue mode : {SpeedFirst, AccuracyFirst}) {
        EpubBook record(U16(book));
        const std::u16string text = ConvertBook(record, Options(true, {}, mode));
        ASSERT_FALSE(text.empty());
        for (const OutputForm& form : kEveryForm) {
            const std::string expected = EncodeText(text, form),
                              name = FormName(form) + " mode " + std::to_string(mode);
            WriteBytes(out / "streamed.txt", "an older file");
            const BookResult result = ConvertBookToFile(U16(book), U16(out / "streamed.txt"), Options(true, form, mode),
                                                        TargetCheck::BeforeWork);
            EXPECT_EQ(result.outcome, BookOutcome::Converted) << name;
            EXPECT_EQ(ReadBytes(out / "streamed.txt"), expected) << name;
            EXPECT_EQ(result.bytesWritten, expected.size()) << name;
            EXPECT_EQ(result.chapters, 40u) << name;

            RecordedStream stream;
            const BookResult streamed = ConvertBookToStream(U16(book), stream, Options(true, form, mode));
            EXPECT_EQ(streamed.outcome, BookOutcome::Converted) << name;
            EXPECT_EQ(stream.bytes, expected) << name;
            EXPECT_GT(stream.writes, 40) << name << ": the chapters go out as they come";
            EXPECT_EQ(streamed.characters, result.characters) << name;
        }
    }
    EXPECT_EQ(NamesIn(out.path()), std::vector<std::string>{"streamed.txt"});
    EXPECT_EQ(NamesIn(temp.WorkRoot()), std::vector<std::string>{});
}

TEST_F(ConvertBookToFileTest, CountsCodePointsAsWritten) {
    const std::string book = Book(SimpleEpub({{"a.xhtml", "<p>a&#x1F600;b</p>"}}));
    const BookResult crlf = ConvertBookToFile(U16(book), U16(out / "a.txt"), Options(false), TargetCheck::BeforeWork);
    const BookResult lf = ConvertBookToFile(
        U16(book), U16(out / "b.txt"), Options(false, {TextEncoding::Utf8, LineEnding::Lf}), TargetCheck::BeforeWork);
    // "a", the pair, "b", then the chapter's separator: two line ends.
    EXPECT_EQ(crlf.characters, 3u + 4u);
    EXPECT_EQ(lf.characters, 3u + 2u);
    EXPECT_EQ(crlf.bytesWritten, 2u + 2u * (4u + 4u));
    EXPECT_EQ(lf.bytesWritten, 1u + 4u + 1u + 2u);
    EXPECT_EQ(crlf.chapters, 1u);
}

// The book once, exactly, in the file (which the early start rewinds) and in a stream (which
// cannot be rewound and so is never given the early start's text).
TEST_F(ConvertBookToFileTest, WritesTheBookOnceWhenItsEarlyStartIsDropped) {
    const std::string book = Book(LateNavigationBook());
    const std::u16string expected = u"书名：T\r\n\r\n\r\nT\r\nChapter 1\r\n\r\ntext\r\n\r\n";
    EpubBook record(U16(book));
    EXPECT_EQ(U8(ConvertBook(record, Options(true))), U8(expected));
    EXPECT_EQ(ConvertBookToFile(U16(book), U16(out / "streamed.txt"), Options(true), TargetCheck::BeforeWork).outcome,
              BookOutcome::Converted);
    EXPECT_EQ(ReadBytes(out / "streamed.txt"), EncodeText(expected, {}));
    for (const OutputForm& form : kEveryForm) {
        RecordedStream stream;
        EXPECT_EQ(ConvertBookToStream(U16(book), stream, Options(true, form)).outcome, BookOutcome::Converted);
        EXPECT_EQ(stream.bytes, EncodeText(expected, form)) << FormName(form);
    }
}

// A stream is told nothing of a book that turns out to have no text: its head waits for the
// first chapter with text.
TEST_F(ConvertBookToFileTest, AStreamGetsNothingOfABookWithoutText) {
    auto blankPages = SimpleEpub({{"a.xhtml", "<p> </p>"}, {"b.xhtml", "<p>\xE3\x80\x80</p>"}});
    for (ZipMember& m : blankPages)
        if (m.name.ends_with(".xhtml")) m.data.replace(m.data.find("<title>t</title>"), 16, "");
    const std::string blank = Book(blankPages);
    RecordedStream stream;
    const BookResult result = ConvertBookToStream(U16(blank), stream, Options(true));
    EXPECT_EQ(result.outcome, BookOutcome::NoText);
    EXPECT_EQ(result.problem, BookProblem::NoText);
    EXPECT_EQ(stream.bytes, "");
    EXPECT_EQ(result.bytesWritten, 0u);

    const std::string late = Book(SimpleEpub({{"a.xhtml", "<p> </p>"}, {"b.xhtml", "<p>B</p>"}}), "Late.epub");
    RecordedStream held;
    EXPECT_EQ(ConvertBookToStream(U16(late), held, Options(true)).outcome, BookOutcome::Converted);
    EpubBook record(U16(late));
    EXPECT_EQ(held.bytes, EncodeText(ConvertBook(record, Options(true)), {})) << "what waited comes out whole";
}

TEST_F(ConvertBookToFileTest, AStreamThatFailsEndsTheConversion) {
    struct Closed : ByteStream {
        bool Write(std::string_view) override { return false; }
    } closed;
    const BookResult result = ConvertBookToStream(U16(Book(SimpleEpub(Chapters(3)))), closed, Options(true));
    EXPECT_EQ(result.outcome, BookOutcome::TargetError);
    EXPECT_EQ(result.fileCause, FileErrorCause::Generic);
    EXPECT_EQ(NamesIn(temp.WorkRoot()), std::vector<std::string>{});
}

TEST_F(ConvertBookToFileTest, GivesTheOutcomesInTheirOrderAndLeavesNothingBehind) {
    const std::string full = Book(SimpleEpub({{"a.xhtml", "<p>text</p>"}}), "Full.epub");
    const std::string empty = Book(SimpleEpub({}), "Empty.epub");
    fs::create_directory(out / "folder");
    WriteBytes(out / "old.txt", "keep me");
    WriteBytes(out / "locked.txt", "keep me");
    fs::permissions(out / "locked.txt", fs::perms::owner_read);
    struct Case {
        const char* what;
        std::string book, target;
        TargetCheck check;
        BookOutcome outcome;
        FileErrorCause cause;
    };
    constexpr TargetCheck dialog = TargetCheck::AfterEmptyBook, first = TargetCheck::BeforeWork;
    const Case cases[] = {
        {"an empty book leaves the old file", empty, out / "old.txt", dialog, BookOutcome::NoText,
         FileErrorCause::None},
        {"an empty book wins over a folder", empty, out / "folder", dialog, BookOutcome::NoText, FileErrorCause::None},
        {"an empty book wins over a missing folder", empty, out / "none/x.txt", dialog, BookOutcome::NoText,
         FileErrorCause::None},
        {"a folder as target", full, out / "folder", dialog, BookOutcome::TargetError, FileErrorCause::AccessDenied},
        {"a read-only target", full, out / "locked.txt", dialog, BookOutcome::TargetError,
         FileErrorCause::AccessDenied},
        {"a missing folder", full, out / "none/x.txt", dialog, BookOutcome::TargetError, FileErrorCause::BadPath},
        {"checked first, an empty book still leaves the old file", empty, out / "old.txt", first, BookOutcome::NoText,
         FileErrorCause::None},
        {"checked first, a missing folder wins over an empty book", empty, out / "none/x.txt", first,
         BookOutcome::TargetError, FileErrorCause::BadPath},
        {"checked first, a read-only target", full, out / "locked.txt", first, BookOutcome::TargetError,
         FileErrorCause::AccessDenied},
    };
    for (const Case& c : cases) {
        const BookResult result = ConvertBookToFile(U16(c.book), U16(c.target), Options(false), c.check);
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        EXPECT_EQ(result.fileCause, c.cause) << c.what;
        EXPECT_EQ(NamesIn(out.path()), (std::vector<std::string>{"folder", "locked.txt", "old.txt"})) << c.what;
        EXPECT_EQ(ReadBytes(out / "old.txt"), "keep me") << c.what;
        EXPECT_EQ(ReadBytes(out / "locked.txt"), "keep me") << c.what;
        EXPECT_EQ(NamesIn(temp.WorkRoot()), std::vector<std::string>{}) << c.what;
    }
    fs::permissions(out / "locked.txt", fs::perms::owner_all);
}

// Checked first, a target that cannot be made is told before the book is even looked at: a book
// that is not there, or a FIFO that no one writes (opening it to read would wait for ever), is
// never opened, and no work root is made.
TEST_F(ConvertBookToFileTest, ATargetCheckedFirstIsToldBeforeTheBookIsOpened) {
    ASSERT_EQ(mkfifo((temp / "Fifo.epub").c_str(), 0600), 0);
    for (const std::string& book : {temp / "Missing.epub", temp / "Fifo.epub"}) {
        const BookResult result =
            ConvertBookToFile(U16(book), U16(out / "none/x.txt"), Options(true), TargetCheck::BeforeWork);
        EXPECT_EQ(result.outcome, BookOutcome::TargetError) << book;
        EXPECT_EQ(result.fileCause, FileErrorCause::BadPath) << book;
        EXPECT_EQ(result.problem, BookProblem::None) << book << ": the book was never read";
    }
    EXPECT_FALSE(Exists(temp.WorkRoot())) << "nothing was unpacked";
}

// The stop check runs between members and chapters: there it takes the target's folder away
// while the book is being written.
TEST_F(ConvertBookToFileTest, ATargetFolderRemovedMidRunIsATargetErrorAndLeavesNothing) {
    const std::string book = Book(SimpleEpub(Chapters(20)));
    fs::create_directory(out / "texts");
    struct Remover {
        std::string folder;
        std::atomic<int> calls{0};  // the extraction's thread and the chapters' thread ask
        static int Check(void* self) {
            auto* r = static_cast<Remover*>(self);
            if (++r->calls == 30) fs::remove_all(r->folder);
            return 0;
        }
    } remover{out / "texts", {}};
    ConvertOptions options = Options(true);
    options.chapterWorkers = 1;  // one thread calls the check
    options.stop = StopCheck(&Remover::Check, &remover);
    const BookResult result =
        ConvertBookToFile(U16(book), U16(out / "texts/book.txt"), options, TargetCheck::BeforeWork);
    ASSERT_GE(remover.calls, 30) << "the folder went while the book was written";
    EXPECT_EQ(result.outcome, BookOutcome::TargetError);
    EXPECT_NE(result.fileCause, FileErrorCause::None);
    EXPECT_EQ(NamesIn(out.path()), std::vector<std::string>{});
    EXPECT_EQ(NamesIn(temp.WorkRoot()), std::vector<std::string>{});
}

TEST_F(ConvertBookToFileTest, AStopCallbackStopsTheConversion) {
    const std::string book = Book(SimpleEpub(Chapters(10)));
    WriteBytes(out / "book.txt", "the old text");
    std::atomic<int> calls{0};
    auto stopAtThird = [](void* count) { return ++*static_cast<std::atomic<int>*>(count) >= 3 ? 1 : 0; };
    ConvertOptions options = Options(true);
    options.stop = StopCheck(stopAtThird, &calls);
    const BookResult result = ConvertBookToFile(U16(book), U16(out / "book.txt"), options, TargetCheck::BeforeWork);
    EXPECT_EQ(result.outcome, BookOutcome::Stopped);
    EXPECT_EQ(ReadBytes(out / "book.txt"), "the old text");
    EXPECT_EQ(NamesIn(out.path()), std::vector<std::string>{"book.txt"});
    EXPECT_EQ(NamesIn(temp.WorkRoot()), std::vector<std::string>{});
}

// Converts in a child process whose files may not grow past limit bytes; the outcome and cause.
std::pair<BookOutcome, FileErrorCause> ConvertWithSizeLimit(const std::string& book, const std::string& target,
                                                            rlim_t limit) {
    pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG instead of killing
        rlimit fileSize{limit, limit};
        setrlimit(RLIMIT_FSIZE, &fileSize);
        const BookResult result = ConvertBookToFile(U16(book), U16(target), {.mode = SpeedFirst, .withBookInfo = true},
                                                    TargetCheck::BeforeWork);
        _exit(static_cast<int>(result.outcome) * 16 + static_cast<int>(result.fileCause));
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return {BookOutcome::Stopped, FileErrorCause::Generic};
    return {static_cast<BookOutcome>(WEXITSTATUS(status) / 16), static_cast<FileErrorCause>(WEXITSTATUS(status) % 16)};
}

TEST_F(ConvertBookToFileTest, AFullDiskHalfWayKeepsTheOldFileAndRemovesTheNewOne) {
    // Each chapter file fits below the limit, the whole text does not.
    const std::string book = Book(SimpleEpub(Chapters(60)));
    WriteBytes(out / "book.txt", "the old text");
    const auto [outcome, cause] = ConvertWithSizeLimit(book, out / "book.txt", 16384);
    EXPECT_EQ(outcome, BookOutcome::TargetError);
    EXPECT_EQ(cause, FileErrorCause::DiskFull);
    EXPECT_EQ(ReadBytes(out / "book.txt"), "the old text");
    EXPECT_EQ(NamesIn(out.path()), std::vector<std::string>{"book.txt"});
    EXPECT_EQ(ConvertWithSizeLimit(book, out / "book.txt", 1 << 24).first, BookOutcome::Converted)
        << "the limit was the cause";
    EXPECT_GT(fs::file_size(out / "book.txt"), 16384u);
}

// A few real books, each form: the file and the stream hold the whole text encoded.
TEST(ConvertBookToFileCorpus, EveryFormOfRealBooksIsTheWholeTextEncoded) {
    ScratchWorkRoot temp;
    const std::vector<std::string> books = BooksIn(PLAINLEAF_CORPUS_DIR);
    ASSERT_GE(books.size(), 3u) << "no EPUB books in " << PLAINLEAF_CORPUS_DIR;
    for (const char* name :
         {"calibre-zhiyanzhai-01-10-utf16.epub", "pandoc-epub2-hongloumeng-21-40-gbk.epub", "idpf-wasteland.epub"}) {
        const std::string book = std::string(PLAINLEAF_CORPUS_DIR) + "/" + name;
        ASSERT_TRUE(Exists(book)) << book;
        const ConvertOptions whole{.mode = AccuracyFirst, .withBookInfo = true, .withChapterTitles = true};
        EpubBook record(U16(book));
        const std::u16string text = ConvertBook(record, whole);
        ASSERT_FALSE(text.empty()) << name;
        for (const OutputForm& form : kEveryForm) {
            ConvertOptions options = whole;
            options.form = form;
            ASSERT_EQ(ConvertBookToFile(U16(book), U16(temp / "out.txt"), options, TargetCheck::BeforeWork).outcome,
                      BookOutcome::Converted);
            EXPECT_EQ(ReadBytes(temp / "out.txt"), EncodeText(text, form)) << name << " " << FormName(form);
        }
    }
}

}  // namespace
