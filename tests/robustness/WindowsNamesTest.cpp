// Names Windows gives a meaning of its own (devices such as CON and NUL in any folder, a trailing
// dot or space, a stream after a colon), and files another program holds or that are read-only:
// whatever a pack or an output names, nothing hangs, nothing is lost, and a failure names its
// file. The same cases run on Linux, where these are ordinary (mostly missing) names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "CaptureChecks.h"
#include "coverage/Coverage.h"
#include "coverage/CoverageOperation.h"
#include "level/CaptureOperation.h"
#include "pack/ListOperation.h"
#include "platform/FileSystem.h"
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

// A level of one page using (0--8)(0--8).
std::string WriteLevel(const CTempDir& dir, CLevelBuilder& level) {
    level.AddTile(5);
    level.AddObjectTexture(0, 0, 0, 7, 7);
    level.WriteTo(dir / "L.PHD", false);
    return dir / "L.PHD";
}

TEST(WindowsNamesTest, SpecialNamesInAPackAreNeverReadAsImages) {
    // Each link target names what Windows takes for a device, or a name it changes.
    static const char* const targets[] = {"CON",   "NUL",     "AUX.txt",
                                          "COM1",  "CON.bmp", "LPT1.png",
                                          "name.", "name ",   "file.bmp:stream"};
    for (const char* target : targets) {
        CTempDir dir;
        CLevelBuilder level;
        const std::string levelPath = WriteLevel(dir, level);
        const std::string key = test::TileKey(level, 0);
        CPackBuilder pack(dir / "pack");
        pack.AddLink(key + "/(0--8)(0--8).bmp", target);

        CRecordingUi ui(dir / "coverage.txt");
        CCoverageResult result;
        ASSERT_EQ(ComputeCoverage(pack.Path(), {levelPath}, ui, result), OperationStatus::Succeeded)
            << target;
        ASSERT_EQ(result.problems.size(), 1u) << target;
        EXPECT_TRUE(result.problems[0].kind == ProblemKind::BrokenLink ||
                    result.problems[0].kind == ProblemKind::UnreadableImage)
            << target << ": " << ProblemKindName(result.problems[0].kind);
        const std::string said = result.problems[0].file + ": " + result.problems[0].detail;
        EXPECT_NE(said.find(target), std::string::npos) << target << ": " << said;

        CRecordingUi list(dir / "texture.log");
        EXPECT_EQ(RunList(pack.Path(), list), OperationStatus::Succeeded) << target;
    }
}

TEST(WindowsNamesTest, AnOutputThatCannotBeReplacedIsNamedAndKept) {
    CTempDir dir;
    CLevelBuilder level;
    const std::string levelPath = WriteLevel(dir, level);
    CPackBuilder pack(dir / "pack");
    pack.AddFile(test::TileKey(level, 0) + "/(0--8)(0--8).bmp");
    const std::string output = dir / "out/coverage.txt";
    test::WriteBytes(output, "earlier report");
#ifdef _WIN32
    // Read-only, then held open by another program that lets no one else write or delete it.
    ASSERT_TRUE(
        SetFileAttributesW(std::filesystem::u8path(output).c_str(), FILE_ATTRIBUTE_READONLY));
    CRecordingUi readOnly(output);
    EXPECT_EQ(RunCoverage(pack.Path(), {levelPath}, readOnly), OperationStatus::Failed);
    ASSERT_FALSE(readOnly.m_messages.empty());
    EXPECT_NE(readOnly.m_messages.back().find(output), std::string::npos)
        << readOnly.m_messages.back();
    EXPECT_EQ(test::ReadBytes(output), "earlier report");
    ASSERT_TRUE(SetFileAttributesW(std::filesystem::u8path(output).c_str(), FILE_ATTRIBUTE_NORMAL));

    HANDLE held = CreateFileW(std::filesystem::u8path(output).c_str(), GENERIC_READ,
                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CRecordingUi busy(output);
    EXPECT_EQ(RunCoverage(pack.Path(), {levelPath}, busy), OperationStatus::Failed);
    CloseHandle(held);
    ASSERT_FALSE(busy.m_messages.empty());
    EXPECT_NE(busy.m_messages.back().find(output), std::string::npos) << busy.m_messages.back();
    EXPECT_EQ(test::ReadBytes(output), "earlier report");
#else
    GTEST_SKIP() << "read-only attributes and files held without sharing are Windows' own";
#endif
}

TEST(WindowsNamesTest, PathsBeyond260CharactersWork) {
    CTempDir dir;
    CLevelBuilder level;
    const std::string levelPath = WriteLevel(dir, level);
    // Made and looked at through Ostrake's own file system: the test's std::filesystem on
    // Windows has no long paths.
    CFileSystem& fileSystem = GetFileSystem();
    std::string deep = dir.Path();
    while (deep.size() < 300) {
        deep += "/a-folder-name-of-forty-characters-long-";
        ASSERT_TRUE(fileSystem.CreateFolder(deep)) << deep.size();
    }
    CRecordingUi ui;
    ASSERT_EQ(RunCapture(levelPath, deep, ui), OperationStatus::Succeeded)
        << (ui.m_messages.empty() ? "" : ui.m_messages.back());
    std::vector<CFolderEntry> entries;
    ASSERT_TRUE(fileSystem.ListFolder(deep + "/Capture/" + test::TileKey(level, 0), entries));
    std::vector<std::string> names;
    for (const CFolderEntry& entry : entries) {
        names.push_back(entry.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"(0--8)(0--8).bmp", "Complete.bmp"}));
    CRecordingUi coverage(deep + "/coverage.txt");
    EXPECT_EQ(RunCoverage(deep + "/Capture", {levelPath}, coverage), OperationStatus::Succeeded);
    EXPECT_TRUE(fileSystem.OpenRead(deep + "/coverage.txt"));
}

}  // namespace
}  // namespace ostrake
