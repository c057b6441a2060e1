/*
 * Runs RunCapture on levels that a builder writes into a temporary folder, then checks the
 * returned status, the messages and progress collected by a recording UI, and the files left on
 * disk. Expected page folders are named by digests computed from the builder's own tiles, so no
 * hash is spelled out here. Output lands in a Capture folder below the folder passed in, and a
 * later capture adds to what it finds there, so the tests that capture more than once depend on
 * the order of their runs. Small helpers build one-level and two-level inputs and turn directory
 * trees into values that can be compared.
 */
#include "level/CaptureOperation.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "image/BmpWriter.h"
#include "level/PHDFile.h"
#include "pack/MappingFile.h"
#include "platform/Md5.h"
#include "platform/Process.h"
#include "support/LevelBuilder.h"
#include "support/PackBuilder.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CLevelBuilder;
using test::CRecordingUi;
using test::CTempDir;
using test::FileExists;
using test::ListFilesRecursive;
using test::ReadBytes;
using test::WriteBytes;
using Files = std::vector<std::string>;

// Stores each progress report as one line of text, beside the messages and kinds that the base
// class records.
class CProgressUi : public CRecordingUi {
public:
    void ReportProgress(const std::string& what, std::size_t done, std::size_t total) override {
        m_progress.push_back(what + " " + std::to_string(done) + "/" + std::to_string(total));
    }
    std::vector<std::string> m_progress;
};

// The page key of a builder tile.
std::string Key(const CLevelBuilder& level, int tile) {
    // The key depends on the pixels alone, so equal tiles give equal keys whatever their index or
    // level, and their bitmaps share one page folder. The index is not checked here and must lie
    // within m_tiles.
    const std::vector<std::uint8_t>& pixels = level.m_tiles[static_cast<std::size_t>(tile)];
    return CMappingFile::KeyFromDigest(ComputeMd5(pixels.data(), pixels.size()));
}

// Tiles 0 and 2 are identical; tile 3 is used by no texture.
CLevelBuilder SmallLevel() {
    CLevelBuilder level;
    level.AddTile(7);
    level.AddTile(9);
    level.AddTile(7);
    level.AddTile(11);
    // One odd pixel at column 12, row 30. It lies inside the sprite's rectangle below, so a region
    // cut from the wrong place on the page would differ from the expected bitmap.
    level.m_tiles[1][256 * 30 + 12] = 200;
    // Components stay within 0 to 63 because the loader multiplies them by four and the result
    // must fit a byte. Entry 70, for example, has v = 6 and becomes the colour 6, 57, 3.
    for (std::size_t i = 0; i < level.m_palette.size(); ++i) {
        const auto v = static_cast<std::uint8_t>(i % 64);
        level.m_palette[i] = {v, static_cast<std::uint8_t>(63 - v),
                              static_cast<std::uint8_t>(v / 2)};
    }
    // The arguments after the tile are x0, y0, x1, y1 with both ends included, while bitmap names
    // use exclusive ends: 0..63 by 64..127 is named (0--64)(64--128), and the sprite's 10..25 by
    // 20..51 is named (10--26)(20--52). Naming tile 2 here puts the region into the folder it
    // shares with tile 0.
    level.AddObjectTexture(2, 0, 64, 63, 127);
    level.AddSpriteTexture(1, 10, 20, 25, 51);
    return level;
}

// The bitmap the capture should write for region (null: the whole tile) of a loaded level.
std::string ExpectedBitmap(const CPHDFile& level, int tile, const CBox* region,
                           const CTempDir& dir) {
    CBmpWriter writer(TEX_FORMAT_P8, 256, 256);
    writer.SetPalette(level.Palette());
    writer.SetPixels(level.Tile(tile));
    // The name is fixed and each call overwrites the last result. The file sits directly in dir,
    // so a test that lists dir itself would see it; list a subfolder or list before calling.
    const std::string path = dir / "expected.bmp";
    EXPECT_TRUE(writer.Write(path, region));
    return ReadBytes(path);
}

