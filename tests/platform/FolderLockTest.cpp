#include "platform/FolderLock.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace ostrake {
namespace {

TEST(FolderLockTest, SecondLockOnAFolderIsBusyUntilTheFirstEnds) {
    test::CTempDir dir;
    {
        CFolderLock first;
        ASSERT_EQ(first.Lock(dir.Path()), CFolderLock::Result::Locked);
        CFolderLock second;
        EXPECT_EQ(second.Lock(dir.Path()), CFolderLock::Result::Busy);
    }
    CFolderLock third;
    EXPECT_EQ(third.Lock(dir.Path()), CFolderLock::Result::Locked);
}

TEST(FolderLockTest, MissingFolderCannotBeLocked) {
    test::CTempDir dir;
    CFolderLock lock;
    EXPECT_EQ(lock.Lock(dir / "missing"), CFolderLock::Result::Unavailable);
}

TEST(FolderLockTest, LockLeavesNoFileBehind) {
    test::CTempDir dir;
    {
        CFolderLock lock;
        ASSERT_EQ(lock.Lock(dir.Path()), CFolderLock::Result::Locked);
    }
    EXPECT_TRUE(test::ListFilesRecursive(dir.Path()).empty());
}

}  // namespace
}  // namespace ostrake
