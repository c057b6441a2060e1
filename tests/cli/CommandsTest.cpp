/*
 * Runs the command line in-process and checks its exit status, its two output streams and the
 * files it leaves. RunCommand turns a list of strings into an argument vector, calls RunCommands
 * with string streams and returns what it got in a CRun, which the tests compare with exact text
 * or a fragment. Most tests work in a CTempDir and pass its path as the current folder, so that
 * default output files land there and stray ones are noticed. Capture expects its target folder to
 * exist, so the tests create it before they run the command.
 */
#include "cli/Commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/LevelBuilder.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CLevelBuilder;
using test::CTempDir;
using test::FileExists;
using test::ListFilesRecursive;

// What one run left behind. RunCommand copies the streams after RunCommands has returned, so out
// and err hold the complete output.
struct CRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs "ostrake args..." in-process with default output files going to currentFolder.
CRun RunCommand(std::vector<std::string> args, const std::string& currentFolder = "",
                bool terminal = false, const std::atomic<bool>* interrupted = nullptr) {
    // Argument 0 is the program's name, as main gets it, so the command itself starts at argument
    // 1. The list is a parameter by value, which keeps the caller's copy as it was.
    args.insert(args.begin(), "ostrake");
    // The pointers lead into the strings of args. The insertion above has to come first, since a
    // later change to args could move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    // An argument vector ends with a null pointer that argc does not count: for {"--version"} argc
    // is 2 and argv holds 3 pointers.
    argv.push_back(nullptr);
    std::ostringstream out, err;
    CRun run;
    // Whether the output is a terminal is a parameter here, so a test can ask for terminal output
    // while it collects the text in string streams.
    run.status = RunCommands(static_cast<int>(args.size()), argv.data(), out, err, terminal,
                             currentFolder, interrupted);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// A level of one tile with one texture, which a capture turns into a page folder.
void WriteLevel(const std::string& path, std::uint8_t fill) {
    // The fill byte decides the page: levels with different fills give different page folders,
    // levels with the same fill share one. The texture's corners are inclusive, so 0 to 15 is a
    // region of 16 x 16 that a capture names (0--16)(0--16).
    CLevelBuilder level;
    level.AddTile(fill);
    level.AddObjectTexture(0, 0, 0, 15, 15);
    level.WriteTo(path, false);
}

// The whole line is compared, so a new version number has to be entered here and in the test that
// runs the built executable.
TEST(CommandsTest, VersionPrintsTheProgramVersion) {
    const CRun run = RunCommand({"--version"});
    EXPECT_EQ(run.status, kExitSucceeded);
    EXPECT_EQ(run.out, "Ostrake v1.07\n");
    EXPECT_EQ(run.err, "");
}

// Help that was asked for counts as success and goes to standard output, with nothing on standard
// error. The usage line is searched for instead of comparing the whole text, so descriptions of
// options can change without touching this table.
TEST(CommandsTest, HelpExistsForTheProgramAndEachCommand) {
    static const struct {
        std::vector<std::string> args;
        const char* usage;
    } cases[] = {
        {{"--help"}, "Usage: ostrake [OPTIONS] SUBCOMMAND"},
        {{"capture", "--help"}, "Usage: ostrake capture [OPTIONS] LEVEL..."},
        {{"generate", "-h"}, "Usage: ostrake generate [OPTIONS] FOLDER"},
        {{"join", "--help"}, "Usage: ostrake join [OPTIONS] FILE1 FILE2"},
        {{"check", "--help"}, "Usage: ostrake check [OPTIONS] FOLDER"},
        {{"list", "--help"}, "Usage: ostrake list [OPTIONS] FOLDER"},
    };
    for (const auto& c : cases) {
        const CRun run = RunCommand(c.args);
        EXPECT_EQ(run.status, kExitSucceeded) << c.usage;
        EXPECT_NE(run.out.find(c.usage), std::string::npos) << c.usage << "\n" << run.out;
        EXPECT_EQ(run.err, "") << c.usage;
    }
}

// Arguments that cannot be parsed end with kExitUsage, apart from the kExitFailed of a command
// that began and could not do its work. The message is a fragment, which must appear somewhere in
// standard error. An argument that is present but empty is refused too, as the cases with an empty
// path show.
TEST(CommandsTest, ArgumentsThatFormNoCommandAreUsageErrorsThatWriteNothing) {
    static const struct {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"unknown command", {"pack", "x"}, "A subcommand is required"},
        {"no level", {"capture", "--into", "cap"}, "LEVEL is required"},
        {"no capture folder", {"capture", "a.phd"}, "--into is required"},
        {"capture folder without value", {"capture", "a.phd", "--into"}, "--into"},
        {"empty level path", {"capture", "", "--into", "cap"}, "empty path"},
        {"no folder", {"generate"}, "FOLDER is required"},
        {"extra argument", {"check", "pack", "more"}, "not expected: more"},
        {"unknown option", {"list", "--sorted", "pack"}, "not expected: --sorted"},
        {"one file to join", {"join", "a.txt"}, "FILE2 is required"},
        {"empty output path", {"generate", "-o", "", "cap"}, "--output: empty path"},
        {"two commands", {"check", "pack", "list", "pack"}, "not expected"},
    };
    // One folder serves the whole table because no case may write to it. A file left by one case
    // would also fail the emptiness check of the cases after it.
    CTempDir folder;
    for (const auto& c : cases) {
        const CRun run = RunCommand(c.args, folder.Path());
        EXPECT_EQ(run.status, kExitUsage) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << "\n" << run.err;
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << c.name;
    }
}

