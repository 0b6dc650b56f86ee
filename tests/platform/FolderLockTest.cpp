/*
 * Checks that a folder's lock is a file beside it, named after the folder in lower case, that a
 * second attempt fails while the first result is held, and that letting go of that result removes
 * the file.
 */
#include "platform/FolderLock.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace {

TEST(FolderLock, HoldsAgainstOthersAndTakesItsFileAlongWhenReleased) {
    TempFolder temp;
    const std::u16string folder = U16(temp / "Novel");
    auto held = FolderLock::TryLock(folder);
    ASSERT_TRUE(held);
    EXPECT_TRUE(Exists(temp / "novel.lock"));
    EXPECT_FALSE(FolderLock::TryLock(folder)) << "a second holder, even in the same process";
    // Paths are found ignoring letter case, so "NOVEL" may well be this folder.
    EXPECT_FALSE(FolderLock::TryLock(U16(temp / "NOVEL"))) << "every spelling of the name is one lock";
    // The result is a temporary that ends with this statement, so novel-2.lock is already gone
    // when it is looked for below.
    EXPECT_TRUE(FolderLock::TryLock(U16(temp / "Novel-2"))) << "another name is another lock";
    held.reset();
    EXPECT_FALSE(Exists(temp / "novel.lock"));
    EXPECT_FALSE(Exists(temp / "novel-2.lock"));
    EXPECT_TRUE(FolderLock::TryLock(folder));
}

TEST(FolderLock, TakesTheFileThatADeadHolderLeft) {
    TempFolder temp;
    // A lock file that nobody holds must not block.
    WriteBytes(temp / "novel.lock", "");
    auto held = FolderLock::TryLock(U16(temp / "Novel"));
    EXPECT_TRUE(held);
    held.reset();
    EXPECT_FALSE(Exists(temp / "novel.lock"));
}

}  // namespace