// The files a capture of SmallLevel() as LEVEL1 leaves below the capture folder, with others.
Files SmallLevelCapture(const CLevelBuilder& builder, Files others) {
    // Tile 2 needs no key of its own, as it equals the key of tile 0.
    const std::string k7 = Key(builder, 0);
    const std::string k9 = Key(builder, 1);
    const std::string k11 = Key(builder, 3);
    Files files = {"Capture/LEVEL1keys.txt",          "Capture/" + k7 + "/(0--64)(64--128).bmp",
                   "Capture/" + k7 + "/Complete.bmp", "Capture/" + k9 + "/(10--26)(20--52).bmp",
                   "Capture/" + k9 + "/Complete.bmp", "Capture/" + k11 + "/Complete.bmp"};
    files.insert(files.end(), others.begin(), others.end());
    // The order of digest names is not known beforehand, so the list is sorted to match the order
    // in which ListFilesRecursive returns its paths.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(CaptureOperationTest, CaptureWritesPagesRegionsAndKeys) {
    CTempDir dir;
    const CLevelBuilder builder = SmallLevel();
    builder.WriteTo(dir / "levels/LEVEL1.PHD", false);
    std::filesystem::create_directory(dir / "out");
    CProgressUi ui;
    EXPECT_EQ(RunCapture(dir / "levels/LEVEL1.PHD", dir / "out", ui), OperationStatus::Succeeded);
    EXPECT_EQ(ui.m_messages,
              Files{"Capture complete: 1 level, 3 pages, 2 region bitmaps written to " +
                    dir / "out/Capture"});
    EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Result});
    ASSERT_FALSE(ui.m_progress.empty());
    // One level counts as 1000 steps, so a finished run over a single level ends at 1000/1000.
    EXPECT_EQ(ui.m_progress.back(), "Capturing " + dir / "levels/LEVEL1.PHD" + " (1/1) 1000/1000");

    const std::string k7 = Key(builder, 0);
    const std::string k9 = Key(builder, 1);
    const std::string k11 = Key(builder, 3);
    EXPECT_EQ(ListFilesRecursive(dir / "out"), SmallLevelCapture(builder, {}));
    // The keys file has a line for each tile in tile order, duplicates included: the first key
    // appears again as LEVEL1_2, although its page was written only once.
    EXPECT_EQ(ReadBytes(dir / "out/Capture/LEVEL1keys.txt"),
              k7 + " LEVEL1_0\n" + k9 + " LEVEL1_1\n" + k7 + " LEVEL1_2\n" + k11 + " LEVEL1_3\n");

    CPHDFile level;
    ASSERT_TRUE(level.Load(dir / "levels/LEVEL1.PHD", ui));
    // CBox takes x0, x1, y0, y1 with exclusive ends, the same order and convention as the bitmap's
    // name.
    const CBox sprite(10, 26, 20, 52);
    // Compared as a whole; a mismatch would print kilobytes.
    EXPECT_TRUE(ReadBytes(dir / ("out/Capture/" + k9 + "/(10--26)(20--52).bmp")) ==
                ExpectedBitmap(level, 1, &sprite, dir));
    EXPECT_TRUE(ReadBytes(dir / ("out/Capture/" + k11 + "/Complete.bmp")) ==
                ExpectedBitmap(level, 3, nullptr, dir));
}

// A capture killed part way leaves the page folders it had not named yet under hidden names; the
// next capture into the root removes those of ended processes, not those of running ones.
TEST(CaptureOperationTest, HiddenPageFoldersOfAKilledCaptureAreRemovedByTheNext) {
    CTempDir dir;
    const CLevelBuilder builder = SmallLevel();
    builder.WriteTo(dir / "levels/LEVEL1.PHD", false);
    const std::string killed = ".~ostrake.2000000000.abcdef";  // no process has such a number
    // This process is certainly alive while the test runs, so its number marks a folder that the
    // capture must leave alone.
    const std::string running = ".~ostrake." + std::to_string(CurrentProcessId()) + ".abcdef";
    // These writes also bring the folder out into being. The capture needs it, since a capture
    // folder that does not exist is refused.
    WriteBytes(dir / ("out/Capture/" + killed + "/Complete.bmp"), "cut sh");
    WriteBytes(dir / ("out/Capture/" + killed + "/(0--64)(64--128).bmp"), "cut sh");
    WriteBytes(dir / ("out/Capture/" + running + "/Complete.bmp"), "being written");
    CRecordingUi ui;
    EXPECT_EQ(RunCapture(dir / "levels/LEVEL1.PHD", dir / "out", ui), OperationStatus::Succeeded);
    EXPECT_EQ(ui.m_messages,
              Files{"Capture complete: 1 level, 3 pages, 2 region bitmaps written to " +
                    dir / "out/Capture"});
    // The listing below names files and not the folders holding them, so an emptied folder left
    // behind would show only in this check.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(dir / ("out/Capture/" + killed))));
    EXPECT_EQ(ListFilesRecursive(dir / "out"),
              SmallLevelCapture(builder, {"Capture/" + running + "/Complete.bmp"}));
}

