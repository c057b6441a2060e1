/*
 * Checks that a folder lock shuts out other processes, nests within one process, ends with its
 * object and leaves no file in the folder. The view from outside comes from a forked child that
 * tries the same lock.
 */
#include "platform/FolderLock.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <memory>

#include "support/TestFiles.h"

namespace ostrake {
namespace {

#ifndef _WIN32
// What a CFolderLock in another process gets on folder.
CFolderLock::Result LockInAnotherProcess(const std::string& folder) {
    const pid_t child = fork();
    if (child == 0) {
        CFolderLock lock;
        // The result travels back as the exit status, which carries eight bits, so its values must
        // lie between 0 and 255. _exit ends the child without running the test program's exit
        // handlers a second time.
        _exit(static_cast<int>(lock.Lock(folder)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<CFolderLock::Result>(WEXITSTATUS(status));
}
#endif

TEST(FolderLockTest, AnotherProcessFindsTheFolderBusyUntilTheLockEnds) {
#ifndef _WIN32
    test::CTempDir dir;
    {
        CFolderLock lock;
        ASSERT_EQ(lock.Lock(dir.Path()), CFolderLock::Result::Locked);
        // The child starts with a copy of this process's memory, including the lock object, and
        // must still be told Busy.
        EXPECT_EQ(LockInAnotherProcess(dir.Path()), CFolderLock::Result::Busy);
    }
    EXPECT_EQ(LockInAnotherProcess(dir.Path()), CFolderLock::Result::Locked);
#else
    GTEST_SKIP() << "a second process is made with fork, which Windows does not have";
#endif
}

TEST(FolderLockTest, LocksNestWithinAProcessWhicheverEndsFirst) {
    test::CTempDir dir;
    auto outer = std::make_unique<CFolderLock>();
    ASSERT_EQ(outer->Lock(dir.Path()), CFolderLock::Result::Locked);
    CFolderLock inner;
    // The added /. spells the same folder differently, so nesting cannot depend on equal path
    // strings.
    EXPECT_EQ(inner.Lock(dir.Path() + "/."), CFolderLock::Result::Locked);
    // The first lock ends before the second, and the folder must stay locked for others until
    // inner ends too.
    outer.reset();
#ifndef _WIN32
    EXPECT_EQ(LockInAnotherProcess(dir.Path()), CFolderLock::Result::Busy);
#else
    GTEST_SKIP() << "the lock left is checked from a second process, made with fork, which "
                    "Windows does not have";
#endif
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
