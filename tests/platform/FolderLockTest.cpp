#include "platform/FolderLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "support/TestFiles.h"

namespace ostrake {
namespace {

// What a CFolderLock in another process gets on folder.
CFolderLock::Result LockInAnotherProcess(const std::string& folder) {
    const pid_t child = fork();
    if (child == 0) {
        CFolderLock lock;
        _exit(static_cast<int>(lock.Lock(folder)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<CFolderLock::Result>(WEXITSTATUS(status));
}

TEST(FolderLockTest, AnotherProcessFindsTheFolderBusyUntilTheLockEnds) {
    test::CTempDir dir;
    {
        CFolderLock lock;
        ASSERT_EQ(lock.Lock(dir.Path()), CFolderLock::Result::Locked);
        EXPECT_EQ(LockInAnotherProcess(dir.Path()), CFolderLock::Result::Busy);
    }
    EXPECT_EQ(LockInAnotherProcess(dir.Path()), CFolderLock::Result::Locked);
}

TEST(FolderLockTest, LocksNestWithinAProcessWhicheverEndsFirst) {
    test::CTempDir dir;
    auto outer = std::make_unique<CFolderLock>();
    ASSERT_EQ(outer->Lock(dir.Path()), CFolderLock::Result::Locked);
    CFolderLock inner;
    EXPECT_EQ(inner.Lock(dir.Path() + "/."), CFolderLock::Result::Locked);
    outer.reset();
    EXPECT_EQ(LockInAnotherProcess(dir.Path()), CFolderLock::Result::Busy);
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