// For "x.y/my.level.phd" the name is "my": the dot in the folder does not count, and everything
// from the first dot of the file name on is dropped.
TEST(CaptureOperationTest, LevelNameIsTheFileNameBeforeItsFirstDot) {
    static const struct {
        const char* name;
        const char* levelFile;  // below the temporary folder
        const char* keysFile;
        const char* firstLineEnd;
    } cases[] = {
        {"upper case", "LEVEL1.PHD", "LEVEL1keys.txt", " LEVEL1_0\n"},
        {"dots in folder and name", "x.y/my.level.phd", "mykeys.txt", " my_0\n"},
        {"no extension", "level2", "level2keys.txt", " level2_0\n"},
        {"tub", "levels/CUT1.TUB", "CUT1keys.txt", " CUT1_0\n"},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        CLevelBuilder builder;
        builder.AddTile(1);
        // The loader chooses the layout by the extension, so the bytes have to be built in the
        // layout the name promises, here the one used for .TUB.
        builder.WriteTo(dir / c.levelFile,
                        std::string(c.levelFile).find("TUB") != std::string::npos);
        CRecordingUi ui;
        EXPECT_EQ(RunCapture(dir / c.levelFile, dir.Path(), ui), OperationStatus::Succeeded)
            << c.name;
        EXPECT_EQ(ReadBytes(dir / (std::string("Capture/") + c.keysFile)),
                  Key(builder, 0) + c.firstLineEnd)
            << c.name;
    }
}

TEST(CaptureOperationTest, CaptureFolderEndingInASeparatorIsJoinedUnchanged) {
    CTempDir dir;
    const CLevelBuilder builder = SmallLevel();
    builder.WriteTo(dir / "LEVEL1.PHD", false);
    CRecordingUi ui;
    // The folder is passed with a trailing slash, and the files must still turn up directly under
    // dir/Capture.
    EXPECT_EQ(RunCapture(dir / "LEVEL1.PHD", dir.Path() + "/", ui), OperationStatus::Succeeded);
    EXPECT_TRUE(FileExists(dir / "Capture/LEVEL1keys.txt"));
    EXPECT_TRUE(FileExists(dir / ("Capture/" + Key(builder, 0) + "/(0--64)(64--128).bmp")));
}

TEST(CaptureOperationTest, CapturesAccumulate) {
    CTempDir dir;
    const CLevelBuilder first = SmallLevel();
    first.WriteTo(dir / "LEVEL1.PHD", false);
    CRecordingUi ui;
    ASSERT_EQ(RunCapture(dir / "LEVEL1.PHD", dir.Path(), ui), OperationStatus::Succeeded);

    // Marked files show what a second capture of the same level rewrites.
    const std::string page = dir / ("Capture/" + Key(first, 0));
    // The texts are no bitmaps, so whichever file still holds its text after the second run was
    // not written again.
    WriteBytes(page + "/(0--64)(64--128).bmp", "kept");
    WriteBytes(page + "/Complete.bmp", "stale");
    ASSERT_EQ(RunCapture(dir / "LEVEL1.PHD", dir.Path(), ui), OperationStatus::Succeeded);
    // A region bitmap that already exists under the right name is kept as it is, while
    // Complete.bmp is written anew.
    EXPECT_EQ(ReadBytes(page + "/(0--64)(64--128).bmp"), "kept");
    // A whole page takes 14 + 40 header bytes, 256 palette entries of 4 bytes and 256 x 256
    // pixels: 54 + 1024 + 65536 = 66614.
    EXPECT_EQ(ReadBytes(page + "/Complete.bmp").size(), 66614u);

    // Another level sharing the page adds its own rectangles and merges overlapping ones.
    CLevelBuilder second;
    // The pixels are copied from the first level, which gives the second one the same key and so
    // the same page folder.
    second.m_tiles.push_back(first.m_tiles[0]);
    second.AddObjectTexture(0, 128, 0, 191, 15);
    // Covers 32..63 by 120..135 and so overlaps the first level's 0..63 by 64..127 in rows 120 to
    // 127. The union is named (0--64)(64--136), and the file with the old name must be gone.
    second.AddObjectTexture(0, 32, 120, 63, 135);
    second.WriteTo(dir / "LEVEL2.PHD", false);
    ASSERT_EQ(RunCapture(dir / "LEVEL2.PHD", dir.Path(), ui), OperationStatus::Succeeded);
    // The parentheses around the list are needed because the macro would otherwise split its
    // arguments at the commas between the braces.
    EXPECT_EQ(ListFilesRecursive(page),
              (Files{"(0--64)(64--136).bmp", "(128--192)(0--16).bmp", "Complete.bmp"}));
    EXPECT_TRUE(FileExists(dir / "Capture/LEVEL1keys.txt"));
    EXPECT_EQ(ReadBytes(dir / "Capture/LEVEL2keys.txt"), Key(first, 0) + " LEVEL2_0\n");
}

