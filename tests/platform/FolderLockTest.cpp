#include "platform/FolderLock.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace {

TEST(FolderLock, HoldsAgainstOthersAndTakesItsFileAlongWhenReleased) {
    TempFolder temp;
    const std::u16string folder = U16(temp / "Novel");
    auto held = FolderLock::TryLock(folder);
    ASSERT_TRUE(held);
    EXPECT_TRUE(Exists(temp / "Novel.lock"));
    EXPECT_FALSE(FolderLock::TryLock(folder)) << "a second holder, even in the same process";
    EXPECT_TRUE(FolderLock::TryLock(U16(temp / "Novel-2"))) << "another name is another lock";
    held.reset();
    EXPECT_FALSE(Exists(temp / "Novel.lock"));
    EXPECT_FALSE(Exists(temp / "Novel-2.lock"));
    EXPECT_TRUE(FolderLock::TryLock(folder));
}

TEST(FolderLock, TakesTheFileThatADeadHolderLeft) {
    TempFolder temp;
    WriteBytes(temp / "Novel.lock", "");
    auto held = FolderLock::TryLock(U16(temp / "Novel"));
    EXPECT_TRUE(held);
    held.reset();
    EXPECT_FALSE(Exists(temp / "Novel.lock"));
}

}  // namespace
