/*
 * Checks how CReplacementFile puts new content at a path. A test opens it, writes and commits,
 * then looks at the target and at every name in the folder, since temporary files must not remain.
 * Without a commit the old target has to survive, except for an unpublished file, which is written
 * at its own name. Links, folders and FIFOs without a reader are refused and left as they are.
 * Substituted file systems supply failing renames and a full disk.
 */
#include "platform/ReplacementFile.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ForwardingFileSystem.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

bool Replace(const std::string& path, const std::string& bytes) {
    // The object is destroyed on return, so when a step fails its destructor has already cleaned
    // up before the caller looks at the folder.
    CReplacementFile file(path, WriteMode::Binary);
    return file.IsOpen() && file.Write(bytes) && file.Commit();
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so the names are sorted for comparison. Hidden names are
    // included, which lets a leftover temporary file show up.
    std::sort(names.begin(), names.end());
    return names;
}

// The real file system, but every rename fails.
struct CNoRenameFileSystem : test::CForwardingFileSystem {
    CFileResult RenameFile(const std::string&, const std::string&) override {
        return {FileFailure::Other, "Device or resource busy"};
    }
};

#ifndef _WIN32
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    // lstat describes a link itself and not what it leads to, so a link that was replaced by a
    // file would be noticed.
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}
#endif

TEST(ReplacementFileTest, CommitReplacesTheTargetAndLeavesNothingElse) {
    test::CTempDir dir;
    test::WriteBytes(dir / "out.txt", "old");
    EXPECT_TRUE(Replace(dir / "out.txt", "new"));
    EXPECT_TRUE(Replace(dir / "fresh.txt", "fresh"));
    EXPECT_EQ(test::ReadBytes(dir / "out.txt"), "new");
    EXPECT_EQ(test::ReadBytes(dir / "fresh.txt"), "fresh");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"fresh.txt", "out.txt"}));
}

TEST(ReplacementFileTest, WithoutCommitTheTargetStaysAndNothingIsLeft) {
    test::CTempDir dir;
    test::WriteBytes(dir / "out.txt", "old");
    {
        CReplacementFile file(dir / "out.txt", WriteMode::Binary);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.Write("half"));
    }
    {
        // This target never existed, so an abandoned write must not create it either.
        CReplacementFile file(dir / "new.txt", WriteMode::Binary);
        EXPECT_TRUE(file.Write("half"));
    }
    EXPECT_EQ(test::ReadBytes(dir / "out.txt"), "old");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.txt"});
}

TEST(ReplacementFileTest, KeepsTheTargetsPermissions) {
#ifndef _WIN32
    test::CTempDir dir;
    // Three different modes are tried because a new file given one default mode could match at
    // most one of them.
    static const mode_t modes[] = {0600, 0640, 0755};
    for (const mode_t mode : modes) {
        test::WriteBytes(dir / "out.txt", "old");
        ASSERT_EQ(chmod((dir / "out.txt").c_str(), mode), 0);
        EXPECT_TRUE(Replace(dir / "out.txt", "new")) << std::oct << mode;
        EXPECT_EQ(ModeOf(dir / "out.txt") & 07777, mode) << std::oct << mode;
    }
#else
    GTEST_SKIP() << "sets POSIX permission modes, which Windows does not have";
#endif
}

TEST(ReplacementFileTest, SymbolicLinkIsRefusedAndWhatItNamesUntouched) {
    test::CTempDir dir;
    test::WriteBytes(dir / "elsewhere.txt", "precious");
    if (!test::MakeLink(dir / "elsewhere.txt", dir / "link.txt") ||
        !test::MakeLink(dir / "missing.txt", dir / "dangling.txt")) {
        GTEST_SKIP() << "symbolic links cannot be made here";
    }
    EXPECT_FALSE(Replace(dir / "link.txt", "new"));
    // The dangling link has no file behind it, and the refusal must not create one: missing.txt is
    // absent from the names below.
    EXPECT_FALSE(Replace(dir / "dangling.txt", "new"));
    EXPECT_EQ(test::ReadBytes(dir / "elsewhere.txt"), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::u8path(dir / "link.txt")));
    EXPECT_EQ(Names(dir.Path()),
              (std::vector<std::string>{"dangling.txt", "elsewhere.txt", "link.txt"}));
}