TEST(CaptureOperationTest, LevelNamesThatDifferOnlyInCaseShareAKeysFileWhereNamesHaveNoCase) {
    CTempDir dir;
    CLevelBuilder lower;
    lower.AddTile(7);
    lower.WriteTo(dir / "a/Level1.PHD", false);
    CLevelBuilder upper;
    upper.AddTile(9);
    upper.WriteTo(dir / "b/LEVEL1.PHD", false);
    CRecordingUi ui;
    ASSERT_EQ(RunCapture(dir / "a/Level1.PHD", dir.Path(), ui), OperationStatus::Succeeded);
    ASSERT_EQ(RunCapture(dir / "b/LEVEL1.PHD", dir.Path(), ui), OperationStatus::Succeeded);
    Files keysFiles;
    for (const std::string& file : ListFilesRecursive(dir / "Capture")) {
        // Paths with a slash are bitmaps inside page folders; what remains are the files directly
        // in the capture root.
        if (file.find('/') == std::string::npos) {
            keysFiles.push_back(file);
        }
    }
#ifdef _WIN32
    // One name to Windows: one keys file, holding the keys of the level captured last.
    ASSERT_EQ(keysFiles.size(), 1u);
    // The file is opened by the name found in the listing, so the test does not depend on which
    // spelling the file system kept.
    EXPECT_EQ(ReadBytes(dir / "Capture/" + keysFiles[0]), Key(upper, 0) + " LEVEL1_0\n");
#else
    // Capitals sort before small letters, so LEVEL1 comes ahead of Level1.
    EXPECT_EQ(keysFiles, (Files{"LEVEL1keys.txt", "Level1keys.txt"}));
    EXPECT_EQ(ReadBytes(dir / "Capture/LEVEL1keys.txt"), Key(upper, 0) + " LEVEL1_0\n");
#endif
}

TEST(CaptureOperationTest, TexturesWithoutRectangleOrTileLeaveNoTrace) {
    CTempDir dir;
    CLevelBuilder builder;
    builder.AddTile(3);
    builder.AddObjectTexture(0, 10, 10, 10, 20);  // one pixel wide
    builder.AddObjectTexture(0, 10, 10, 20, 10);  // one pixel high
    builder.AddObjectTexture(1, 0, 0, 15, 15);    // a tile the level lacks
    builder.AddObjectTexture(1024, 0, 0, 15, 15);
    // The builder returns the record it added, and clearing its corners makes the loader report x
    // 255..0 and y 255..0. The capture writes that as the region (0--256)(0--256), unlike the
    // one-pixel textures above, which yield no bitmap.
    builder.AddObjectTexture(0, 0, 0, 0, 0).corners = {};  // bounds never widened: whole page
    builder.WriteTo(dir / "L.PHD", false);
    CRecordingUi ui;
    EXPECT_EQ(RunCapture(dir / "L.PHD", dir.Path(), ui), OperationStatus::Succeeded);
    const std::string key = Key(builder, 0);
    EXPECT_EQ(ListFilesRecursive(dir / "Capture"),
              (Files{key + "/(0--256)(0--256).bmp", key + "/Complete.bmp", "Lkeys.txt"}));
}

// Having nothing to capture counts as success: the keys file is created with no lines in it and
// the result reports zero pages.
TEST(CaptureOperationTest, LevelWithoutTilesWritesAnEmptyKeysFile) {
    CTempDir dir;
    CLevelBuilder().WriteTo(dir / "EMPTY.PHD", false);
    CRecordingUi ui;
    EXPECT_EQ(RunCapture(dir / "EMPTY.PHD", dir.Path(), ui), OperationStatus::Succeeded);
    EXPECT_EQ(ListFilesRecursive(dir / "Capture"), Files{"EMPTYkeys.txt"});
    EXPECT_EQ(ReadBytes(dir / "Capture/EMPTYkeys.txt"), "");
    EXPECT_EQ(ui.m_messages,
              Files{"Capture complete: 1 level, 0 pages, 0 region bitmaps written to " +
                    dir / "Capture"});
}

