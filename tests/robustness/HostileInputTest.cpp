// Hostile input, second round: names holding line ends, levels named twice, bitmaps that
// declare more than they hold, and the coverage report's files. Every report stays one line per
// line, and nothing a user made is written through a link or lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CaptureChecks.h"
#include "coverage/Coverage.h"
#include "coverage/CoverageOperation.h"
#include "equiv/GenerateOperation.h"
#include "level/CaptureOperation.h"
#include "pack/CheckOperation.h"
#include "pack/ListOperation.h"
#include "support/ImageBuilder.h"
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
using test::ReplaceAll;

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
#ifdef _WIN32
    GTEST_SKIP() << "Windows file names cannot hold CR or LF";
#endif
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

TEST(HostileInputTest, ALevelNamedTwiceIsOneLevel) {
    static const struct {
        const char* name;
        std::vector<std::string> given;  // below the test folder
        std::size_t levels;
        std::vector<std::string> leftOut;
    } cases[] = {
        {"one name twice", {"L1.PHD", "L1.PHD"}, 1, {"L1.PHD"}},
        {"three times among others",
         {"L1.PHD", "L2.PHD", "L1.PHD", "L1.PHD"},
         2,
         {"L1.PHD", "L1.PHD"}},
        {"another spelling of the path", {"L1.PHD", "sub/../L1.PHD"}, 1, {"sub/../L1.PHD"}},
        {"a link to it", {"link.PHD", "L1.PHD"}, 1, {"L1.PHD"}},
        {"a copy is another file", {"L1.PHD", "L2.PHD"}, 2, {}},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        CPackBuilder pack(dir / "pack");
        WriteOneTileLevel(dir / "L1.PHD");
        WriteOneTileLevel(dir / "L2.PHD");
        if (!test::MakeLink("L1.PHD", dir / "link.PHD")) {
            GTEST_SKIP() << "symbolic links cannot be made here";
        }
        pack.AddFolder("../sub");  // for "sub/.."
        std::vector<std::string> given;
        for (const std::string& name : c.given) {
            given.push_back(dir / name);
        }
        CRecordingUi ui(dir / "coverage.txt");
        CCoverageResult result;
        ASSERT_EQ(RunCoverage(pack.Path(), given, ui, "", &result), OperationStatus::Succeeded)
            << c.name;
        EXPECT_EQ(result.levels.size(), c.levels) << c.name;
        std::vector<std::string> leftOut;
        for (const CDuplicateLevel& duplicate : result.duplicates) {
            leftOut.push_back(duplicate.file);
        }
        std::vector<std::string> expected;
        for (const std::string& name : c.leftOut) {
            expected.push_back(dir / name);
        }
        EXPECT_EQ(leftOut, expected) << c.name;
        // Each page's rectangles count once however often its level is named.
        EXPECT_EQ(result.total.Rectangles(), 1) << c.name;
        const std::string text = test::ReadBytes(dir / "coverage.txt");
        const std::string levels =
            std::to_string(c.levels) + (c.levels == 1 ? " level" : " levels");
        EXPECT_NE(text.find("Coverage of " + pack.Path() + " by " + levels), std::string::npos)
            << c.name;
        for (const std::string& file : expected) {
            EXPECT_NE(text.find("Left out " + file + ": the same file as "), std::string::npos)
                << c.name;
        }
        ASSERT_FALSE(ui.m_messages.empty()) << c.name;
        EXPECT_EQ(ui.m_messages.back().find("given again left out") != std::string::npos,
                  !expected.empty())
            << c.name << ": " << ui.m_messages.back();
    }
}

// A bitmap of width x 2 at 24 bits whose file holds the headers and bytes of pixel data.
std::string BitmapHolding(std::int32_t width, std::size_t bytes) {
    test::CBmpLayout layout;
    layout.width = width;
    layout.height = 2;
    layout.pixels.assign(static_cast<std::size_t>(2 * width), 0x102030);
    return test::BuildBmp(layout).substr(0, 54 + bytes);
}

