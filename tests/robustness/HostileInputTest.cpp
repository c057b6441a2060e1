// Hostile input, second round: names holding line ends, levels named twice, bitmaps that
// declare more than they hold, and the coverage report's files. Every report stays one line per
// line, and nothing a user made is written through a link or lost.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "coverage/CoverageOperation.h"
#include "pack/CheckOperation.h"
#include "pack/ListOperation.h"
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

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A level with one tile and one texture on it, written to path.
std::string WriteOneTileLevel(const std::string& path) {
    CLevelBuilder level;
    level.AddTile(5);
    level.AddObjectTexture(0, 0, 0, 15, 15);
    level.WriteTo(path, false);
    return path;
}

TEST(HostileInputTest, LineEndsInNamesAddNoLinesToReports) {
    // Each name ends a line and starts one that a reader would take for the report's own.
    static const struct {
        const char* name;
        const char* packName;
        const char* levelName;
        const char* shown;  // how the reports that name it show it
    } cases[] = {
        {"LF in the pack path", "pack\nFAKE 999 of 999", "LEVEL.PHD", "pack\\nFAKE"},
        {"CR in the pack path", "pack\rFAKE 999 of 999", "LEVEL.PHD", "pack\\rFAKE"},
        {"LF in the level name", "pack", "LEVEL\nFAKE 999 of 999.PHD", "LEVEL\\nFAKE"},
        {"CR LF in the level name", "pack", "LEVEL\r\nFAKE 999 of 999.PHD", "LEVEL\\r\\nFAKE"},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        CPackBuilder pack(dir / c.packName);
        pack.AddFile(kA + "/(0--8)(0--8).bmp");
        pack.AddFile(kA + "/(0--8)(0--8).png");
        const std::string level = WriteOneTileLevel(dir / c.levelName);

        CRecordingUi coverageUi(dir / "coverage.txt");
        ASSERT_EQ(RunCoverage(pack.Path(), {level}, coverageUi), OperationStatus::Succeeded)
            << c.name;
        CRecordingUi checkUi(dir / "repeats.log");
        ASSERT_EQ(RunCheck(pack.Path(), checkUi), OperationStatus::Succeeded) << c.name;
        CRecordingUi listUi(dir / "texture.log");
        ASSERT_EQ(RunList(pack.Path(), listUi), OperationStatus::Succeeded) << c.name;

        for (const char* report : {"coverage.txt", "repeats.log", "texture.log"}) {
            const std::string text = test::ReadBytes(dir / report);
            for (const std::string& line : Lines(text)) {
                EXPECT_NE(line.rfind("FAKE", 0), 0u) << c.name << ": " << report << ": " << line;
                // Every CR is the first half of a line end.
                EXPECT_TRUE(line.empty() || line.find('\r') == line.size() - 1 ||
                            line.find('\r') == std::string::npos)
                    << c.name << ": " << report << ": " << line;
            }
            const bool named =
                std::string(report) == "coverage.txt" || std::string(c.packName) != "pack";
            EXPECT_EQ(text.find(c.shown) != std::string::npos, named) << c.name << ": " << report;
        }
    }
}

}  // namespace
}  // namespace ostrake