TEST(CaptureOperationTest, InvalidMappingFileEndsTheCaptureBeforeAnyPage) {
    CTempDir dir;
    SmallLevel().WriteTo(dir / "LEVEL1.PHD", false);
    test::CPackBuilder capture(dir / "Capture");
    // A ROOT line with nothing after its colon makes the mapping invalid. AddMapping returns the
    // path that the failure message has to contain.
    const std::string mapping = capture.AddMapping("map.txt", {"ROOT:"});
    capture.AddFile("LEVEL1keys.txt", "earlier keys\n");
    CRecordingUi ui;
    EXPECT_EQ(RunCapture(dir / "LEVEL1.PHD", dir.Path(), ui), OperationStatus::Failed);
    ASSERT_EQ(ui.m_messages.size(), 1u);
    EXPECT_NE(ui.m_messages[0].find(mapping), std::string::npos) << ui.m_messages[0];
    EXPECT_EQ(ui.m_kinds[0], MessageKind::Failure);
    // No page folder appeared and the earlier keys file kept its text, so the existing mapping is
    // checked before the capture writes anything.
    EXPECT_EQ(ListFilesRecursive(capture.Path()), (Files{"LEVEL1keys.txt", "map.txt"}));
    EXPECT_EQ(ReadBytes(capture / "LEVEL1keys.txt"), "earlier keys\n");
}

// Inputs are checked before the first write. The last case shows it: LEVEL1.PHD could be captured,
// yet the missing second level stops the run with no output at all.
TEST(CaptureOperationTest, MissingInputFailsNamingItAndWritesNothing) {
    static const struct {
        const char* name;
        std::vector<std::string> levels;  // below the temporary folder
        const char* folder;
        std::string message;  // the temporary folder's path follows each "@"
    } cases[] = {
        {"missing capture folder",
         {"LEVEL1.PHD"},
         "missing",
         "Capture folder not found: @/missing"},
        {"missing level",
         {"NONE.PHD"},
         "",
         "Cannot open file @/NONE.PHD: " + test::NoSuchFileReason()},
        {"no level", {}, "", "No level file to capture"},
        {"missing second level",
         {"LEVEL1.PHD", "NONE.PHD"},
         "",
         "Cannot open file @/NONE.PHD: " + test::NoSuchFileReason()},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        CLevelBuilder builder;
        builder.AddTile(5);
        builder.AddObjectTexture(0, 0, 0, 7, 7);
        builder.WriteTo(dir / "LEVEL1.PHD", false);
        std::vector<std::string> levels;
        for (const std::string& level : c.levels) {
            levels.push_back(dir / level);
        }
        std::string message;
        // The temporary path exists only once dir is constructed, so the table marks its place:
        // "@/missing" becomes that path followed by "/missing".
        for (const char p : c.message) {
            message += p == '@' ? dir.Path() : std::string(1, p);
        }
        CRecordingUi ui;
        // An empty folder entry stands for the temporary folder itself, which exists, so that the
        // level is the only thing wrong in those cases.
        const std::string folder = *c.folder != 0 ? dir / c.folder : dir.Path();
        EXPECT_EQ(RunCapture(levels, folder, ui), OperationStatus::Failed) << c.name;
        EXPECT_EQ(ui.m_messages, Files{message}) << c.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << c.name;
        EXPECT_EQ(ListFilesRecursive(dir.Path()), Files{"LEVEL1.PHD"}) << c.name;
        EXPECT_FALSE(FileExists(dir / "Capture")) << c.name;
    }
}