TEST(ReplacementFileTest, TargetExpectedNewThatAppearsIsReplacedAsAnyOrRefused) {
    struct CCase {
        const char* name;
        // Makes what appears at path; false where this system cannot make it.
        bool (*make)(const std::string& path, const std::string& folder);
        bool committed;
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in CCase.
    // Anything a case needs has to come in as path or folder.
    const CCase cases[] = {
        {"nothing", [](const std::string&, const std::string&) { return true; }, true},
        {"file",
         [](const std::string& path, const std::string&) {
             test::WriteBytes(path, "old");
#ifndef _WIN32
             chmod(path.c_str(), 0640);
#endif
             return true;
         },
         true},
        {"link",
         [](const std::string& path, const std::string& folder) {
             test::WriteBytes(folder + "/elsewhere", "precious");
             return test::MakeLink(folder + "/elsewhere", path);
         },
         false},
        {"folder",
         [](const std::string& path, const std::string&) {
             return std::filesystem::create_directory(std::filesystem::u8path(path));
         },
         false},
#ifndef _WIN32
        {"fifo",
         [](const std::string& path, const std::string&) {
             return mkfifo(path.c_str(), 0600) == 0;
         },
         false},
#endif
    };
    bool linkLeftOut = false;
    for (const CCase& c : cases) {
        test::CTempDir dir;
        const std::string path = dir / "out.bmp";
        // New tells the object that no target is expected. It is opened before make runs, so
        // whatever make creates has to be noticed at Commit.
        CReplacementFile file(path, WriteMode::Binary, PendingTarget::New);
        ASSERT_TRUE(file.IsOpen()) << c.name;
        EXPECT_TRUE(file.Write("new")) << c.name;
        if (!c.make(path, dir.Path())) {  // appears while the file is written
            linkLeftOut = true;
            continue;
        }
        // symlink_status does not follow links, so a link is recorded as a link, and an absent
        // path gives not_found.
        const std::filesystem::file_type before =
            std::filesystem::symlink_status(std::filesystem::u8path(path)).type();
#ifndef _WIN32
        // ModeOf records a test failure when nothing is at the path, so the case without a target
        // gets 0 instead.
        const mode_t beforeMode =
            before != std::filesystem::file_type::not_found ? ModeOf(path) : 0;
#endif
        const CFileResult committed = file.Commit();
        EXPECT_EQ(static_cast<bool>(committed), c.committed) << c.name << ": " << committed.reason;
        // A refused target is told why.
        EXPECT_EQ(committed.reason.empty(), c.committed) << c.name;
        if (c.committed) {
            EXPECT_EQ(test::ReadBytes(path), "new") << c.name;
#ifndef _WIN32
            if (beforeMode != 0) {
                // An ordinary file that turned up late is treated like any existing target: its
                // content is replaced and its mode 0640 is carried over.
                EXPECT_EQ(ModeOf(path) & 07777, 0640u) << c.name;
            }
#endif
        } else {
            EXPECT_EQ(std::filesystem::symlink_status(std::filesystem::u8path(path)).type(), before)
                << c.name;
#ifndef _WIN32
            EXPECT_EQ(ModeOf(path), beforeMode) << c.name;
#endif
        }
        if (std::string(c.name) == "link") {
            EXPECT_EQ(test::ReadBytes(dir / "elsewhere"), "precious");
        }
        // The object is still alive at this point, so Commit itself, successful or refused, must
        // have left no temporary name in the folder.
        std::vector<std::string> expected{"out.bmp"};
        if (std::string(c.name) == "link") {
            expected.insert(expected.begin(), "elsewhere");
        }
        EXPECT_EQ(Names(dir.Path()), expected) << c.name;
    }
    // Skipping waits until after the loop, so that the cases this system can make have been
    // checked.
    if (linkLeftOut) {
        GTEST_SKIP() << "symbolic links cannot be made here: the link case was left out";
    }
}

TEST(ReplacementFileTest, DeviceIsWrittenDirectlyAndStaysADevice) {
#ifndef _WIN32
    // Renaming a new file over the device would turn it into a regular file, so the bytes have to
    // be written to the device itself.
    EXPECT_TRUE(Replace("/dev/null", "into nothing"));
    EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));
