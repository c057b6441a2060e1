// Runs the built ostrake executable's coverage command as a pack author would: a level captured
// into a folder that then serves as the pack, and the same level against an empty pack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/LevelBuilder.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CLevelBuilder;
using test::CTempDir;
using test::FileExists;
using test::ReadBytes;
using test::WriteBytes;

using CRun = test::CProgramRun;

// OSTRAKE_EXECUTABLE has to be defined by the build as the path of the executable. Reports without
// a path of their own go to workingFolder.
CRun RunOstrake(const std::vector<std::string>& args, const std::string& workingFolder) {
    return test::RunProgram(OSTRAKE_EXECUTABLE, args, workingFolder);
}

// A level of four textures that count as three rectangles: two on the first tile and the sprite on
// the second.
std::string SmallLevel(const CTempDir& dir) {
    CLevelBuilder level;
    level.AddTile(3);
    level.AddTile(8);
    level.AddObjectTexture(0, 0, 0, 31, 31);
    // Overlaps the texture before it from 16 to 31 in both directions, so the two grow into one
    // rectangle, (0--48)(0--48).
    level.AddObjectTexture(0, 16, 16, 47, 47);
    level.AddObjectTexture(0, 100, 0, 131, 15);
    level.AddSpriteTexture(1, 10, 10, 25, 41);
    const std::string path = dir / "levels/LEVEL1.PHD";
    level.WriteTo(path, false);
    return path;
}

TEST(CoverageEndToEndTest, CapturedLevelUsedAsThePackIsFullySupplied) {
    CTempDir dir;
    const std::string level = SmallLevel(dir);
    // Writing a file into cap is a short way to make the folder, which capture wants to find in
    // place.
    WriteBytes(dir / "cap/keep", "");
    ASSERT_EQ(RunOstrake({"capture", level, "--into", dir / "cap"}, dir.Path()).status, 0);

    // A capture root has the layout of a pack: page folders with bitmaps named after their
    // regions. The capture wrote exactly the rectangles the level uses, so nothing can be partly
    // supplied or missing.
    const CRun run = RunOstrake({"coverage", dir / "cap/Capture", level}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Pack supplies 3 of 3 rectangles (100%) used by 1 level; 0 partly, 0 missing, 0 "
              "problems\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(FileExists(dir / "coverage.txt"));
    EXPECT_TRUE(FileExists(dir / "coverage.html"));
    EXPECT_NE(ReadBytes(dir / "coverage.txt").find("\r\nProblems\r\n    none\r\n"),
              std::string::npos);
}

TEST(CoverageEndToEndTest, SameLevelAgainstAnEmptyPackIsNotSuppliedAtAll) {
    CTempDir dir;
    const std::string level = SmallLevel(dir);
    WriteBytes(dir / "empty/keep", "");
    // The level is named twice to see the second mention dropped. The folder r does not exist yet,
    // so this run cannot write its reports.
    const CRun run = RunOstrake({"coverage", dir / "empty", level, level, "-o", dir / "r/a.txt",
                                 "--html", dir / "r/b.html"},
                                dir.Path());
    // Makes the folder r, after which the same command line has to succeed.
    WriteBytes(dir / "r/keep", "");
    const CRun again = RunOstrake({"coverage", dir / "empty", level, level, "-o", dir / "r/a.txt",
                                   "--html", dir / "r/b.html"},
                                  dir.Path());
    EXPECT_EQ(run.status, 1);  // the report's folder did not exist
    EXPECT_EQ(again.status, 0) << again.err;
    // The counts stay at 3 rectangles and 1 level although the level was given twice.
    EXPECT_EQ(again.out,
              "Pack supplies 0 of 3 rectangles (0%) used by 1 level; 1 level file given again left "
              "out; 0 partly, 3 missing, 0 problems\n");
    EXPECT_TRUE(FileExists(dir / "r/a.txt"));
    EXPECT_TRUE(FileExists(dir / "r/b.html"));
    // The pictures folder takes its name from the HTML report, b.html, and not from the text
    // report a.txt.
    EXPECT_TRUE(FileExists(dir / "r/b_files"));
}

// Status 1 means that the command ran and failed, 2 that its arguments were incomplete. Neither
// may leave a report in the working folder.
TEST(CoverageEndToEndTest, BadInputFailsWithAMessage) {
    CTempDir dir;
    const std::string level = SmallLevel(dir);
    WriteBytes(dir / "pack/keep", "");
    static const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"missing pack", {"coverage", dir / "nopack", level}, 1},
        {"missing level", {"coverage", dir / "pack", dir / "none.phd"}, 1},
        {"no level", {"coverage", dir / "pack"}, 2},
    };
    for (const auto& c : cases) {
        const CRun run = RunOstrake(c.args, dir.Path());
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_NE(run.err, "") << c.name;
        EXPECT_FALSE(FileExists(dir / "coverage.txt")) << c.name;
    }
}

}  // namespace
}  // namespace ostrake