TEST(CaptureOperationTest, LevelThatCannotBeReadIsRefusedNamingItAndWhy) {
    static const struct {
        const char* name;
        // Puts the unreadable object at the path level; folder is the temporary folder, for cases
        // that need a link target as well. The lambdas capture nothing and so convert to plain
        // function pointers.
        void (*make)(const std::string& level, const std::string& folder);
        const char* message;  // the level's path follows
        const char* reason;   // follows ": " after the path; none when empty
    } cases[] = {
#ifndef _WIN32
        {"FIFO", [](const std::string& level, const std::string&) { mkfifo(level.c_str(), 0600); },
         "Level file is not a regular file: ", ""},
        {"link to a FIFO",
         [](const std::string& level, const std::string& folder) {
             // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a
             // capture that opened the level this way before looking at its kind would hang the
             // test.
             mkfifo((folder + "/fifo").c_str(), 0600);
             std::filesystem::create_symlink(folder + "/fifo", level);
         },
         "Level file is not a regular file: ", ""},
        {"link to a device",
         [](const std::string& level, const std::string&) {
             std::filesystem::create_symlink("/dev/null", level);
         },
         "Level file is not a regular file: ", ""},
#endif
        {"folder",
         [](const std::string& level, const std::string&) {
             std::filesystem::create_directory(level);
         },
         "Cannot open file ", "Is a directory"},
#ifndef _WIN32  // (no links under Wine)
        {"link to nothing",
         [](const std::string& level, const std::string& folder) {
             std::filesystem::create_symlink(folder + "/gone", level);
         },
         "Cannot open file ", "No such file or directory"},
#endif
    };
    for (const auto& c : cases) {
        CTempDir dir;
        const std::string level = dir / "LEVEL.PHD";
        c.make(level, dir.Path());
        // The output folder has to exist, or the run would fail for lack of it before reaching the
        // level.
        std::filesystem::create_directory(dir / "out");
        CRecordingUi ui;
        EXPECT_EQ(RunCapture(level, dir / "out", ui), OperationStatus::Failed) << c.name;
        // Refusals by kind of file end with the path. Only failures to open carry a system reason,
        // which is joined with a colon.
        const std::string reason = *c.reason == '\0' ? "" : std::string(": ") + c.reason;
        EXPECT_EQ(ui.m_messages, Files{c.message + level + reason}) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(dir / "out")) << c.name;
    }
}

TEST(CaptureOperationTest, KeysFileThatCannotBeOpenedIsReported) {
    CTempDir dir;
    const CLevelBuilder builder = SmallLevel();
    builder.WriteTo(dir / "LEVEL1.PHD", false);
    // A folder in the place of the keys file makes opening it fail whatever rights the tests run
    // with.
    std::filesystem::create_directories(dir / "Capture/LEVEL1keys.txt");
    CRecordingUi ui;
    EXPECT_EQ(RunCapture(dir / "LEVEL1.PHD", dir.Path(), ui), OperationStatus::Failed);
    EXPECT_EQ(ui.m_messages, Files{"Capture incomplete: 1 file could not be written (first: " +
                                   dir / "Capture/LEVEL1keys.txt" + ": Is a directory)"});
    // One failed write does not undo the rest: the bitmaps are on disk even though the run as a
    // whole is reported as failed.
    EXPECT_TRUE(FileExists(dir / ("Capture/" + Key(builder, 0) + "/(0--64)(64--128).bmp")));
}

TEST(CaptureOperationTest, LevelThatIsNoLevelIsNamedInTheFailure) {
    CTempDir dir;
    WriteBytes(dir / "NOTES.PHD", "not a level\n");
    CRecordingUi ui;
    EXPECT_EQ(RunCapture(dir / "NOTES.PHD", dir.Path(), ui), OperationStatus::Failed);
    EXPECT_EQ(ui.m_messages, Files{"Not a Tomb Raider 1 level: " + dir / "NOTES.PHD"});
    EXPECT_EQ(ListFilesRecursive(dir.Path()), Files{"NOTES.PHD"});
}

// Two levels sharing page 7; the second one's texture there lies beside the first one's.
struct CTwoLevelFiles {
    CTwoLevelFiles() {
        CLevelBuilder first;
        first.AddTile(7);
        first.AddTile(9);
        first.AddObjectTexture(0, 0, 0, 15, 15);
        first.AddObjectTexture(1, 0, 0, 31, 31);
        first.WriteTo(dir / "A.PHD", false);
        CLevelBuilder second;
        second.AddTile(7);
        second.AddObjectTexture(0, 32, 0, 47, 15);
        // This rectangle joins the others on the page. Its 8..39 by 8..39 overlaps the one above
        // to give 8..47 by 0..39, which in turn overlaps the first level's 0..15 square, so a
        // single bitmap (0--48)(0--40) remains.
        second.AddObjectTexture(0, 8, 8, 39, 39);
        second.WriteTo(dir / "B.PHD", false);
        key7 = Key(first, 0);
        key9 = Key(first, 1);
    }
    CTempDir dir;
    std::string key7;
    std::string key9;
};