#else
    EXPECT_TRUE(Replace("NUL", "into nothing"));
#endif
}

TEST(ReplacementFileTest, FifoWithoutReaderFailsWithoutBlockingAndStaysAFifo) {
#ifndef _WIN32
    test::CTempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // With no process reading, a blocking open would wait without end. The call must fail and
    // leave the FIFO in place.
    EXPECT_FALSE(Replace(dir / "fifo", "x"));
    EXPECT_TRUE(S_ISFIFO(ModeOf(dir / "fifo")));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"fifo"});
#else
    GTEST_SKIP() << "needs FIFOs (mkfifo), which Windows does not have";
#endif
}

TEST(ReplacementFileTest, FolderIsRefused) {
    test::CTempDir dir;
    std::filesystem::create_directory(dir / "out.txt");
    EXPECT_FALSE(Replace(dir / "out.txt", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "out.txt"));
}

TEST(ReplacementFileTest, HardLinkedTargetGetsANewFileAndOtherNamesKeepTheOld) {
    test::CTempDir dir;
    test::WriteBytes(dir / "out.txt", "old");
    std::filesystem::create_hard_link(dir / "out.txt", dir / "other.txt");
    // The commit gives the name out.txt to a new file. Writing into the old one would have changed
    // other.txt as well, because both names stand for the same file.
    EXPECT_TRUE(Replace(dir / "out.txt", "new"));
    EXPECT_EQ(test::ReadBytes(dir / "out.txt"), "new");
    EXPECT_EQ(test::ReadBytes(dir / "other.txt"), "old");
}

TEST(ReplacementFileTest, UsersHiddenNamesAreNeverTouched) {
    test::CTempDir dir;
    test::WriteBytes(dir / "out.txt", "old");
    test::WriteBytes(dir / ".~out.txt", "the user's own");
    EXPECT_TRUE(Replace(dir / "out.txt", "new"));
    EXPECT_EQ(test::ReadBytes(dir / ".~out.txt"), "the user's own");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{".~out.txt", "out.txt"}));
}

TEST(ReplacementFileTest, LongestValidNameCanBeReplaced) {
    test::CTempDir dir;
    // Common file systems allow 255 characters in a name, so a temporary name made by adding two
    // or more to this one could not be created.
    const std::string name(254, 'n');
    test::WriteBytes(dir / name, "old");
    EXPECT_TRUE(Replace(dir / name, "new"));
    EXPECT_EQ(test::ReadBytes(dir / name), "new");
}

TEST(ReplacementFileTest, LeftoversOfEndedRunsAreRemovedAndOthersKept) {
#ifndef _WIN32
    test::CTempDir dir;
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    ASSERT_GT(child, 0);
    // An ended child keeps its process id until it is waited for, so this has to come before the
    // id can stand for a process that is gone.
    waitpid(child, nullptr, 0);
    const std::string dead = std::string(kTemporaryPrefix) + std::to_string(child) + ".";
    // The parent of the test process is still running, so its id marks temporary files that must
    // be kept.
    const std::string alive = std::string(kTemporaryPrefix) + std::to_string(getppid()) + ".";
    test::WriteBytes(dir / (dead + "abcdef"), "killed run");
    test::WriteBytes(dir / (alive + "abcdef"), "running");
    // Page folders a killed capture had not named yet, and one a running capture writes into.
    test::WriteBytes(dir / (dead + "folder/Complete.bmp"), "killed run");
    test::WriteBytes(dir / (dead + "folder/(0--8)(0--8).bmp"), "cut sh");
    test::WriteBytes(dir / (alive + "folder/Complete.bmp"), "running");
    // A link of that name leads to a folder that is not the killed run's.
    test::WriteBytes(dir / "elsewhere/kept.bmp", "kept");
    // The name matches that of an ended run, but cleaning up must neither remove the link nor go
    // through it and delete kept.bmp.
    const bool linked = test::MakeLink(dir / "elsewhere", dir / (dead + "linked"));
    // An ordinary replacement in the same folder is what sets off the removal of leftovers.
    EXPECT_TRUE(Replace(dir / "out.txt", "new"));
    std::vector<std::string> expected = {alive + "abcdef", alive + "folder", "elsewhere",
                                         "out.txt"};
    if (linked) {
        expected.push_back(dead + "linked");
    }
    // The names contain process ids, so their order is not known in advance.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.Path()), expected);
    EXPECT_EQ(test::ReadBytes(dir / (alive + "folder/Complete.bmp")), "running");
    EXPECT_EQ(test::ReadBytes(dir / "elsewhere/kept.bmp"), "kept");
#else
    GTEST_SKIP() << "needs the id of an ended process, made with fork";
#endif
}