// The folder is the single thing wrong in each case: the level that capture gets does exist. The
// messages differ by command, as each names the folder by its role.
TEST(CommandsTest, MissingInputFolderFailsWithoutWritingAnOutputFile) {
    CTempDir folder;
    WriteLevel(folder / "a.phd", 1);
    const std::string missing = folder / "missing";
    static const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"capture", "Capture folder not found: "},
        {"generate", "Capture root not found: "},
        {"check", "Texture pack folder not found: "},
        {"list", "Texture pack folder not found: "},
    };
    for (const auto& c : cases) {
        const std::string command = c.command;
        // Capture takes the folder through --into and needs a level besides, while the other three
        // take it as their one argument.
        const CRun run =
            command == "capture"
                ? RunCommand({"capture", folder / "a.phd", "--into", missing}, folder.Path())
                : RunCommand({command, missing}, folder.Path());
        EXPECT_EQ(run.status, kExitFailed) << c.command;
        EXPECT_EQ(run.err, c.message + missing + "\n") << c.command;
        EXPECT_EQ(run.out, "") << c.command;
        // The level written above is the one file expected, so a default output file begun before
        // the folder was checked would show here.
        EXPECT_EQ(ListFilesRecursive(folder.Path()), std::vector<std::string>{"a.phd"})
            << c.command;
        EXPECT_FALSE(FileExists(missing)) << c.command;
    }
}

// With terminal output on, each level is announced on standard error as its capture starts, while
// the closing summary goes to standard output.
TEST(CommandsTest, CaptureOnATerminalSaysWhichLevelItIsCapturing) {
    CTempDir folder;
    WriteLevel(folder / "a.phd", 1);
    WriteLevel(folder / "b.phd", 2);
    std::filesystem::create_directory(folder / "cap");
    const CRun run =
        RunCommand({"capture", folder / "a.phd", folder / "b.phd", "--into", folder / "cap"},
                   folder.Path(), true);
    EXPECT_EQ(run.status, kExitSucceeded) << run.err;
    // Here / binds tighter than +, so the path is put together before the text around it. Fills 1
    // and 2 make two pages with one region each, hence 2 pages and 2 region bitmaps.
    EXPECT_EQ(run.out, "Capture complete: 2 levels, 2 pages, 2 region bitmaps written to " +
                           folder / "cap/Capture" + "\n");
    // Progress lines the operation may draw in between are not this test's concern.
    const std::string first = "Capturing " + folder / "a.phd" + " (1/2)\n";
    // The first announcement has to be at position 0, so nothing may precede it. The second may
    // stand anywhere, since progress can be drawn before it.
    const std::string second = "Capturing " + folder / "b.phd" + " (2/2)\n";
    ASSERT_EQ(run.err.find(first), 0u) << run.err;
    EXPECT_NE(run.err.find(second), std::string::npos) << run.err;
}