TEST(HostileInputTest, ABitmapWhoseRowsRunPastItsEndIsUnreadable) {
    static const struct {
        const char* name;
        std::int32_t width;  // of the rectangle (0--width)(0--2) too
        std::size_t bytes;   // of pixel data held
        bool readable;
    } cases[] = {
        {"58 bytes declaring rows of 600 bytes", 200, 4, false},
        {"last row one byte short", 8, 24 + 23, false},
        {"last row without its padding", 7, 24 + 21, true},
        {"every row whole", 8, 48, true},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        CLevelBuilder level;
        level.AddTile(5);
        level.AddObjectTexture(0, 0, 0, c.width - 1, 1);
        level.WriteTo(dir / "L.PHD", false);
        const std::string key = test::TileKey(level, 0);
        const std::string box = "(0--" + std::to_string(c.width) + ")(0--2)";
        const std::string bytes = BitmapHolding(c.width, c.bytes);
        CPackBuilder root(dir / "Capture");
        root.AddFile(key + "/" + box + ".bmp", bytes);
        root.AddFile(kA + "/" + box + ".bmp", bytes);

        // Generate groups only images it can read.
        CRecordingUi generateUi(dir / "equiv.txt");
        RunGenerate(root.Path(), generateUi);
        const std::string equiv =
            test::FileExists(dir / "equiv.txt") ? test::ReadBytes(dir / "equiv.txt") : "";
        EXPECT_EQ(equiv.find(kA + "\\" + box) != std::string::npos, c.readable) << c.name;

        // Coverage calls it unreadable, never of a wrong size.
        CRecordingUi coverageUi(dir / "coverage.txt");
        CCoverageResult result;
        ASSERT_EQ(RunCoverage(root.Path(), {dir / "L.PHD"}, coverageUi, "", &result),
                  OperationStatus::Succeeded)
            << c.name;
        std::vector<ProblemKind> kinds;
        for (const CCoverageProblem& problem : result.problems) {
            // The dark blue bitmap also looks unlike the black page, which is not the point here.
            if (problem.kind != ProblemKind::Unlike) {
                kinds.push_back(problem.kind);
            }
        }
        EXPECT_EQ(kinds, c.readable ? std::vector<ProblemKind>{}
                                    : std::vector<ProblemKind>{ProblemKind::UnreadableImage})
            << c.name;
    }
}

TEST(HostileInputTest, NothingIsWrittenThroughALinkedFolder) {
    static const struct {
        const char* name;
        bool capture;  // else coverage, whose pictures folder is the link
    } cases[] = {
        {"capture into a linked page folder", true},
        {"coverage pictures into a linked folder", false},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        CLevelBuilder level;
        level.AddTile(5);
        level.AddObjectTexture(0, 0, 0, 15, 15);
        level.WriteTo(dir / "L.PHD", false);
        const std::string key = test::TileKey(level, 0);
        // The user's folder elsewhere, with files of the names the operation writes and deletes.
        CPackBuilder elsewhere(dir / "elsewhere");
        elsewhere.AddFile("Complete.bmp", "precious");
        elsewhere.AddFile("(0--8)(0--8).bmp", "precious");
        elsewhere.AddFile(key + ".png", "precious");
        std::filesystem::create_directories(dir / "out/Capture");
        const std::string link =
            c.capture ? dir / ("out/Capture/" + key) : dir / "out/coverage_files";
        if (!test::MakeLink(elsewhere.Path(), link)) {
            GTEST_SKIP() << "symbolic links cannot be made here";
        }

        CRecordingUi ui(dir / "out/coverage.txt");
        const OperationStatus status = c.capture
                                           ? RunCapture(dir / "L.PHD", dir / "out", ui)
                                           : RunCoverage(dir / "out/Capture", {dir / "L.PHD"}, ui);
        EXPECT_EQ(status, OperationStatus::Failed) << c.name;
        ASSERT_FALSE(ui.m_messages.empty()) << c.name;
        EXPECT_NE(ui.m_messages.back().find(link), std::string::npos)
            << c.name << ": " << ui.m_messages.back();
        std::vector<std::string> files = {"(0--8)(0--8).bmp", "Complete.bmp", key + ".png"};
        std::sort(files.begin(), files.end());
        EXPECT_EQ(test::ListFilesRecursive(elsewhere.Path()), files) << c.name;
        for (const std::string& file : test::ListFilesRecursive(elsewhere.Path())) {
            EXPECT_EQ(test::ReadBytes(elsewhere / file), "precious") << c.name << ": " << file;
        }
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
        EXPECT_FALSE(test::FileExists(dir / "out/coverage.txt")) << c.name;
    }
}

