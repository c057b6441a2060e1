// Hostile and damaged file systems: FIFOs where files are expected, files and folders that
// exist but cannot be read, a keys file that is a link, two captures into one folder. Nothing
// may block, nothing unreadable may pass as absent, and no file of the user's may be lost.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "CaptureChecks.h"
#include "equiv/GenerateOperation.h"
#include "level/CaptureOperation.h"
#include "pack/CheckOperation.h"
#include "pack/ListOperation.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#ifndef _WIN32
#include "support/ChildProcess.h"
#endif
#include "support/ForwardingFileSystem.h"
#include "support/LevelBuilder.h"
#include "support/PackBuilder.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CLevelBuilder;
using test::CPackBuilder;
using test::CRecordingUi;
using test::CTempDir;

const std::string kA(32, 'A');
const char kDenied[] = "Permission denied";

// Reports one path as existing but unreadable, as a file or folder without permission does
// for a normal user; root ignores permissions, so this is how the tests run everywhere.
class CDeniedFileSystem : public test::CForwardingFileSystem {
public:
    explicit CDeniedFileSystem(std::string path) : m_path(std::move(path)) {}
    COpened<CReadFile> OpenRead(const std::string& path) override {
        if (path == m_path) {
            return CFileResult{FileFailure::Denied, kDenied};
        }
        return Real().OpenRead(path);
    }
    CFileResult ListFolder(const std::string& path, std::vector<CFolderEntry>& entries) override {
        if (path == m_path) {
            entries.clear();
            return {FileFailure::Denied, kDenied};
        }
        return Real().ListFolder(path, entries);
    }

private:
    std::string m_path;
};

#ifndef _WIN32
bool IsFifo(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}
#endif

// A level with one tile and one texture on it.
CLevelBuilder OneTileLevel() {
    CLevelBuilder level;
    level.AddTile(5);
    level.AddObjectTexture(0, 0, 0, 15, 15);
    return level;
}

#ifndef _WIN32
// A pack with a page folder and a texture file in it.
void BuildPack(CPackBuilder& pack) {
    pack.AddFile(kA + "/(0--8)(0--8).bmp");
}
#endif