TEST(CaptureOperationTest, SeveralLevelsAccumulateWithOneResultForTheRun) {
    CTwoLevelFiles levels;
    const CTempDir& dir = levels.dir;
    CProgressUi ui;
    EXPECT_EQ(RunCapture(Files{dir / "A.PHD", dir / "B.PHD"}, dir.Path(), ui),
              OperationStatus::Succeeded);
    // Page 7 is counted once although both levels use it. The three region bitmaps are two written
    // for A and the merged one written for B.
    EXPECT_EQ(ui.m_messages, Files{"Capture complete: 2 levels, 2 pages, 3 region bitmaps written "
                                   "to " +
                                   dir / "Capture"});
    EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Result});
    // The bar covers the whole run: it never goes back, and each level has its share.
    EXPECT_EQ(ui.m_progress.back(), "Capturing " + dir / "B.PHD" + " (2/2) 2000/2000");
    std::size_t last = 0;
    for (const std::string& report : ui.m_progress) {
        // A report ends like "(1/2) 500/2000". The number after the last space is the progress,
        // and stoul stops at the slash.
        const std::size_t done = std::stoul(report.substr(report.rfind(' ') + 1));
        EXPECT_GE(done, last) << report;
        // The path in the report contains slashes too, so the search for the total starts at the
        // last space.
        EXPECT_EQ(report.substr(report.find('/', report.rfind(' '))), "/2000") << report;
        last = done;
    }
    Files expected = {"Capture/Akeys.txt",
                      "Capture/Bkeys.txt",
                      "Capture/" + levels.key7 + "/(0--48)(0--40).bmp",
                      "Capture/" + levels.key7 + "/Complete.bmp",
                      "Capture/" + levels.key9 + "/(0--32)(0--32).bmp",
                      "Capture/" + levels.key9 + "/Complete.bmp",
                      "A.PHD",
                      "B.PHD"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListFilesRecursive(dir.Path()), expected);
}

TEST(CaptureOperationTest, LevelFailingPartWayThroughARunIsNamed) {
    CTwoLevelFiles levels;
    const CTempDir& dir = levels.dir;
    WriteBytes(dir / "NOTES.PHD", "not a level\n");
    CRecordingUi ui;
    EXPECT_EQ(RunCapture(Files{dir / "A.PHD", dir / "NOTES.PHD", dir / "B.PHD"}, dir.Path(), ui),
              OperationStatus::Failed);
    // One message: the level's failure, then what it means for the run.
    EXPECT_EQ(ui.m_messages,
              (Files{"Not a Tomb Raider 1 level: " + dir / "NOTES.PHD" + "\nCapture failed for " +
                     dir / "NOTES.PHD" +
                     " (2/3); the levels before it were captured, the levels after it were "
                     "not"}));
    // Levels are captured in the order given: A was finished before the failure, and B was never
    // started.
    EXPECT_TRUE(FileExists(dir / "Capture/Akeys.txt"));
    EXPECT_FALSE(FileExists(dir / "Capture/Bkeys.txt"));
}

// Every file below folder with its bytes.
std::map<std::string, std::string> ReadTree(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& path : ListFilesRecursive(folder)) {
        // Keys are paths relative to folder, which lets trees from different temporary folders
        // compare equal.
        files[path] = ReadBytes(folder + "/" + path);
    }
    return files;
}

// Cancels when asked for the n-th time whether to stop.
class CCancellingUi : public CRecordingUi {
public:
    explicit CCancellingUi(int askedBeforeCancel) : m_left(askedBeforeCancel) {}
    bool IsCancelled() override {
        ++m_asked;
        // With 2 the first two questions are answered no and the third yes. The counter then stays
        // below zero, so each later question is answered yes as well.
        return m_left-- <= 0;
    }
    int m_left;
    int m_asked = 0;
};