TEST(CommandsTest, LevelsCapturedByOneCommandAccumulateOnTheirSharedPage) {
    CTempDir folder;
    WriteLevel(folder / "a.phd", 7);
    CLevelBuilder second;  // the same page, another texture on it
    second.AddTile(7);
    // Inclusive corners 32 to 47 and 0 to 15 are the region (32--48)(0--16), which lies clear of
    // the first level's (0--16)(0--16).
    second.AddObjectTexture(0, 32, 0, 47, 15);
    second.WriteTo(folder / "b.phd", false);
    std::filesystem::create_directory(folder / "cap");
    const CRun run = RunCommand(
        {"capture", folder / "a.phd", folder / "b.phd", "--into", folder / "cap"}, folder.Path());
    ASSERT_EQ(run.status, kExitSucceeded) << run.err;
    // Cutting the folder off each path spares the test from knowing the page key. Files without a
    // slash, such as the keys files, lie in the capture root itself and are passed over.
    std::vector<std::string> pages;
    for (const std::string& file : ListFilesRecursive(folder / "cap/Capture")) {
        if (file.find('/') != std::string::npos) {
            pages.push_back(file.substr(file.find('/') + 1));
        }
    }
    // Both regions survive and Complete.bmp appears once. A second page folder would bring a
    // second Complete.bmp, and a page started anew for the second level would lack the first
    // region.
    EXPECT_EQ(pages, (std::vector<std::string>{"(0--16)(0--16).bmp", "(32--48)(0--16).bmp",
                                               "Complete.bmp"}));
}

// The missing b.phd stands between two sound levels. That cap stays empty shows that a.phd was not
// captured before the trouble with b.phd was found.
TEST(CommandsTest, CaptureOpensEveryLevelBeforeWritingAnything) {
    CTempDir folder;
    WriteLevel(folder / "a.phd", 1);
    WriteLevel(folder / "c.phd", 3);
    std::filesystem::create_directory(folder / "cap");
    const CRun run = RunCommand(
        {"capture", folder / "a.phd", folder / "b.phd", folder / "c.phd", "--into", folder / "cap"},
        folder.Path());
    EXPECT_EQ(run.status, kExitFailed);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "Cannot open file " + folder / "b.phd" + ": " + test::NoSuchFileReason() + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder / "cap"));
}

// Unlike a missing level, b.phd can be opened and turns out to be no level only when its turn
// comes. By then a.phd has been captured, and its files stay.
TEST(CommandsTest, CaptureStopsAtTheFirstLevelThatFails) {
    CTempDir folder;
    WriteLevel(folder / "a.phd", 1);
    test::WriteBytes(folder / "b.phd", "not a level\n");
    WriteLevel(folder / "c.phd", 3);
    std::filesystem::create_directory(folder / "cap");
    const CRun run = RunCommand(
        {"capture", folder / "a.phd", folder / "b.phd", folder / "c.phd", "--into", folder / "cap"},
        folder.Path());
    EXPECT_EQ(run.status, kExitFailed);
    EXPECT_EQ(run.out, "");
    // Two lines are expected: the reason, then a summary that gives the failed level's place among
    // the three and says what became of the others.
    EXPECT_EQ(run.err, "Not a Tomb Raider 1 level: " + folder / "b.phd" + "\nCapture failed for " +
                           folder / "b.phd" +
                           " (2/3); the levels before it were captured, the levels after it were "
                           "not\n");
    EXPECT_TRUE(FileExists(folder / "cap/Capture/akeys.txt"));
    EXPECT_FALSE(FileExists(folder / "cap/Capture/ckeys.txt"));
}

// The first capture makes cap/Capture a capture root. Capturing into that folder is refused unless
// --nested is given, in which case a second Capture folder is made inside it.
TEST(CommandsTest, CaptureIntoACaptureRootNeedsNested) {
    CTempDir folder;
    WriteLevel(folder / "a.phd", 1);
    std::filesystem::create_directory(folder / "cap");
    ASSERT_EQ(
        RunCommand({"capture", folder / "a.phd", "--into", folder / "cap"}, folder.Path()).status,
        kExitSucceeded);
    const CRun refused =
        RunCommand({"capture", folder / "a.phd", "--into", folder / "cap/Capture"}, folder.Path());
    EXPECT_EQ(refused.status, kExitFailed);
    EXPECT_EQ(refused.err,
              folder / "cap/Capture" + " already is a capture root; capture into its parent\n");
    // This has to be checked before the nested run, which creates this very folder.
    EXPECT_FALSE(FileExists(folder / "cap/Capture/Capture"));
    const CRun nested = RunCommand(
        {"capture", folder / "a.phd", "--into", folder / "cap/Capture", "--nested"}, folder.Path());
    EXPECT_EQ(nested.status, kExitSucceeded) << nested.err;
    EXPECT_TRUE(FileExists(folder / "cap/Capture/Capture/akeys.txt"));
}