TEST(HostileFilesTest, UnreadablePackPartsEndCheckAndListNamingThem) {
    static const struct {
        const char* name;
        const char* relative;  // below the pack; "" the pack itself
        bool checkOpensIt;     // Check does not open texture files, only lists them
    } cases[] = {
        {"the pack folder", "", true},  // the operations' own input check names it
        {"a mapping file", "map.txt", true},
        {"a page folder", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", true},
        {"a texture file", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA/(0--8)(0--8).bmp", false},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        CPackBuilder pack(dir / "pack");
        pack.AddFile(kA + "/(0--8)(0--8).bmp");
        pack.AddFile("map.txt", "notes, not a mapping file\n");
        const std::string denied =
            std::string(c.relative).empty() ? pack.Path() : pack / c.relative;
        CDeniedFileSystem fileSystem(denied);
        CScopedFileSystem scoped(fileSystem);
        const std::string message =
            std::string(c.relative).empty()
                ? "Texture pack folder cannot be read: " + denied + ": " + kDenied
                : "Cannot read " + denied + ": " + kDenied;

        CRecordingUi listUi(dir / "texture.log");
        EXPECT_EQ(RunList(pack.Path(), listUi), OperationStatus::Failed) << c.name;
        EXPECT_EQ(listUi.m_messages, std::vector<std::string>{message}) << c.name;

        CRecordingUi checkUi(dir / "repeats.log");
        const OperationStatus checked = RunCheck(pack.Path(), checkUi);
        if (c.checkOpensIt) {
            EXPECT_EQ(checked, OperationStatus::Failed) << c.name;
            EXPECT_EQ(checkUi.m_messages, std::vector<std::string>{message}) << c.name;
        } else {
            EXPECT_EQ(checked, OperationStatus::Succeeded) << c.name;
        }
    }
}

TEST(HostileFilesTest, UnreadableCaptureRootPageFolderOrRegionFileEndsGenerateNamingIt) {
    static const struct {
        const char* name;
        const char* relative;
    } cases[] = {
        {"the capture root", ""},  // the operation's own input check names it
        {"a page folder", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
        {"a region file", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA/(0--8)(0--8).bmp"},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        CPackBuilder root(dir / "Capture");
        root.AddFile(kA + "/(0--8)(0--8).bmp");
        root.AddFile(kA + "/(8--16)(0--8).bmp");
        const std::string denied =
            std::string(c.relative).empty() ? root.Path() : root / c.relative;
        CDeniedFileSystem fileSystem(denied);
        CScopedFileSystem scoped(fileSystem);
        CRecordingUi ui(dir / "equiv.txt");
        EXPECT_EQ(RunGenerate(root.Path(), ui), OperationStatus::Failed) << c.name;
        const std::string message = std::string(c.relative).empty()
                                        ? "Capture root cannot be read: " + denied + ": " + kDenied
                                        : "Cannot read " + denied + ": " + kDenied;
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{message}) << c.name;
        EXPECT_FALSE(test::FileExists(dir / "equiv.txt")) << c.name;
    }
}

TEST(HostileFilesTest, UnreadablePageFolderInTheCaptureRootEndsTheCapture) {
    CTempDir dir;
    const CLevelBuilder level = OneTileLevel();
    level.WriteTo(dir / "LEVEL.PHD", false);
    const std::string page = dir / ("out/Capture/" + test::TileKey(level, 0));
    test::WriteBytes(page + "/(0--8)(0--8).bmp", "BM image");
    CDeniedFileSystem fileSystem(page);
    CScopedFileSystem scoped(fileSystem);
    CRecordingUi ui;
    EXPECT_EQ(RunCapture(dir / "LEVEL.PHD", dir / "out", ui), OperationStatus::Failed);
    EXPECT_EQ(ui.m_messages, std::vector<std::string>{"Cannot read " + page + ": " + kDenied});
}

TEST(HostileFilesTest, FoldersAndFilesWithoutPermissionAreReported) {
#ifndef _WIN32
    test::RunWithoutRoot([] {
        CTempDir dir;
        CPackBuilder pack(dir / "pack");
        BuildPack(pack);
        ASSERT_EQ(chmod((pack / kA).c_str(), 0), 0);
        CRecordingUi listUi(dir / "texture.log");
        EXPECT_EQ(RunList(pack.Path(), listUi), OperationStatus::Failed);
        EXPECT_EQ(listUi.m_messages,
                  std::vector<std::string>{"Cannot read " + pack / kA + ": " + kDenied});

        CPackBuilder root(dir / "Capture");
        const std::string region = root.AddFile(kA + "/(0--8)(0--8).bmp");
        ASSERT_EQ(chmod(region.c_str(), 0), 0);
        CRecordingUi generateUi(dir / "equiv.txt");
        EXPECT_EQ(RunGenerate(root.Path(), generateUi), OperationStatus::Failed);
        EXPECT_EQ(generateUi.m_messages,
                  std::vector<std::string>{"Cannot read " + region + ": " + kDenied});
    });
#else
    GTEST_SKIP() << "takes read permission away with chmod; Windows has no POSIX permissions";
#endif
}

TEST(HostileFilesTest, FifosAreSkippedByEveryOperationWithoutBlocking) {
#ifndef _WIN32
    CTempDir dir;
    CPackBuilder pack(dir / "pack");
    BuildPack(pack);
    const std::vector<std::string> fifos = {pack / "notes.txt", pack / (kA + "/(8--16)(0--8).bmp"),
                                            dir / ("out/Capture/" + kA + "/(100--108)(0--8).bmp")};
    std::filesystem::create_directories(dir / ("out/Capture/" + kA));
    for (const std::string& fifo : fifos) {
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << fifo;
    }

    CRecordingUi listUi(dir / "texture.log");
    EXPECT_EQ(RunList(pack.Path(), listUi), OperationStatus::Succeeded);
    EXPECT_EQ(test::ReadBytes(dir / "texture.log"), "Textures defined in " + pack.Path() +
                                                        "\r\n\r\n" + kA + "(0--8)(0--8) \"" + kA +
                                                        "/(0--8)(0--8).bmp\"\r\n\r\nEnd\r\n");
    CRecordingUi checkUi(dir / "repeats.log");
    EXPECT_EQ(RunCheck(pack.Path(), checkUi), OperationStatus::Succeeded);
    CRecordingUi generateUi(dir / "equiv.txt");
    EXPECT_EQ(RunGenerate(dir / "out/Capture", generateUi), OperationStatus::Succeeded);

    const CLevelBuilder level = OneTileLevel();
    level.WriteTo(dir / "LEVEL.PHD", false);
    std::filesystem::create_directories(dir / ("out/Capture/" + test::TileKey(level, 0)));
    const std::string captureFifo =
        dir / ("out/Capture/" + test::TileKey(level, 0) + "/(100--108)(0--8).bmp");
    ASSERT_EQ(mkfifo(captureFifo.c_str(), 0600), 0);
    CRecordingUi captureUi;
    EXPECT_EQ(RunCapture(dir / "LEVEL.PHD", dir / "out", captureUi), OperationStatus::Succeeded);
    EXPECT_EQ(captureUi.m_messages,
              std::vector<std::string>{"Capture complete: 1 level, 1 page, 1 region bitmap "
                                       "written to " +
                                       dir / "out/Capture"});
    for (const std::string& fifo : fifos) {
        EXPECT_TRUE(IsFifo(fifo)) << fifo;
    }
    EXPECT_TRUE(IsFifo(captureFifo));
#else
    GTEST_SKIP() << "needs FIFOs (mkfifo), which Windows does not have";
#endif
}

TEST(HostileFilesTest, KeysFileThatIsALinkIsNotWrittenThrough) {
    CTempDir dir;
    OneTileLevel().WriteTo(dir / "LEVEL.PHD", false);
    test::WriteBytes(dir / "elsewhere.txt", "precious");
    std::filesystem::create_directories(dir / "out/Capture");
    if (!test::MakeLink(dir / "elsewhere.txt", dir / "out/Capture/LEVELkeys.txt")) {
        GTEST_SKIP() << "symbolic links cannot be made here";
    }
    CRecordingUi ui;
    EXPECT_EQ(RunCapture(dir / "LEVEL.PHD", dir / "out", ui), OperationStatus::Failed);
    ASSERT_EQ(ui.m_messages.size(), 1u);
    EXPECT_NE(ui.m_messages[0].find(dir / "out/Capture/LEVELkeys.txt"), std::string::npos)
        << ui.m_messages[0];
    EXPECT_EQ(test::ReadBytes(dir / "elsewhere.txt"), "precious");
    EXPECT_TRUE(
        std::filesystem::is_symlink(std::filesystem::u8path(dir / "out/Capture/LEVELkeys.txt")));
}

TEST(HostileFilesTest, FailedRecaptureKeepsTheEarlierKeysFile) {
    struct CNoRename : test::CForwardingFileSystem {
        CFileResult RenameFile(const std::string&, const std::string&) override {
            return {FileFailure::Denied, kDenied};
        }
    } noRename;
    CTempDir dir;
    CLevelBuilder level = OneTileLevel();
    level.WriteTo(dir / "LEVEL.PHD", false);
    std::filesystem::create_directories(dir / "out");
    CRecordingUi first;
    ASSERT_EQ(RunCapture(dir / "LEVEL.PHD", dir / "out", first), OperationStatus::Succeeded);
    const std::string keys = test::ReadBytes(dir / "out/Capture/LEVELkeys.txt");
    ASSERT_FALSE(keys.empty());

    level.AddTile(9);
    level.WriteTo(dir / "LEVEL.PHD", false);
    CScopedFileSystem scoped(noRename);
    CRecordingUi second;
    EXPECT_EQ(RunCapture(dir / "LEVEL.PHD", dir / "out", second), OperationStatus::Failed);
    EXPECT_EQ(test::ReadBytes(dir / "out/Capture/LEVELkeys.txt"), keys);
    for (const std::string& file : test::ListFilesRecursive(dir / "out")) {
        EXPECT_EQ(file.find(".~"), std::string::npos) << file;
    }
}

TEST(HostileFilesTest, SecondCaptureIntoALockedFolderEndsWithAClearMessage) {
#ifndef _WIN32
    CTempDir dir;
    OneTileLevel().WriteTo(dir / "LEVEL.PHD", false);
    std::filesystem::create_directories(dir / "out");
    int locked[2];
    int release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    if (child == 0) {
        CFolderLock lock;
        const char state = lock.Lock(dir / "out") == CFolderLock::Result::Locked ? 'L' : 'F';
        char ignored = 0;
        _exit(write(locked[1], &state, 1) == 1 && read(release[0], &ignored, 1) >= 0 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    char state = 0;
    ASSERT_EQ(read(locked[0], &state, 1), 1);
    ASSERT_EQ(state, 'L');
    CRecordingUi ui;
    EXPECT_EQ(RunCapture(dir / "LEVEL.PHD", dir / "out", ui), OperationStatus::Failed);
    EXPECT_EQ(ui.m_messages,
              std::vector<std::string>{"Another capture is running into " + dir / "out"});
    EXPECT_FALSE(test::FileExists(dir / "out/Capture"));
    ASSERT_EQ(write(release[1], "x", 1), 1);
    waitpid(child, nullptr, 0);
    for (const int fd : {locked[0], locked[1], release[0], release[1]}) {
        close(fd);
    }
    CRecordingUi after;
    EXPECT_EQ(RunCapture(dir / "LEVEL.PHD", dir / "out", after), OperationStatus::Succeeded);
#else
    GTEST_SKIP()
        << "holds the lock in a second process made with fork, which Windows does not have";
#endif
}

}  // namespace
}  // namespace ostrake
