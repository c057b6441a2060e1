// Runs the built ostrake executable as a script would and checks its files, streams and exit
// statuses.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Md5.h"
#include "support/ChildProcess.h"
#include "support/LevelBuilder.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

namespace fs = std::filesystem;
using test::CLevelBuilder;
using test::CTempDir;
using test::FileExists;
using test::ListFilesRecursive;
using test::ReadBytes;
using test::WriteBytes;

using CRun = test::CProgramRun;

// Relative paths in args are resolved by the child against workingFolder, so tests can pass short
// names and expect them back in the messages as typed.
CRun RunOstrake(const std::vector<std::string>& args, const std::string& workingFolder) {
    return test::RunProgram(OSTRAKE_EXECUTABLE, args, workingFolder);
}

// True once the process has a handler of its own for SIGINT (Linux: the caught-signals mask
// in /proc), false when it ended or did not get one in time.
bool WaitForInterruptHandler(pid_t pid) {
    // Up to 10000 looks with a pause of 1 ms after each, so the wait gives up after ten seconds at
    // the earliest.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        // Opened anew on each pass, because the kernel composes this text when it is read and an
        // open stream would keep showing the earlier state.
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        if (!status) {
            return false;
        }
        std::string line;
        while (std::getline(status, line)) {
            // rfind with position 0 tests for a prefix without searching the rest of the line.
            if (line.rfind("SigCgt:", 0) == 0) {
                // The mask follows the 7 characters of "SigCgt:" in hexadecimal. stoull skips the
                // white space before it.
                const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
                // Signal n has bit n - 1. SIGINT is 2, so its bit is worth 0x2, while a mask of
                // 0x4000 would mean SIGTERM, which is 15.
                if ((mask >> (SIGINT - 1)) & 1) {
                    return true;
                }
            }
        }
        usleep(1000);
    }
    return false;
}

// The page key of a tile whose 65536 bytes all equal fill.
std::string PageKey(std::uint8_t fill) {
    // The key is worked out here from the digest itself, as 32 uppercase hexadecimal digits, so
    // that the program's folder names are checked against a separate calculation.
    const std::vector<std::uint8_t> tile(CLevelBuilder::kTileSize, fill);
    std::string key;
    for (const std::uint8_t byte : ComputeMd5(tile.data(), tile.size())) {
        // Room for two digits and the terminating zero that snprintf writes.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        key += digits;
    }
    return key;
}

// One tile filled with fill and one 16 x 16 texture at its corner. With the builder's black
// palette, the regions of any two such levels have identical pixels.
void WriteLevel(const std::string& path, std::uint8_t fill) {
    CLevelBuilder level;
    level.AddTile(fill);
    level.AddObjectTexture(0, 0, 0, 15, 15);
    level.WriteTo(path, false);
}