TEST(ReplacementFileTest, TextModeWritesCrLf) {
    test::CTempDir dir;
    CReplacementFile file(dir / "t", WriteMode::Text);
    ASSERT_TRUE(file.Write("a\nb\n"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(test::ReadBytes(dir / "t"), "a\r\nb\r\n");
}

// A file in a folder not yet named goes straight to its name, without a rename; a failed or
// abandoned write leaves nothing.
TEST(ReplacementFileTest, UnpublishedFileIsWrittenAtItsNameAndDeletedWhenNotComplete) {
    CNoRenameFileSystem noRename;
    test::CFullDiskFileSystem full;
    static const struct {
        const char* name;
        bool fullDisk;
        bool commit;
        const char* reason;  // of the commit; "" for success
    } cases[] = {
        {"written", false, true, ""},
        {"disk full", true, true, test::CFullDiskFileSystem::kFull},
        {"abandoned", false, false, ""},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        const std::string path = dir / "(0--8)(0--8).bmp";
        // A file already stands at the name. It must be overwritten on success, and it must be
        // gone, not restored, after a full disk or an abandoned write.
        test::WriteBytes(path, "from the first tile");
        {
            // The cases without a full disk run where renames fail, so a commit that tried one
            // would give a reason and fail the test. The inner block destroys the file before this
            // scope ends, so its clean-up still goes through the substitute.
            CScopedFileSystem scoped(c.fullDisk ? static_cast<CFileSystem&>(full) : noRename);
            CReplacementFile file(path, WriteMode::Binary, PendingTarget::Unpublished);
            ASSERT_TRUE(file.IsOpen()) << c.name;
            // The result is not checked here, since on a full disk the failure has to be reported
            // by Commit in any case.
            file.Write("bitmap");
            if (c.commit) {
                EXPECT_EQ(file.Commit().reason, c.reason) << c.name;
            }
        }
        const bool kept = c.commit && std::string(c.reason).empty();
        EXPECT_EQ(Names(dir.Path()),
                  kept ? std::vector<std::string>{"(0--8)(0--8).bmp"} : std::vector<std::string>{})
            << c.name;
        if (kept) {
            EXPECT_EQ(test::ReadBytes(path), "bitmap") << c.name;
        }
    }
}

// The default pending file, as substituted file systems have it: its faults reach it.
TEST(ReplacementFileTest, DefaultPendingFileGoesThroughTheFileSystemsOwnCalls) {
    CNoRenameFileSystem noRename;
    test::CTempDir dir;
    test::WriteBytes(dir / "out.txt", "old");
    {
        CScopedFileSystem scoped(noRename);
        CReplacementFile file(dir / "out.txt", WriteMode::Binary);
        EXPECT_TRUE(file.Write("new"));
        // The reason from the failed rename must come through unchanged, and the old target must
        // stay without a temporary file beside it.
        EXPECT_EQ(file.Commit().reason, "Device or resource busy");
    }
    EXPECT_EQ(test::ReadBytes(dir / "out.txt"), "old");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.txt"});
    // The same steps now run through a substitute that passes calls on, which shows that the
    // failure above came from the rename and not from the default pending file.
    test::CForwardingFileSystem forwarding;
    CScopedFileSystem scoped(forwarding);
    EXPECT_TRUE(Replace(dir / "out.txt", "new"));
    EXPECT_EQ(test::ReadBytes(dir / "out.txt"), "new");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.txt"});
}

}  // namespace
}  // namespace ostrake