TEST(HostileInputTest, CoverageReportsAreWrittenAsOneResultOrNotAtAll) {
    static const struct {
        const char* name;
        const char* text;    // below the test folder
        const char* html;    // "" for the default beside the text
        const char* link;    // a symbolic link made first ("": none), to the folder "elsewhere"
        const char* file;    // a file made first ("": none)
        const char* folder;  // a folder made first ("": none)
    } cases[] = {
        {"the HTML report's folder is a file", "r/coverage.txt", "file/report.html", "", "file",
         ""},
        {"--html names a folder", "r/coverage.txt", "r/folder", "", "", "r/folder"},
        {"the pictures folder is a file", "r/coverage.txt", "", "", "r/coverage_files", ""},
        {"a picture is a link", "r/coverage.txt", "", "r/coverage_files/KEY.png", "", ""},
        {"the text report is an HTML name", "r/report.html", "", "", "", ""},
        {"one name for both", "r/coverage.txt", "r/coverage.txt", "", "", ""},
        {"two names of one file", "r/coverage.txt", "r/../r/coverage.txt", "", "", ""},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        CLevelBuilder level;
        level.AddTile(5);
        level.AddObjectTexture(0, 0, 0, 15, 15);
        level.WriteTo(dir / "L.PHD", false);
        const std::string key = test::TileKey(level, 0);
        CPackBuilder pack(dir / "pack");
        pack.AddFile(kA + "/(0--8)(0--8).bmp");
        const std::string text = dir / c.text;
        test::WriteBytes(text, "earlier text");
        if (std::string(c.file) != "") {
            test::WriteBytes(dir / c.file, "a file");
        }
        if (std::string(c.folder) != "") {
            std::filesystem::create_directories(dir / c.folder);
        }
        if (std::string(c.link) != "") {
            std::filesystem::create_directories(dir / "elsewhere");
            const std::string link = ReplaceAll(dir / c.link, "KEY", key);
            std::filesystem::create_directories(std::filesystem::path(link).parent_path());
            if (!test::MakeLink(dir / "elsewhere/x.png", link)) {
                continue;  // a symbolic link this system cannot make
            }
        }
        const std::vector<std::string> before = test::ListFilesRecursive(dir.Path());

        CRecordingUi ui(text);
        const std::string html = std::string(c.html).empty() ? "" : dir / c.html;
        EXPECT_EQ(RunCoverage(pack.Path(), {dir / "L.PHD"}, ui, html), OperationStatus::Failed)
            << c.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << c.name;
        EXPECT_EQ(test::ReadBytes(text), "earlier text") << c.name;
        EXPECT_EQ(test::ListFilesRecursive(dir.Path()), before) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere/x.png")) << c.name;
    }
}

TEST(HostileInputTest, CoverageToADeviceWritesTheTextOnly) {
    CTempDir dir;
    WriteOneTileLevel(dir / "L.PHD");
    CPackBuilder pack(dir / "pack");
    pack.AddFile(kA + "/(0--8)(0--8).bmp");
#ifdef _WIN32
    const std::string device = "NUL";
#else
    const std::string device = "/dev/null";
#endif
    CRecordingUi ui(device);
    EXPECT_EQ(RunCoverage(pack.Path(), {dir / "L.PHD"}, ui), OperationStatus::Succeeded);
#ifndef _WIN32  // (on Windows "NUL.html" names the device again)
    EXPECT_FALSE(std::filesystem::exists("/dev/null.html"));
    EXPECT_FALSE(std::filesystem::exists("/dev/null_files"));
#endif
    EXPECT_EQ(ui.m_written, std::vector<std::string>{device});
}

}  // namespace
}  // namespace ostrake
