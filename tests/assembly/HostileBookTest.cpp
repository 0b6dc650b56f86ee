// Books that are small archives but enormous tasks: a spine that names one chapter over and over
// must end with the ordinary failure, not fill the memory until the process dies; a spine of
// thousands of hrefs in the wrong letter case, or to files that are not there, into a folder of
// thousands of files must still be read in one pass over the folder.

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <fstream>

#include "assembly/ConvertBook.h"
#include "book/EpubBook.h"
#include "support/TestFiles.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAINLEAF_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PLAINLEAF_ADDRESS_SANITIZER 1
#endif

namespace {

// One chapter of chapterUnits letters that the spine names times times.
std::vector<ZipMember> RepeatedChapter(std::size_t chapterUnits, int times) {
    std::string spine;
    for (int i = 0; i < times; ++i) spine += "<itemref idref='c'/>";
    return {{"mimetype", "application/epub+zip", 0},
            {"META-INF/container.xml", ContainerXml()},
            {"OEBPS/content.opf", "<package><metadata/><manifest><item id='c' href='c.xhtml'/></manifest><spine>" +
                                      spine + "</spine></package>"},
            {"OEBPS/c.xhtml", "<html><body>" + std::string(chapterUnits, 'x') + "</body></html>"}};
}

class HostileBookTest : public ::testing::Test {
protected:
    ScratchWorkRoot temp;
    const ConvertOptions speedFirst{.mode = SpeedFirst, .withBookInfo = false};
};

TEST_F(HostileBookTest, ATextLongerThanABookMayBeIsTheOrdinaryFailure) {
    WriteZip(temp / "Book.epub", RepeatedChapter(3000, 100));
    // Each repetition gives the chapter's letters and an empty line.
    const std::size_t whole = 100 * (3000 + 4);
    {
        EpubBook book(U16(temp / "Book.epub"));
        EXPECT_EQ(ConvertBook(book, speedFirst, whole).size(), whole) << "the bound itself is no failure";
    }
    {
        EpubBook book(U16(temp / "Book.epub"));
        EXPECT_EQ(ConvertBook(book, speedFirst, whole - 1), u"");
    }
    EXPECT_FALSE(Exists(temp.WorkRoot("Book"))) << "the work folder goes as usual";
}

TEST_F(HostileBookTest, ThousandsOfHrefsInOtherLetterCaseOrToNothing) {
    constexpr int kChapters = 3000;
    std::string manifest, spine;
    std::vector<ZipMember> members = {
        {"mimetype", "application/epub+zip", 0},
        {"META-INF/container.xml", ContainerXml()},
        {"META-INF/encryption.xml",
         "<encryption xmlns:enc='http://www.w3.org/2001/04/xmlenc#'><enc:EncryptedData><enc:CipherData>"
         "<enc:CipherReference URI='oebps/C0002.X'/></enc:CipherData></enc:EncryptedData></encryption>"}};
    std::u16string expected;
    for (int i = 0; i < kChapters; ++i) {
        char file[16], upper[16];
        std::snprintf(file, sizeof file, "c%04d.x", i);
        std::snprintf(upper, sizeof upper, "C%04d.X", i);
        std::string id = "i" + std::to_string(i);
        // Even chapters are named in upper case, odd ones name a file that is not there.
        manifest +=
            "<item id='" + id + "' href='" + (i % 2 ? "missing-" + std::string(file) : std::string(upper)) + "'/>";
        spine += "<itemref idref='" + id + "'/>";
        members.push_back({"OEBPS/" + std::string(file), "T" + std::to_string(i)});
        if (i % 2 == 0 && i != 2) expected += U16("T" + std::to_string(i));
        expected += u"\r\n\r\n";
    }
    members.push_back({"OEBPS/content.opf", "<package><metadata/><manifest>" + manifest + "</manifest><spine>" + spine +
                                                "</spine></package>"});
    WriteZip(temp / "Book.epub", members);
    EpubBook book(U16(temp / "Book.epub"));
    EXPECT_EQ(ConvertBook(book, speedFirst), expected) << "chapter 2 is encrypted, named in yet another case";
}

#if !defined(PLAINLEAF_ADDRESS_SANITIZER) && !defined(_WIN32)
// Reads this process's address-space size from the kernel's account of it.
std::size_t AddressSpaceBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    std::size_t kilobytes = 0;
    while (status >> key) {
        if (key == "VmSize:") {
            status >> kilobytes;
            break;
        }
    }
    return kilobytes * 1024;
}
#endif

TEST_F(HostileBookTest, ABookThatExhaustsTheMemoryIsTheOrdinaryFailure) {
#ifdef PLAINLEAF_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit this test could set";
#elif defined(_WIN32)
    GTEST_SKIP() << "the child with a memory limit is made with fork and setrlimit, which Windows does not have";
#else
    // Within the usual bound (a 512 MiB text), but not within the memory the child may have.
    WriteZip(temp / "Book.epub", RepeatedChapter(1 << 20, 1000));
    pid_t child = fork();
    if (child == 0) {
        rlim_t limit = AddressSpaceBytes() + (384u << 20);
        rlimit space{limit, limit};
        setrlimit(RLIMIT_AS, &space);
        int code = 2;  // an exception escaped the conversion
        try {
            EpubBook book(U16(temp / "Book.epub"));
            code = ConvertBook(book, speedFirst).empty() ? 0 : 1;
        } catch (...) {}
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the child had memory enough for the whole text; 2: an exception escaped";
    EXPECT_FALSE(Exists(temp.WorkRoot("Book"))) << "the work folder goes as usual";
#endif
}

}  // namespace