// A cancel at any point leaves a folder that a second run completes to the tree of a run that
// was never cancelled.
TEST(CaptureOperationTest, CancelledCaptureIsCompletedByARerun) {
    std::map<std::string, std::string> uninterrupted;
    int questions = 0;
    {
        CTwoLevelFiles levels;
        // The limit is far above the number of questions asked, so this run finishes. It serves to
        // count the questions and to record the tree that the reruns must reproduce.
        CCancellingUi ui(1000000);
        ASSERT_EQ(
            RunCapture(Files{levels.dir / "A.PHD", levels.dir / "B.PHD"}, levels.dir.Path(), ui),
            OperationStatus::Succeeded);
        uninterrupted = ReadTree(levels.dir.Path());
        questions = ui.m_asked;
    }
    ASSERT_GT(questions, 3);
    int capturedBefore = 0;
    // Each n from 0 to questions - 1 places the cancel at a different question, so every point
    // where the run can stop is tried, in fresh folders.
    for (int n = 0; n < questions; ++n) {
        CTwoLevelFiles levels;
        const Files run = {levels.dir / "A.PHD", levels.dir / "B.PHD"};
        CCancellingUi ui(n);
        EXPECT_EQ(RunCapture(run, levels.dir.Path(), ui), OperationStatus::Cancelled) << n;
        // It tells how far the run got: no level, then the first, as the cancel comes later.
        ASSERT_EQ(ui.m_messages.size(), 1U) << n;
        const std::string& message = ui.m_messages[0];
        const std::string prefix = "Cancelled: ";
        const std::string suffix = " of 2 levels captured";
        ASSERT_EQ(message.rfind(prefix, 0), 0U) << message;
        // Strictly greater leaves at least one character between prefix and suffix for stoi to
        // read.
        ASSERT_GT(message.size(), prefix.size() + suffix.size()) << message;
        EXPECT_EQ(message.substr(message.size() - suffix.size()), suffix) << message;
        const int captured = std::stoi(message.substr(prefix.size()));
        EXPECT_GE(captured, capturedBefore) << n;
        EXPECT_LE(captured, 1) << n;
        capturedBefore = captured;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << n;
        // Unlike a killed capture, a cancelled one removes its hidden working folders itself.
        for (const std::string& file : ListFilesRecursive(levels.dir.Path())) {
            EXPECT_EQ(file.find(".~"), std::string::npos) << n << ": " << file;
        }
        CRecordingUi rerun;
        EXPECT_EQ(RunCapture(run, levels.dir.Path(), rerun), OperationStatus::Succeeded) << n;
        EXPECT_TRUE(ReadTree(levels.dir.Path()) == uninterrupted) << n;
    }
}

TEST(CaptureOperationTest, CaptureRootAsCaptureFolderIsRefusedUnlessMeant) {
    CTwoLevelFiles levels;
    const CTempDir& dir = levels.dir;
    CRecordingUi first;
    ASSERT_EQ(RunCapture(dir / "A.PHD", dir.Path(), first), OperationStatus::Succeeded);
    EXPECT_FALSE(IsCaptureRoot(dir.Path()));  // it holds the capture root
    EXPECT_TRUE(IsCaptureRoot(dir / "Capture"));
    EXPECT_FALSE(IsCaptureRoot(dir / "nowhere"));

    CRecordingUi ui;
    EXPECT_EQ(RunCapture(dir / "B.PHD", dir / "Capture", ui), OperationStatus::Failed);
    EXPECT_EQ(ui.m_messages,
              Files{dir / "Capture" + " already is a capture root; capture into its parent"});
    EXPECT_FALSE(FileExists(dir / "Capture/Capture"));

    CRecordingUi meant;
    // With Allow the same call goes through, and the new root is nested inside the old one as
    // Capture/Capture.
    EXPECT_EQ(RunCapture(Files{dir / "B.PHD"}, dir / "Capture", meant, IntoCaptureRoot::Allow),
              OperationStatus::Succeeded);
    EXPECT_TRUE(FileExists(dir / "Capture/Capture/Bkeys.txt"));
}

TEST(CaptureOperationTest, RegionNamesOutsideThePageAreNotRegions) {
    CTempDir dir;
    CLevelBuilder builder;
    builder.AddTile(5);
    builder.AddObjectTexture(0, 0, 0, 7, 7);
    builder.WriteTo(dir / "LEVEL1.PHD", false);
    const std::string page = dir / ("Capture/" + Key(builder, 0));
    static const char* const kNames[] = {"(0--20000)(1--20000).bmp", "(-8--8)(0--8).bmp",
                                         "(0--257)(0--8).png"};
    for (const char* name : kNames) {
        // Read as rectangles, these names would all overlap the texture's 0..7 square and be
        // merged with it. They reach past 256 or below 0, so they must not be taken for regions.
        WriteBytes(page + "/" + name, "");
    }
    CRecordingUi ui;
    EXPECT_EQ(RunCapture(dir / "LEVEL1.PHD", dir.Path(), ui), OperationStatus::Succeeded);
    // Left alone and not merged with: the texture's own bitmap is written beside them.
    EXPECT_EQ(ListFilesRecursive(page),
              (Files{"(-8--8)(0--8).bmp", "(0--20000)(1--20000).bmp", "(0--257)(0--8).png",
                     "(0--8)(0--8).bmp", "Complete.bmp"}));
    for (const char* name : kNames) {
        EXPECT_EQ(ReadBytes(page + "/" + name), "") << name;
    }
}

}  // namespace
}  // namespace ostrake
