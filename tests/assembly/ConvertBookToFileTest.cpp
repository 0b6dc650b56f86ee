// A book written straight to its file gives what ConvertBook and WriteOutputFile give together:
// the same bytes, the same outcome in the same order of precedence, and nothing left behind.

#include "assembly/ConvertBookToFile.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "assembly/ConvertBook.h"
#include "assembly/OutputFile.h"
#include "book/EpubBook.h"
#include "chapter/ConversionMode.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// Directory iteration has no set order, so the names are sorted to compare with a literal list.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Chapters of different lengths, so that the threads finish them out of order.
std::vector<std::pair<std::string, std::string>> Chapters(int count) {
    std::vector<std::pair<std::string, std::string>> chapters;
    for (int i = 0; i < count; ++i) {
        std::string body = "<h2>第" + std::to_string(i) + "章</h2>";
        // The paragraph count lies between 1 and 50 and jumps about: chapter 0 has 1, chapter 1
        // has 38, chapter 2 has 74 % 50 + 1 = 25 and chapter 3 has 12.
        for (int p = 0; p < (i * 37) % 50 + 1; ++p)
            body += "<p>段落 " + std::to_string(p) + " &amp; more&nbsp;text</p>";
        chapters.push_back({"c" + std::to_string(i) + ".xhtml", body});
    }
    return chapters;
}

class ConvertBookToFileTest : public ::testing::Test {
protected:
    TempFolder temp;
    TempFolder out;
    // Declared after temp because its initializer takes temp's path: members are initialized in
    // the order of declaration, and placed first it would read an object not yet constructed.
    ScopedEnv cache{"XDG_CACHE_HOME", temp.path().c_str()};
    // ConversionMode is a global that tests here assign; without the reset the last mode would
    // carry over into the next test of the process.
    void TearDown() override { ConversionMode = AccuracyFirst; }

    std::string Book(const std::vector<ZipMember>& members) {
        WriteZip(temp / "Book.epub", members);
        return temp / "Book.epub";
    }
    // Each call builds its own EpubBook, so nothing that an earlier conversion stored in a record
    // reaches this one. The one blocks value stands for both flags.
    BookFileResult ToFile(const std::string& book, const std::string& target, bool blocks = true) {
        EpubBook record(U16(book));
        return ConvertBookToFile(record, blocks, blocks, U16(target));
    }
};

TEST_F(ConvertBookToFileTest, WritesTheBytesThatConvertBookAndWriteOutputFileWrite) {
    const std::string book = Book(SimpleEpub(Chapters(40)));
    for (ConversionModeValue mode : {SpeedFirst, AccuracyFirst}) {
        ConversionMode = mode;
        EpubBook record(U16(book));
        std::u16string text = ConvertBook(record, true, true);
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(WriteOutputFile(U16(out / "whole.txt"), text), FileErrorCause::None);
        WriteBytes(out / "streamed.txt", "an older file");
        BookFileResult result = ToFile(book, out / "streamed.txt");
        EXPECT_EQ(result.outcome, BookFileOutcome::Written);
        EXPECT_EQ(ReadBytes(out / "streamed.txt"), ReadBytes(out / "whole.txt")) << "mode " << mode;
    }
    EXPECT_EQ(NamesIn(out.path()), (std::vector<std::string>{"streamed.txt", "whole.txt"}));
}

// The title block is known only once the whole archive is unpacked: what was written for the
// book before then is dropped, and the file holds the book once.
TEST_F(ConvertBookToFileTest, WritesTheBookOnceWhenItsEarlyStartIsDropped) {
    auto members = SimpleEpub({{"a.xhtml", "<p>text</p>"}});
    for (ZipMember& m : members)
        if (m.name == "OEBPS/toc.ncx") m.name = "OEBPS/toc.ncx.late";
    std::swap(members[2], members[3]);  // the package document before the chapter
    // The filler of 4 << 20 = 4194304 bytes goes in just before the last member, so that unpacking
    // in order reaches that one well after the chapter. The swap works by index and comes before
    // this insertion.
    members.insert(members.end() - 1, {"OEBPS/filler.bin", std::string(4 << 20, 'x'), 0});
    const std::string book = Book(members);
    // The book once, exactly: a rewind that failed on both paths alike would not show otherwise.
    const std::u16string expected = u"书名：T\r\n\r\n\r\nT\r\nChapter 1\r\n\r\ntext\r\n\r\n";
    EpubBook record(U16(book));
    EXPECT_EQ(U8(ConvertBook(record, true, true)), U8(expected));
    EXPECT_EQ(ToFile(book, out / "streamed.txt").outcome, BookFileOutcome::Written);
    ASSERT_EQ(WriteOutputFile(U16(out / "whole.txt"), expected), FileErrorCause::None);
    EXPECT_EQ(ReadBytes(out / "streamed.txt"), ReadBytes(out / "whole.txt"));
    EXPECT_EQ(NamesIn(out.path()), (std::vector<std::string>{"streamed.txt", "whole.txt"}));
}

