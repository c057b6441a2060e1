/*
 * Runs CTexHandlerOutput as a level would, inside a temporary folder, and compares the files it
 * leaves there with what is expected. A tile is defined on a texture slot by palette, texture and
 * download, then drawn on; Flush writes the bitmaps of the rectangles. The page folder and its
 * Complete.bmp come earlier, already with the download. The tests cover new and existing page
 * folders, merging with the user's files, equivalences, mapping files and the counting of
 * failures.
 */
#include "capture/TexHandlerOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/PackBuilder.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CPackBuilder;
using test::CTempDir;
using test::FileExists;
using test::ListFilesRecursive;
using test::ReadBytes;
using Files = std::vector<std::string>;

// One tile of a test level: its pixels, digest and key.
struct CTile {
    // The first pixel differs from the rest, so that its place in a written bitmap can be
    // recognised. The digest is taken after that change and the key from the digest, so two tiles
    // with the same fill have the same key.
    explicit CTile(std::uint8_t fill) : pixels(256 * 256, fill) {
        pixels[0] = static_cast<std::uint8_t>(fill + 1);
        digest = ComputeMd5(pixels.data(), pixels.size());
        key = CMappingFile::KeyFromDigest(digest);
    }
    std::vector<std::uint8_t> pixels;
    Md5Digest digest;
    std::string key;
};

const std::vector<std::uint32_t> kPalette(256, 0x00FF8040);

// Brings a slot to the point where it can be drawn on. The download comes last, once the palette
// and the texture it belongs to are set.
void Define(CTexHandlerOutput& handler, unsigned slot, const CTile& tile) {
    handler.SetPalette(kPalette.data());
    handler.CreateTexture(slot, TEX_FORMAT_P8, 256, 256, 0);
    handler.Download(slot, tile.digest, tile.pixels.data());
}

// Draws the rectangle box (exclusive ends) on slot and, unless told not to, writes what it
// decided, as the end of a level does.
void Draw(CTexHandlerOutput& handler, unsigned slot, const CBox& box, bool flush = true) {
    // Two vertices at opposite corners are enough to span the rectangle. The exclusive end is
    // drawn as its last pixel: x 0 to 8 becomes the coordinates 0 and 7. With oneOverW at 1, s and
    // t are stored unchanged.
    TexVertex v[2];
    v[0].oneOverW = v[1].oneOverW = 1.0f;
    v[0].sOverW = static_cast<float>(box.m_x0);
    v[0].tOverW = static_cast<float>(box.m_y0);
    v[1].sOverW = static_cast<float>(box.m_x1 - 1);
    v[1].tOverW = static_cast<float>(box.m_y1 - 1);
    handler.Select(slot);
    handler.DrawPrimitive(2, v);
    if (flush) {
        handler.Flush();
    }
}