// Neither file exists, and the message is about File 1 alone, so the command ends at the first
// input that fails.
TEST(CommandsTest, OperationFailureOnItsOwnIsExitStatusOne) {
    CTempDir folder;
    const CRun run =
        RunCommand({"join", folder / "none1.txt", folder / "none2.txt"}, folder.Path());
    EXPECT_EQ(run.status, kExitFailed);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Cannot open file (File 1): " + folder / "none1.txt" + ": " +
                           test::NoSuchFileReason() + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(CommandsTest, InterruptedCommandSaysCancelledExitsWith130AndKeepsTheEarlierOutput) {
    CTempDir folder;
    // A folder name of 32 characters has the length of a page key, which is an MD5 digest in
    // hexadecimal.
    test::WriteBytes(folder / "pack/" + std::string(32, 'A') + "/(0--8)(0--8).bmp", "BM");
    test::WriteBytes(folder / "1.txt",
                     "ORVELT TEXTURE EQUIV\r\nBeginEquiv\r\na\r\nb\r\nEndEquiv\r\n");
    test::WriteBytes(folder / "cap/Capture/P/(0--8)(0--8).bmp", "BM");
    const std::string earlier = "an earlier output\r\n";
    // The flag is set before a command starts, so the outcome does not depend on how fast the
    // command runs.
    const std::atomic<bool> interrupted{true};
    static const struct {
        const char* command;
        std::vector<std::string> inputs;
    } cases[] = {
        {"generate", {"cap/Capture"}},
        {"join", {"1.txt", "1.txt"}},
        {"check", {"pack"}},
        {"list", {"pack"}},
    };
    for (const auto& c : cases) {
        // Written anew for each command, so that a case which spoils the file cannot affect the
        // next one.
        test::WriteBytes(folder / "out.txt", earlier);
        std::vector<std::string> args = {c.command};
        for (const std::string& input : c.inputs) {
            args.push_back(folder / input);
        }
        args.insert(args.end(), {"-o", folder / "out.txt"});
        const CRun run = RunCommand(args, folder.Path(), false, &interrupted);
        EXPECT_EQ(run.status, kExitCancelled) << c.command;
        EXPECT_EQ(run.out, "") << c.command;
        EXPECT_EQ(run.err, "Cancelled\n") << c.command;
        EXPECT_EQ(test::ReadBytes(folder / "out.txt"), earlier) << c.command;
    }
}

// The folder given is the parent of the capture root. Generate finds no page folder in it, falls
// back to the Capture folder inside and says so in its result.
TEST(CommandsTest, GenerateGivenTheCaptureFolderUsesItsCaptureRoot) {
    CTempDir folder;
    WriteLevel(folder / "a.phd", 1);
    std::filesystem::create_directory(folder / "cap");
    ASSERT_EQ(RunCommand({"capture", folder / "a.phd", "--into", folder / "cap"}).status,
              kExitSucceeded);
    const CRun run = RunCommand({"generate", folder / "cap"}, folder.Path());
    EXPECT_EQ(run.status, kExitSucceeded) << run.err;
    // The capture holds a single region, and a group needs a second one with the same pixels,
    // hence 0 groups of 0 regions.
    EXPECT_EQ(run.out, "File generated: 0 groups of 0 regions in " + folder / "equiv.txt" +
                           "; from the capture root " + folder / "cap/Capture" + ", as " +
                           folder / "cap" + " holds no page folder\n");
}

// The output path is the pack's own mapping file, which the command reads as input. Writing the
// list there would destroy it, so the command stops and the bytes must be unchanged.
TEST(CommandsTest, ListIntoTheMappingFileOfItsPackIsRefusedAndTheFileKept) {
    CTempDir folder;
    const std::string mapping = "ORVELT TEXTURE MAPPING\r\nROOT: .\\\r\n";
    test::WriteBytes(folder / "pack/mapping.txt", mapping);
    const CRun run =
        RunCommand({"list", folder / "pack", "-o", folder / "pack/mapping.txt"}, folder.Path());
    EXPECT_EQ(run.status, kExitFailed);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Output file is one of the texture pack's files: " +
                           folder / "pack/mapping.txt" + "; choose another output file\n");
    EXPECT_EQ(test::ReadBytes(folder / "pack/mapping.txt"), mapping);
    EXPECT_EQ(ListFilesRecursive(folder.Path()), std::vector<std::string>{"pack/mapping.txt"});
}

// The mapping file has a ROOT: line with no folder after it. The wording of the message is left
// open here; it just has to be there, on standard error.
TEST(CommandsTest, InvalidMappingFileEndsTheCommandWithAFailure) {
    CTempDir folder;
    test::WriteBytes(folder / "pack/map.txt", "ORVELT TEXTURE MAPPING\r\nROOT:\r\n");
    const CRun run =
        RunCommand({"list", folder / "pack", "-o", folder / "texture.log"}, folder.Path());
    EXPECT_EQ(run.status, kExitFailed);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
}

}  // namespace
}  // namespace ostrake