// The cases share one folder and run in turn, so the listing and the old contents are checked
// after each. An empty book gives EmptyText with cause None even where the target could not be
// written; the file errors appear only for the book that has text.
TEST_F(ConvertBookToFileTest, GivesTheOutcomesInTheirOrderAndLeavesNothingBehind) {
    const std::string full = temp / "Full.epub", empty = temp / "Empty.epub";
    WriteZip(full, SimpleEpub({{"a.xhtml", "<p>text</p>"}}));
    WriteZip(empty, SimpleEpub({}));
    fs::create_directory(out / "folder");
    WriteBytes(out / "old.txt", "keep me");
    WriteBytes(out / "locked.txt", "keep me");
    // The file loses its write permission but the folder keeps its own. On POSIX a rename over the
    // file would still be allowed, so a replacement by rename alone would not give the
    // AccessDenied expected below.
    fs::permissions(out / "locked.txt", fs::perms::owner_read);
    struct Case {
        const char* what;
        std::string book, target;
        BookFileOutcome outcome;
        FileErrorCause cause;
    };
    const Case cases[] = {
        {"an empty book leaves the old file", empty, out / "old.txt", BookFileOutcome::EmptyText, FileErrorCause::None},
        {"an empty book wins over a folder", empty, out / "folder", BookFileOutcome::EmptyText, FileErrorCause::None},
        {"an empty book wins over a missing folder", empty, out / "none/x.txt", BookFileOutcome::EmptyText,
         FileErrorCause::None},
        {"a folder as target", full, out / "folder", BookFileOutcome::FileError, FileErrorCause::AccessDenied},
        {"a read-only target", full, out / "locked.txt", BookFileOutcome::FileError, FileErrorCause::AccessDenied},
        {"a missing folder", full, out / "none/x.txt", BookFileOutcome::FileError, FileErrorCause::BadPath},
    };
    for (const Case& c : cases) {
        BookFileResult result = ToFile(c.book, c.target, false);
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        EXPECT_EQ(result.cause, c.cause) << c.what;
        EXPECT_EQ(NamesIn(out.path()), (std::vector<std::string>{"folder", "locked.txt", "old.txt"})) << c.what;
        EXPECT_EQ(ReadBytes(out / "old.txt"), "keep me") << c.what;
        EXPECT_EQ(ReadBytes(out / "locked.txt"), "keep me") << c.what;
    }
    fs::permissions(out / "locked.txt", fs::perms::owner_all);
}

// Converts in a child process whose files may not grow past limit bytes; the outcome and cause.
BookFileResult ConvertWithSizeLimit(const std::string& book, const std::string& target, rlim_t limit) {
    // The limit is set in a child because it holds for the whole process, and a lowered hard limit
    // cannot be raised again without privileges.
    pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG instead of killing
        rlimit fileSize{limit, limit};
        setrlimit(RLIMIT_FSIZE, &fileSize);
        EpubBook record(U16(book));
        BookFileResult result = ConvertBookToFile(record, true, false, U16(target));
        // _exit skips the exit handlers and destructors of the copied test process, which could
        // otherwise clean up what the parent still uses. The status carries eight bits, so outcome
        // and cause must each stay below 16: outcome 1 with cause 3 leaves as 19, and the parent
        // gets back 19 / 16 = 1 and 19 % 16 = 3.
        _exit(static_cast<int>(result.outcome) * 16 + static_cast<int>(result.cause));
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit status to decode; it is reported as Generic, which
    // fails both expectations of the test below.
    if (!WIFEXITED(status)) return {BookFileOutcome::FileError, FileErrorCause::Generic};
    return {static_cast<BookFileOutcome>(WEXITSTATUS(status) / 16),
            static_cast<FileErrorCause>(WEXITSTATUS(status) % 16)};
}

TEST_F(ConvertBookToFileTest, AFullDiskHalfWayKeepsTheOldFileAndRemovesTheNewOne) {
    ConversionMode = SpeedFirst;
    // Each chapter file fits below the limit, the whole text does not.
    const std::string book = Book(SimpleEpub(Chapters(60)));
    WriteBytes(out / "book.txt", "the old text");
    // RLIMIT_FSIZE bounds each file and not their sum, so the small unpacked files pass at 16384
    // bytes and the write of the joined text is what fails.
    BookFileResult result = ConvertWithSizeLimit(book, out / "book.txt", 16384);
    EXPECT_EQ(result.outcome, BookFileOutcome::FileError);
    EXPECT_EQ(result.cause, FileErrorCause::DiskFull);
    EXPECT_EQ(ReadBytes(out / "book.txt"), "the old text");
    EXPECT_EQ(NamesIn(out.path()), std::vector<std::string>{"book.txt"});
    // The same book succeeds under 16 MiB (1 << 24), and the size check after it confirms that the
    // text is longer than the first limit allowed.
    EXPECT_EQ(ConvertWithSizeLimit(book, out / "book.txt", 1 << 24).outcome, BookFileOutcome::Written)
        << "the limit was the cause";
    EXPECT_GT(fs::file_size(out / "book.txt"), 16384u);
}

}  // namespace