// The last line gets its CR LF too, so an expected text must match the file to its very end.
std::string CrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// Each step works on the files of the steps before it, so their order is fixed. The exit statuses
// are asserted, since the later steps would make no sense after a failure.
TEST(EndToEndTest, CaptureTwoLevelsThenGenerateJoinCheckAndList) {
    CTempDir work;
    WriteLevel(work / "LEVEL1.PHD", 1);
    WriteLevel(work / "level2.phd", 2);
    fs::create_directory(work / "cap");
    const std::string key1 = PageKey(1);
    const std::string key2 = PageKey(2);
    const std::string region = "(0--16)(0--16)";

    CRun run = RunOstrake({"capture", "LEVEL1.PHD", "level2.phd", "--into", "cap"}, work.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Capture complete: 2 levels, 2 pages, 2 region bitmaps written to cap/Capture\n");
    EXPECT_EQ(run.err, "");  // no per-level lines when standard error is not a terminal
    const std::vector<std::string> captured = {
        key1 + "/" + region + ".bmp", key1 + "/Complete.bmp", key2 + "/" + region + ".bmp",
        key2 + "/Complete.bmp",       "LEVEL1keys.txt",       "level2keys.txt"};
    // Which key sorts first depends on the digests, so the expected names are sorted here and not
    // written in a fixed order.
    std::vector<std::string> expected = captured;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListFilesRecursive(work / "cap/Capture"), expected);
    // Unlike the equivalence file and the logs, a keys file ends its lines with a bare LF. The
    // level's name loses its extension, whether .PHD or .phd.
    EXPECT_EQ(ReadBytes(work / "cap/Capture/LEVEL1keys.txt"), key1 + " LEVEL1_0\n");
    EXPECT_EQ(ReadBytes(work / "cap/Capture/level2keys.txt"), key2 + " level2_0\n");

    // Generate: the two black regions form one group, page folders in sorted order.
    const std::string& low = std::min(key1, key2);
    // std::min and std::max return references to key1 and key2, which live until the end of the
    // test. The names low and high stand for sorted order, not for one particular level.
    const std::string& high = std::max(key1, key2);
    run = RunOstrake({"generate", "cap/Capture"}, work.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The default output file is reported with its full path in the working folder, while a path
    // given by option is repeated as typed, as in the join below.
    EXPECT_EQ(run.out, "File generated: 1 group of 2 regions in " + work / "equiv.txt" + "\n");
    const std::string equiv = CrLf({"ORVELT TEXTURE EQUIV", "", "BeginEquiv", low + "\\" + region,
                                    high + "\\" + region, "EndEquiv"});
    EXPECT_EQ(ReadBytes(work / "equiv.txt"), equiv);

    // Join with a file whose group shares an entry: one group of three.
    WriteBytes(work / "more.txt", CrLf({"ORVELT TEXTURE EQUIV", "BeginEquiv", high + "\\" + region,
                                        "PAGE\\(0--8)(0--8)", "EndEquiv"}));
    run = RunOstrake({"join", "equiv.txt", "more.txt", "-o", "joined.txt"}, work.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "File generated: 1 group of 3 entries in joined.txt\n");
    // The entry high\region stands in both files and ties their groups together: {low, high} and
    // {high, PAGE} become {low, high, PAGE}, with the shared entry listed once.
    EXPECT_EQ(ReadBytes(work / "joined.txt"),
              CrLf({"ORVELT TEXTURE EQUIV", "", "BeginEquiv", low + "\\" + region,
                    high + "\\" + region, "PAGE\\(0--8)(0--8)", "EndEquiv"}));

    // With the generated file in the capture root, each region is supplied twice: by its own
    // bitmap and by the other page's through the group.
    WriteBytes(work / "cap/Capture/equiv.txt", equiv);
    const std::string root = "cap/Capture";
    // File paths use forward slashes and the .bmp extension. Entry names, as in the equivalence
    // file, use a backslash and no extension.
    const std::string lowFile = root + "/" + low + "/" + region + ".bmp";
    const std::string highFile = root + "/" + high + "/" + region + ".bmp";
    run = RunOstrake({"check", root}, work.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Log file written: 2 rectangles are supplied more than once; 2 pages "
              "checked, log in " +
                  work / "repeats.log" + "\n");
    // Below each entry its own bitmap comes first and the one borrowed through the group second,
    // so the order of the two files swaps between low and high.
    EXPECT_EQ(ReadBytes(work / "repeats.log"),
              CrLf({"Repeat analysis for " + root, "", low + "\\" + region, "    -> " + lowFile,
                    "    -> " + highFile, "", high + "\\" + region, "    -> " + highFile,
                    "    -> " + lowFile}));

    fs::create_directory(work / "listing");
    run = RunOstrake({"list", root, "--output", "listing/texture.txt"}, work.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Two pages with one region each, and two files that supply each region, make 4 lines.
    EXPECT_EQ(run.out, "List file written: 4 textures of 2 pages in listing/texture.txt\n");
    EXPECT_FALSE(FileExists(work / "texture.log"));
    const std::string lowRel = low + "/" + region + ".bmp";
    const std::string highRel = high + "/" + region + ".bmp";
    // Here the lines of both pages name the low file first, unlike the log of the check. The key
    // and the region are written together, with no separator.
    EXPECT_EQ(ReadBytes(work / "listing/texture.txt"),
              CrLf({"Textures defined in " + root, "", low + region + " \"" + lowRel + "\"",
                    low + region + " \"" + highRel + "\"", high + region + " \"" + lowRel + "\"",
                    high + region + " \"" + highRel + "\"", "", "End"}));
}

TEST(EndToEndTest, BadInputsGiveAMessageAndTheirExitStatusAndWriteNothing) {
    static const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {"missing level", {"capture", "missing.phd", "--into", "cap"}, 1, "Cannot open file"},
        {"non-level file",
         {"capture", "notes.phd", "--into", "cap"},
         1,
         "Not a Tomb Raider 1 level"},
        {"missing capture folder",
         {"capture", "a.phd", "--into", "nowhere"},
         1,
         "Capture folder not found: nowhere"},
        {"missing capture root", {"generate", "nowhere"}, 1, "Capture root not found: nowhere"},
        {"missing pack folder", {"check", "nowhere"}, 1, "Texture pack folder not found: nowhere"},
        {"missing pack to list", {"list", "nowhere"}, 1, "Texture pack folder not found: nowhere"},
        {"missing equivalence file",
         {"join", "none.txt", "a.phd"},
         1,
         "Cannot open file (File 1): none.txt"},
        {"not an equivalence file",
         {"join", "notes.phd", "notes.phd"},
         1,
         "Not an equivalence file (File 1): notes.phd"},
        {"folder that is no capture root",
         {"generate", "cap"},
         1,
         "Not a capture root: cap holds no page folder and no Capture folder"},
        {"bad option", {"generate", "--sorted", "cap"}, 2, "--sorted"},
        {"missing option", {"capture", "a.phd"}, 2, "--into is required"},
        {"no such command", {"pack", "cap"}, 2, "A subcommand is required"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that files written by one could not be blamed on another.
        CTempDir work;
        WriteLevel(work / "a.phd", 1);
        WriteBytes(work / "notes.phd", "not a level\n");
        fs::create_directory(work / "cap");
        const CRun run = RunOstrake(c.args, work.Path());
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << "\n" << run.err;
        EXPECT_EQ(run.out, "") << c.name;
        // The two files are the test's own. cap is empty and therefore does not appear in a list
        // of files, which is why it is checked separately.
        EXPECT_EQ(ListFilesRecursive(work.Path()), (std::vector<std::string>{"a.phd", "notes.phd"}))
            << c.name;
        EXPECT_TRUE(fs::is_empty(work / "cap")) << c.name;
        EXPECT_FALSE(fs::exists(work / "nowhere")) << c.name;
    }
}

TEST(EndToEndTest, InterruptStopsAJoinWithStatus130AndKeepsTheEarlierOutput) {
    if (!fs::exists("/proc/self/status")) {
        GTEST_SKIP() << "needs /proc to see when the interrupt handler is in place";
    }
    // An input large enough that reading it outlasts the time to see the handler and signal;
    // should the join still end first, a larger one is tried.
    for (int groups = 200000; groups <= 800000; groups *= 2) {
        // The sizes tried are 200000, 400000 and 800000 groups, each in a folder of its own.
        CTempDir work;
        std::string text = "ORVELT TEXTURE EQUIV\r\n";
        for (int g = 0; g < groups; ++g) {
            const std::string page = std::to_string(g);
            // Every group names a page of its own, so no two groups within the file have an entry
            // in common.
            text += "BeginEquiv\r\n" + page + "\\(0--8)(0--8)\r\n" + page +
                    "\\(8--16)(0--8)\r\nEndEquiv\r\n";
        }
        WriteBytes(work / "big.txt", text);
        WriteBytes(work / "out.txt", "an earlier output\r\n");
        test::CChildProcess child(OSTRAKE_EXECUTABLE,
                                  {"join", "big.txt", "big.txt", "-o", "out.txt"}, work.Path());
        // A signal that arrived before the handler was in place would end the process by default,
        // with no message and another status. The wait removes that race.
        ASSERT_TRUE(WaitForInterruptHandler(child.Pid()));
        kill(child.Pid(), SIGINT);
        const CRun run = child.Wait();
        if (run.status == 0) {
            continue;  // it ended before the signal arrived
        }
        EXPECT_EQ(run.status, 130);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "Cancelled\n");
        EXPECT_EQ(ReadBytes(work / "out.txt"), "an earlier output\r\n");
        // The list is complete, so a joined file begun beside out.txt and left there would show.
        EXPECT_EQ(ListFilesRecursive(work.Path()),
                  (std::vector<std::string>{"big.txt", "out.txt"}));
        return;
    }
    // Reached when the joins of all three sizes ended with status 0.
    FAIL() << "every join ended before the interrupt arrived";
}

// Both calls must succeed in an empty folder and leave it empty, so they create no settings, log
// or other file there.
TEST(EndToEndTest, VersionAndHelpNeedNoDisplay) {
    CTempDir work;
    CRun run = RunOstrake({"--version"}, work.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Ostrake v1.07\n");
    run = RunOstrake({"capture", "--help"}, work.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("--into"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::is_empty(work.Path()));
}

}  // namespace
}  // namespace ostrake
