// The result file is written without loss: a failed write leaves the user's old file as it was and
// nothing beside it, a finished one keeps the old file's permissions.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "assembly/OutputFile.h"
#include "frontend/DialogTexts.h"
#include "platform/FileSystem.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// Directory iteration has no fixed order, so the names are sorted to compare with a literal list.
// Hidden files are listed too, so a leftover temporary file under any name makes the comparison
// fail; subfolders are not entered.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The mask drops the file type bits and keeps the permissions with the setuid, setgid and sticky
// bits. A failed stat leaves the zeroed struct, so the result is then 0.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Writes text to path in a child process whose files may not grow past limit bytes; the cause.
FileErrorCause WriteWithSizeLimit(const std::string& path, const std::u16string& text, rlim_t limit) {
    // The size limit and the ignored signal apply to a whole process, and an unprivileged process
    // cannot raise a lowered hard limit again, so only a child takes them on.
    pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG instead of killing
        rlimit fileSize{limit, limit};
        setrlimit(RLIMIT_FSIZE, &fileSize);
        // The cause travels back as the exit status. _exit skips the exit handlers and the
        // flushing of stdio buffers that the child copied from the test process.
        _exit(static_cast<int>(WriteOutputFile(U16(path), text)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit status and counts as Generic, which no caller here
    // expects, so a crash fails the test.
    return WIFEXITED(status) ? static_cast<FileErrorCause>(WEXITSTATUS(status)) : FileErrorCause::Generic;
}

TEST(ReplaceFileContents, KeepsTheOldFileWhenTheWriteFails) {
    TempFolder temp;
    WriteBytes(temp / "book.txt", "the old text");
    // 100000 UTF-16 units take 200000 bytes: far past the 4096 limit, yet well within the 1048576
    // of the last write.
    const std::u16string text(100000, u'\u4E2D');
    EXPECT_EQ(WriteWithSizeLimit(temp / "book.txt", text, 4096), FileErrorCause::DiskFull);
    EXPECT_EQ(ReadBytes(temp / "book.txt"), "the old text");
    EXPECT_EQ(NamesIn(temp.path()), std::vector<std::string>{"book.txt"}) << "the partial file is removed";
    EXPECT_EQ(FileErrorMessage(FileErrorCause::DiskFull, U16(temp / "book.txt"), UiLanguage::Chinese),
              U16("访问 " + temp / "book.txt" + " 时磁盘已满。"));

    EXPECT_EQ(WriteWithSizeLimit(temp / "new.txt", text, 4096), FileErrorCause::DiskFull);
    EXPECT_EQ(NamesIn(temp.path()), std::vector<std::string>{"book.txt"}) << "no new file either";

    EXPECT_EQ(WriteWithSizeLimit(temp / "book.txt", text, 1 << 20), FileErrorCause::None) << "the limit was the cause";
    // 200002 bytes: two per character and two more, the size of a UTF-16 byte order mark.
    EXPECT_EQ(fs::file_size(temp / "book.txt"), 2 + 2 * text.size());
}

TEST(ReplaceFileContents, ReplacesTheWholeFileAndKeepsItsPermissions) {
    TempFolder temp;
    for (mode_t mode : {0600, 0640, 0604, 0660}) {
        // The old content is longer than the new, so an overwrite without truncation would leave a
        // tail of it behind.
        WriteBytes(temp / "book.txt", std::string(5000, 'o'));
        chmod((temp / "book.txt").c_str(), mode);
        ASSERT_EQ(ReplaceFileContents(U16(temp / "book.txt"), "new"), FileErrorCause::None);
        EXPECT_EQ(ReadBytes(temp / "book.txt"), "new");
        EXPECT_EQ(ModeOf(temp / "book.txt"), mode);
        EXPECT_EQ(NamesIn(temp.path()), std::vector<std::string>{"book.txt"});
    }
    // umask can only be read by setting it, so the second call puts the old value back at once.
    // With a mask of 022 the new file should get 0644.
    mode_t mask = umask(022);
    umask(mask);
    ASSERT_EQ(ReplaceFileContents(U16(temp / "fresh.txt"), "x"), FileErrorCause::None);
    EXPECT_EQ(ModeOf(temp / "fresh.txt"), 0666 & ~mask);
}

TEST(ReplaceFileContents, RefusesWhatCannotBeReplacedAndTouchesNothing) {
    TempFolder temp;
    WriteBytes(temp / "readonly.txt", "kept");
    // A rename over a file needs write permission on its folder, not on the file, so the file's
    // own mode has to be what causes the refusal.
    chmod((temp / "readonly.txt").c_str(), 0444);
    fs::create_directory(temp / "folder.txt");
    const std::pair<std::string, FileErrorCause> cases[] = {
        {temp / "readonly.txt", FileErrorCause::AccessDenied},
        {temp / "folder.txt", FileErrorCause::AccessDenied},
        {temp / "missing/book.txt", FileErrorCause::BadPath},
        {temp / "readonly.txt/book.txt", FileErrorCause::BadPath},
    };
    for (const auto& [path, cause] : cases) EXPECT_EQ(ReplaceFileContents(U16(path), "new"), cause) << path;
    EXPECT_EQ(ReadBytes(temp / "readonly.txt"), "kept");
    EXPECT_EQ(NamesIn(temp.path()), (std::vector<std::string>{"folder.txt", "readonly.txt"}));
    EXPECT_TRUE(fs::is_empty(temp / "folder.txt"));
}

TEST(ReplaceFileContents, WritesTargetsWithTheLongestNamesTheSystemTakes) {
    TempFolder temp;
    // 83 CJK characters and ".txt": 253 bytes, within the 255 a name may have.
    std::string name;
    // Each character is three bytes in UTF-8. Only two bytes remain below the limit, so a
    // temporary name made by adding a longer suffix to this one would be refused.
    for (int i = 0; i < 83; ++i) name += "\xE7\xAB\xA0";
    name += ".txt";
    ASSERT_EQ(ReplaceFileContents(U16(temp / name), "long"), FileErrorCause::None);
    EXPECT_EQ(ReadBytes(temp / name), "long");
    EXPECT_EQ(NamesIn(temp.path()), std::vector<std::string>{name});
}

TEST(ReplaceFileContents, WritesThroughALinkAndKeepsTheLink) {
    TempFolder temp;
    WriteBytes(temp / "real/book.txt", "old");
    fs::create_symlink(temp / "real/book.txt", temp / "link.txt");
    ASSERT_EQ(ReplaceFileContents(U16(temp / "link.txt"), "new"), FileErrorCause::None);
    // A rename onto the link's own path would turn it into a regular file and leave the old text
    // in the target.
    EXPECT_TRUE(fs::is_symlink(temp / "link.txt"));
    EXPECT_EQ(ReadBytes(temp / "real/book.txt"), "new");
    EXPECT_EQ(NamesIn(temp / "real"), std::vector<std::string>{"book.txt"});
}

}  // namespace