// The names directly in folder.
Files Names(const std::string& folder) {
    // Subfolders are named but not entered. The names are sorted because a directory walk has no
    // fixed order.
    Files names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(folder))) {
        names.push_back(entry.path().filename().u8string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Works on its own copy. Page names come from digests, so a test can't simply write them down in
// order.
Files Sorted(Files names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TexHandlerOutputTest, WritesAPageFolderPerKeyWithCompleteBmp) {
    CTempDir dir;
    const CTile a(10);
    const CTile b(20);
    const CPackBuilder capture(dir / "Capture");
    CTexHandlerOutput handler(capture.Path());
    Define(handler, 0, a);
    Define(handler, 1, b);
    Draw(handler, 0, CBox(0, 8, 0, 8));
    Draw(handler, 1, CBox(0, 256, 0, 256));
    EXPECT_EQ(ListFilesRecursive(dir.Path()),
              (Files{"Capture/" + a.key + "/(0--8)(0--8).bmp", "Capture/" + a.key + "/Complete.bmp",
                     "Capture/" + b.key + "/(0--256)(0--256).bmp",
                     "Capture/" + b.key + "/Complete.bmp"}));
    const std::string complete = ReadBytes(dir / ("Capture/" + a.key + "/Complete.bmp"));
    // 54 bytes of headers, 256 palette entries of 4 bytes and 256 * 256 pixels: 54 + 1024 + 65536
    // = 66614.
    ASSERT_EQ(complete.size(), 66614u);
    // The colour 0x00FF8040 with its lowest byte first. The length is given because the string
    // ends in a zero byte, which would otherwise be dropped.
    EXPECT_EQ(complete.substr(54, 4), std::string("\x40\x80\xFF\x00", 4));  // the palette
    // The pixels start at 54 + 1024 = 1078, and a bitmap stores its bottom row first, so the
    // page's top row is the last one, 255 rows on. The value is the fill of 10 plus 1.
    EXPECT_EQ(static_cast<std::uint8_t>(complete[1078 + 255 * 256]), 11);   // page pixel (0, 0)
    EXPECT_EQ(handler.GetFailures().Count(), 0u);
}

// On one tile x 0 to 8 and 4 to 12 would merge into 0 to 12. Here they belong to two slots, each
// with its own set, so both files appear in the one folder the key gives them.
TEST(TexHandlerOutputTest, TwoTilesWithTheSameKeyKeepSeparateRectangles) {
    CTempDir dir;
    const CTile tile(10);
    const CPackBuilder capture(dir / "Capture");
    CTexHandlerOutput handler(capture.Path());
    Define(handler, 0, tile);
    Define(handler, 1, tile);
    Draw(handler, 0, CBox(0, 8, 0, 8));
    Draw(handler, 1, CBox(4, 12, 0, 8));
    const std::string page = "Capture/" + tile.key + "/";
    EXPECT_EQ(
        ListFilesRecursive(dir.Path()),
        (Files{page + "(0--8)(0--8).bmp", page + "(4--12)(0--8).bmp", page + "Complete.bmp"}));
}

// A page folder the level makes is hidden, one for all tiles of its key, until the level's
// bitmaps are written into it; then, or when the level ends without them, it takes its name. A
// page folder that was there is written in place.
TEST(TexHandlerOutputTest, NewPageFolderIsHiddenUntilTheLevelsFilesAreWritten) {
    CTempDir dir;
    const CTile fresh(10);
    const CTile earlier(20);
    const CTile unflushed(30);
    CPackBuilder capture(dir / "Capture");
    capture.AddFile(earlier.key + "/(0--8)(0--8).bmp", "earlier");
    {
        CTexHandlerOutput handler(capture.Path());
        Define(handler, 0, fresh);
        Define(handler, 1, fresh);
        Define(handler, 2, earlier);
        // Not flushed, so that the state in the middle of the level can be looked at.
        Draw(handler, 0, CBox(0, 8, 0, 8), false);
        Draw(handler, 1, CBox(4, 12, 16, 24), false);
        const Files hidden = Names(capture.Path());
        // Two slots share the fresh key, yet there is one hidden folder for them, next to the one
        // that existed before.
        ASSERT_EQ(hidden.size(), 2u);
        EXPECT_EQ(hidden[0].rfind(".~ostrake.", 0), 0u) << hidden[0];  // "." sorts first
        EXPECT_EQ(hidden[1], earlier.key);
        // The two rectangles are decided but not written yet; they wait for Flush.
        EXPECT_EQ(ListFilesRecursive(capture / hidden[0]), Files{"Complete.bmp"});
        EXPECT_EQ(ListFilesRecursive(capture / earlier.key),
                  (Files{"(0--8)(0--8).bmp", "Complete.bmp"}));

        handler.Flush();
        EXPECT_EQ(Names(capture.Path()), Sorted({fresh.key, earlier.key}));
        EXPECT_EQ(ListFilesRecursive(capture / fresh.key),
                  (Files{"(0--8)(0--8).bmp", "(4--12)(16--24).bmp", "Complete.bmp"}));
        EXPECT_EQ(handler.GetFailures().Count(), 0u);

        // A level that ends before its bitmaps keeps the page's Complete.bmp, as ever.
        CTexHandlerOutput cancelled(capture.Path());
        Define(cancelled, 0, unflushed);
        Draw(cancelled, 0, CBox(0, 8, 0, 8), false);
    }
    // Checked after the block, when both handlers are destroyed: the second was never flushed, so
    // its folder gets its name only at its end.
    EXPECT_EQ(Names(capture.Path()), Sorted({fresh.key, earlier.key, unflushed.key}));
    EXPECT_EQ(ListFilesRecursive(capture / unflushed.key), Files{"Complete.bmp"});
}

// Someone makes the page folder while the level is captured into its hidden twin: the level's
// files join what is there, replacing a file of the same name, as writing into it would.
TEST(TexHandlerOutputTest, PageFolderThatAppearsMeanwhileTakesTheLevelsFiles) {
    CTempDir dir;
    const CTile tile(10);
    CPackBuilder capture(dir / "Capture");
    CTexHandlerOutput handler(capture.Path());
    Define(handler, 0, tile);
    Draw(handler, 0, CBox(0, 8, 0, 8), false);
    // Added after the draw, when the level's hidden folder is already in use. The empty content
    // lets the last check tell whether the level's bitmap took its place.
    capture.AddFile(tile.key + "/(0--8)(0--8).bmp", "");
    capture.AddFile(tile.key + "/notes.txt", "mine");

    handler.Flush();
    EXPECT_EQ(handler.GetFailures().Count(), 0u) << handler.GetFailures().FirstReason();
    // Just the one folder is left, so the hidden one has gone once its files were moved over.
    EXPECT_EQ(Names(capture.Path()), Files{tile.key});
    EXPECT_EQ(ListFilesRecursive(capture / tile.key),
              (Files{"(0--8)(0--8).bmp", "Complete.bmp", "notes.txt"}));
    EXPECT_EQ(ReadBytes(capture / tile.key + "/notes.txt"), "mine");
    EXPECT_NE(ReadBytes(capture / tile.key + "/(0--8)(0--8).bmp"), "");
}

// The rectangle x 4 to 12 reaches beyond the user's 0 to 8, so both become 0 to 12 and the png
// goes. The rectangle 2 to 6 lies inside it, so nothing is written and the png stays.
TEST(TexHandlerOutputTest, UsersFileIsReplacedOnlyByAnOverlappingRectangle) {
    static const struct {
        const char* name;
        CBox primitive;
        Files files;  // in the page folder afterwards
    } cases[] = {
        {"overlapping", CBox(4, 12, 0, 8), {"(0--12)(0--8).bmp", "Complete.bmp"}},
        {"inside", CBox(2, 6, 0, 8), {"(0--8)(0--8).png", "Complete.bmp"}},
    };
    const CTile tile(10);
    for (const auto& c : cases) {
        // A fresh folder for each case, since the draw changes what is on the disk.
        CTempDir dir;
        CPackBuilder capture(dir / "Capture");
        capture.AddFile(tile.key + "/(0--8)(0--8).png", "user's png");
        CTexHandlerOutput handler(capture.Path());
        Define(handler, 0, tile);
        Draw(handler, 0, c.primitive);
        EXPECT_EQ(ListFilesRecursive(capture / tile.key), c.files) << c.name;
    }
}

TEST(TexHandlerOutputTest, EquivalenceBorrowingWritesNothing) {
    CTempDir dir;
    const CTile a(10);
    const CTile b(20);
    CPackBuilder capture(dir / "Capture");
    // Declares the rectangle 0 to 16 of page a equal to that of page b, whose bitmap is then the
    // one file for both.
    capture.AddEquiv("equiv.txt", {{a.key + "\\(0--16)(0--16)", b.key + "\\(0--16)(0--16)"}});
    capture.AddFile(b.key + "/(0--16)(0--16).bmp", "b's bitmap");
    CTexHandlerOutput handler(capture.Path());
    Define(handler, 0, a);
    Draw(handler, 0, CBox(0, 16, 0, 16));
    Draw(handler, 0, CBox(4, 8, 4, 8));
    // Both draws lie within the borrowed rectangle, so page a gets no bitmap of its own.
    EXPECT_EQ(ListFilesRecursive(capture / a.key), Files{"Complete.bmp"});

    // A rectangle reaching beyond the borrowed one replaces it in page A's set only.
    Draw(handler, 0, CBox(8, 24, 0, 16));
    // x 8 to 24 joined with the borrowed 0 to 16 gives 0 to 24, written in page a's folder; the
    // bitmap in b's folder must stay as it was.
    EXPECT_EQ(ListFilesRecursive(capture / a.key), (Files{"(0--24)(0--16).bmp", "Complete.bmp"}));
    EXPECT_EQ(ReadBytes(capture / (b.key + "/(0--16)(0--16).bmp")), "b's bitmap");
    EXPECT_EQ(handler.GetFailures().Count(), 0u);
}

TEST(TexHandlerOutputTest, MappingEntryMovesThePage) {
    CTempDir dir;
    const CTile tile(10);
    CPackBuilder capture(dir / "Capture");
    // The key is mapped to page1 under the folder moved, so the page lives in moved/page1 instead
    // of a folder named by its key.
    capture.AddMapping("map.txt", {"ROOT: moved\\", tile.key + " page1"});
    capture.AddFolder("moved");
    capture.AddFile("moved/page1/(0--16)(0--16).bmp", "old");
    CTexHandlerOutput handler(capture.Path());
    Define(handler, 0, tile);
    Draw(handler, 0, CBox(4, 8, 4, 8));    // inside the mapped folder's rectangle
    Draw(handler, 0, CBox(32, 40, 0, 8));  // new
    EXPECT_FALSE(FileExists(capture / tile.key));
    EXPECT_EQ(ListFilesRecursive(capture / "moved/page1"),
              (Files{"(0--16)(0--16).bmp", "(32--40)(0--8).bmp", "Complete.bmp"}));
    // Its content is unchanged: a rectangle inside it neither replaces nor rewrites it.
    EXPECT_EQ(ReadBytes(capture / "moved/page1/(0--16)(0--16).bmp"), "old");
}

// A page the mapping file puts inside another page's folder that the level makes is made inside
// that folder while it is hidden, and named with it.
TEST(TexHandlerOutputTest, PageMappedIntoANewPageFolderIsNamedWithIt) {
    CTempDir dir;
    const CTile outer(10);
    const CTile inner(20);
    CPackBuilder capture(dir / "Capture");
    capture.AddMapping("map.txt",
                       {"ROOT: moved\\", outer.key + " outer", inner.key + " outer\\inner"});
    capture.AddFolder("moved");
    CTexHandlerOutput handler(capture.Path());
    // The outer page comes first, so its folder already exists under the hidden name when the
    // inner page needs a place within it.
    Define(handler, 0, outer);
    Define(handler, 1, inner);
    Draw(handler, 1, CBox(0, 8, 0, 8), false);
    // A single entry: the inner page did not make a visible folder called outer beside the hidden
    // one.
    ASSERT_EQ(Names(capture / "moved").size(), 1u);
    EXPECT_EQ(Names(capture / "moved")[0].rfind(".~ostrake.", 0), 0u);
    handler.Flush();
    // Nothing was drawn on the outer page, so it has its Complete.bmp alone.
    EXPECT_EQ(
        ListFilesRecursive(capture / "moved"),
        (Files{"outer/Complete.bmp", "outer/inner/(0--8)(0--8).bmp", "outer/inner/Complete.bmp"}));
    EXPECT_EQ(handler.GetFailures().Count(), 0u);
}

TEST(TexHandlerOutputTest, InvalidMappingFileStopsBeforeAnyPage) {
    CTempDir dir;
    const CTile tile(10);
    CPackBuilder capture(dir / "Capture");
    // A root line with nothing but blanks after the colon is what makes the file invalid.
    capture.AddMapping("map.txt", {"ROOT:   "});
    CTexHandlerOutput handler(capture.Path());
    // The steps of Define are written out, so that the exception is expected from the download and
    // from no earlier call.
    handler.SetPalette(kPalette.data());
    handler.CreateTexture(0, TEX_FORMAT_P8, 256, 256, 0);
    EXPECT_THROW(handler.Download(0, tile.digest, tile.pixels.data()), CInvalidMappingError);
    // No page folder may be left behind, not even a hidden one.
    EXPECT_EQ(ListFilesRecursive(capture.Path()), Files{"map.txt"});
}

TEST(TexHandlerOutputTest, MissingCaptureRootFailsFromThePageFolderOn) {
    CTempDir dir;
    const CTile tile(10);
    // Neither the capture folder nor its parent exists, and the handler is not to create them.
    CTexHandlerOutput handler(dir / "missing/Capture");
    Define(handler, 0, tile);
    Draw(handler, 0, CBox(0, 8, 0, 8));
    EXPECT_EQ(handler.GetFailures().Count(), 3u);  // page folder, Complete.bmp, region
    // The first failure names the page folder by its final name, not by a hidden one.
    EXPECT_EQ(handler.GetFailures().First(), dir / ("missing/Capture/" + tile.key));
    EXPECT_TRUE(ListFilesRecursive(dir.Path()).empty());
}

// An existing folder must not be counted as a failure just because it is there already.
TEST(TexHandlerOutputTest, ExistingCaptureRootIsNoFailure) {
    CTempDir dir;
    CPackBuilder capture(dir / "Capture");
    CTexHandlerOutput handler(capture.Path());
    EXPECT_EQ(handler.GetFailures().Count(), 0u);
    EXPECT_EQ(handler.GetFolder(), capture.Path());
}

}  // namespace
}  // namespace ostrake
