/*
 * Runs page partitions against temporary folders and checks both the rectangles they keep in
 * memory and the bitmaps left on disk. StartPage gives a partition its folder, the regions already
 * there and the page's palette and pixels; AddPrimitive then turns vertices into a box and merges
 * it with regions it overlaps. Complete.bmp is there after StartPage alone, while region files are
 * checked after CRegionFiles::Write. Errors do not come back from these calls but collect in a
 * CFileFailures, which is why that object is built first, then the region files, then the
 * partition.
 */
#include "capture/TexPartitionOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/ForwardingFileSystem.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CTempDir;
using test::FileExists;
using test::ListFilesRecursive;
using test::ReadBytes;
using test::WriteBytes;

// A page with known content. The palette is a grey ramp, so index 2 is 0x020202 and index 255 is
// 0xFFFFFF.
struct CPagePixels {
    CPagePixels() : palette(256), pixels(256 * 256) {
        for (std::size_t i = 0; i < palette.size(); ++i) {
            palette[i] = static_cast<std::uint32_t>(i * 0x010101u);
        }
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // 251 does not divide the row length of 256, so each row starts 5 further on than the
            // one above: row 1 starts with 256 % 251 = 5. A region cut one row too high or low
            // therefore gets different bytes.
            pixels[i] = static_cast<std::uint8_t>(i % 251);
        }
    }
    std::vector<std::uint32_t> palette;
    std::vector<std::uint8_t> pixels;
};

// The bitmap an independent writer makes of region, for comparison.
std::string ReferenceBitmap(const CPagePixels& page, const CBox& region, const CTempDir& dir) {
    CBmpWriter writer(TEX_FORMAT_P8, 256, 256);
    writer.SetPalette(page.palette.data());
    writer.SetPixels(page.pixels.data());
    // This leaves an extra file in dir, so a test that lists the folder must do so before calling
    // here.
    const std::string path = dir / "reference.bmp";
    EXPECT_TRUE(writer.Write(path, &region));
    return ReadBytes(path);
}

// Two vertices whose rectangle is box (inclusive corners at x1 - 1, y1 - 1).
std::vector<TexVertex> Corners(const CBox& box) {
    std::vector<TexVertex> v(2);
    // With 1/w at 1, the s and t fields are the page coordinates themselves. CBox(4, 12, 0, 8)
    // becomes the vertices (4, 0) and (11, 7), which the partition turns back into (4--12)(0--8).
    v[0].oneOverW = v[1].oneOverW = 1.0f;
    v[0].sOverW = static_cast<float>(box.m_x0);
    v[0].tOverW = static_cast<float>(box.m_y0);
    v[1].sOverW = static_cast<float>(box.m_x1 - 1);
    v[1].tOverW = static_cast<float>(box.m_y1 - 1);
    return v;
}

// Keeps the order of Elements(), which is newest first, so expected lists must be written that way
// too.
std::vector<std::string> Texts(const CTexPartitionOutput& partition) {
    std::vector<std::string> texts;
    for (const CMergeElement& element : partition.Elements()) {
        texts.push_back(element.box.Text());
    }
    return texts;
}

std::string Bmp(const std::string& rect) {
    return rect + ".bmp";
}

// The partition passes over its elements once, newest first, and its box grows with each overlap.
// With (8--16)(0--8) newest, the primitive (2--6)(2--8) misses it, then grows to (0--10)(0--8) on
// (0--10)(0--4); it now overlaps the first element, but that one is not looked at again. In the
// other order the growth comes first, both are absorbed and the result is (0--16)(0--8).
TEST(TexPartitionOutputTest, MergeReplacesOverlappedRegions) {
    // Sets are listed newest first; files as rectangle texts.
    static const struct {
        const char* name;
        std::vector<CBox> set;
        CBox primitive;
        // In the last case the box grows to (0--10)(0--8), which lies inside the older
        // (0--16)(0--8). The new element takes that rectangle, so the set lists it twice while
        // both share one file.
        std::vector<std::string> expectedSet;
        // These must hold a fresh bitmap afterwards. A primitive that lies inside an element from
        // the start writes nothing, as the cases "inside" and "equal" show.
        std::vector<std::string> written;
        std::vector<std::string> deleted;
    } cases[] = {
        {"empty set", {}, CBox(0, 64, 0, 32), {"(0--64)(0--32)"}, {"(0--64)(0--32)"}, {}},
        {"inside", {CBox(0, 16, 0, 16)}, CBox(4, 8, 4, 8), {"(0--16)(0--16)"}, {}, {}},
        {"equal", {CBox(0, 16, 0, 16)}, CBox(0, 16, 0, 16), {"(0--16)(0--16)"}, {}, {}},
        {"touching",
         {CBox(0, 8, 0, 8)},
         CBox(8, 16, 0, 8),
         {"(8--16)(0--8)", "(0--8)(0--8)"},
         {"(8--16)(0--8)"},
         {}},
        {"overlapping one",
         {CBox(0, 8, 0, 8)},
         CBox(4, 12, 0, 8),
         {"(0--12)(0--8)"},
         {"(0--12)(0--8)"},
         {"(0--8)(0--8)"}},
        {"bridging two",
         {CBox(0, 8, 0, 8), CBox(12, 20, 0, 8)},
         CBox(6, 14, 0, 8),
         {"(0--20)(0--8)"},
         {"(0--20)(0--8)"},
         {"(0--8)(0--8)", "(12--20)(0--8)"}},
        {"passed before the box grew",
         {CBox(8, 16, 0, 8), CBox(0, 10, 0, 4)},
         CBox(2, 6, 2, 8),
         {"(0--10)(0--8)", "(8--16)(0--8)"},
         {"(0--10)(0--8)"},
         {"(0--10)(0--4)"}},
        {"same two in the other order",
         {CBox(0, 10, 0, 4), CBox(8, 16, 0, 8)},
         CBox(2, 6, 2, 8),
         {"(0--16)(0--8)"},
         {"(0--16)(0--8)"},
         {"(0--10)(0--4)", "(8--16)(0--8)"}},
        {"grown box inside an older element",
         {CBox(0, 6, 0, 8), CBox(0, 16, 0, 8)},
         CBox(4, 10, 0, 8),
         {"(0--16)(0--8)", "(0--16)(0--8)"},
         {"(0--16)(0--8)"},
         {"(0--6)(0--8)"}},
    };
    const CPagePixels page;
    for (const auto& c : cases) {
        CTempDir dir;
        const std::string folder = dir / "PAGE";
        std::vector<CTexEntry> entries;  // oldest first
        // The table lists sets newest first but StartPage takes entries oldest first, hence the
        // reverse walk.
        for (auto it = c.set.rbegin(); it != c.set.rend(); ++it) {
            entries.push_back({*it, folder + "/" + Bmp(it->Text())});
            // This content is no bitmap, so a file that was rewritten can be told from one left
            // alone.
            WriteBytes(entries.back().path, "old");
        }
        CFileFailures failures;
        CRegionFiles regionFiles(failures);
        CTexPartitionOutput partition(TEX_FORMAT_P8, 256, 256, regionFiles);
        partition.StartPage(folder, entries, page.palette.data(), page.pixels.data());
        const auto vertices = Corners(c.primitive);
        // The result is false even for a primitive that was merged, so it says nothing about
        // success.
        EXPECT_FALSE(partition.AddPrimitive(2, vertices.data())) << c.name;
        regionFiles.Write();

        EXPECT_EQ(Texts(partition), c.expectedSet) << c.name;
        EXPECT_EQ(failures.Count(), 0u) << c.name;
        // The expected folder is built from the initial files, less the deleted ones, plus the
        // written ones. Complete.bmp is there in every case because StartPage makes it.
        std::set<std::string> expectedFiles = {"PAGE/Complete.bmp"};
        for (const CBox& box : c.set) {
            expectedFiles.insert("PAGE/" + Bmp(box.Text()));
        }
        for (const std::string& name : c.deleted) {
            expectedFiles.erase("PAGE/" + Bmp(name));
        }
        for (const std::string& name : c.written) {
            expectedFiles.insert("PAGE/" + Bmp(name));
        }
        // Listed before the loop below, because ReferenceBitmap puts reference.bmp into the same
        // temporary folder.
        const std::vector<std::string> files = ListFilesRecursive(dir.Path());
        EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), expectedFiles) << c.name;
        for (const std::string& file : expectedFiles) {
            // Cuts off the five characters of "PAGE/"; the lookup below also cuts the four of
            // ".bmp" to get the rectangle text used in the table.
            const std::string name = file.substr(5);
            const bool written = std::find(c.written.begin(), c.written.end(),
                                           name.substr(0, name.size() - 4)) != c.written.end();
            CBox box;
            // The rectangle is read back from the file name, so this also checks that a file's
            // name matches the area it shows.
            if (written && ParseBoxName(name, box)) {
                EXPECT_TRUE(ReadBytes(dir / file) == ReferenceBitmap(page, box, dir))
                    << c.name << " " << name;
            } else if (name != "Complete.bmp") {
                // Any other region file must be untouched. Complete.bmp is left out here, as it
                // never held "old"; the next test checks its content.
                EXPECT_EQ(ReadBytes(dir / file), "old") << c.name << " " << name;
            }
        }
    }
}

TEST(TexPartitionOutputTest, StartPageWritesCompleteBmpAndKeepsExistingFiles) {
    const CPagePixels page;
    CTempDir dir;
    const std::string folder = dir / "PAGE";
    WriteBytes(folder + "/(0--8)(0--8).png", "user");
    CFileFailures failures;
    CRegionFiles files(failures);
    CTexPartitionOutput partition(TEX_FORMAT_P8, 256, 256, files);
    // The region is known under a .png file, which must neither be rewritten nor replaced by a
    // bitmap of the same rectangle.
    partition.StartPage(folder, {{CBox(0, 8, 0, 8), folder + "/(0--8)(0--8).png"}},
                        page.palette.data(), page.pixels.data());
    // No CRegionFiles::Write comes before this, so the whole page must already be on disk when
    // StartPage returns.
    EXPECT_TRUE(ReadBytes(folder + "/Complete.bmp") ==
                ReferenceBitmap(page, CBox(0, 256, 0, 256), dir));
    EXPECT_EQ(ReadBytes(folder + "/(0--8)(0--8).png"), "user");
    EXPECT_EQ(Texts(partition), std::vector<std::string>{"(0--8)(0--8)"});
    EXPECT_EQ(failures.Count(), 0u);
}

TEST(TexPartitionOutputTest, PrimitivesWithoutAreaOrPageAreDropped) {
    const CPagePixels page;
    CTempDir dir;
    CFileFailures failures;
    CRegionFiles files(failures);
    CTexPartitionOutput partition(TEX_FORMAT_P8, 256, 256, files);
    const auto whole = Corners(CBox(0, 256, 0, 256));
    // The box is a valid one covering the whole page; it is dropped only because no page has been
    // started.
    EXPECT_FALSE(partition.AddPrimitive(2, whole.data()));  // before StartPage
    EXPECT_TRUE(partition.Elements().empty());

    partition.StartPage(dir.Path(), {}, page.palette.data(), page.pixels.data());
    TexVertex line[2];
    line[0].oneOverW = line[1].oneOverW = 1.0f;
    // Both vertices have s = 5, so the primitive has no width and must not become a one-pixel
    // column, although corners count as inclusive.
    line[0].sOverW = line[1].sOverW = 5.0f;
    line[1].tOverW = 9.0f;
    EXPECT_FALSE(partition.AddPrimitive(2, line));
    // A count of zero gives no vertex to build a box from.
    EXPECT_FALSE(partition.AddPrimitive(0, line));
    files.Write();
    EXPECT_TRUE(partition.Elements().empty());
    EXPECT_EQ(ListFilesRecursive(dir.Path()), std::vector<std::string>{"Complete.bmp"});
    EXPECT_EQ(failures.Count(), 0u);
}

TEST(TexPartitionOutputTest, PrimitivesReachingPastThePageAreCutToIt) {
    const CPagePixels page;
    CTempDir dir;
    CFileFailures failures;
    CRegionFiles files(failures);
    CTexPartitionOutput partition(TEX_FORMAT_P8, 256, 256, files);
    partition.StartPage(dir.Path(), {}, page.palette.data(), page.pixels.data());
    // The boxes are cut to 0--256 on both axes. The first becomes (250--256)(240--256), the second
    // (0--8)(0--4), the third leaves nothing, and the fourth becomes (0--64)(0--256). As a float,
    // -2147483647 rounds to -2147483648, the lowest int, so the cutting has to cope with that
    // value too.
    static const struct {
        const char* name;
        CBox drawn;
    } cases[] = {
        {"past the right and bottom edges", CBox(250, 20000, 240, 300)},
        {"before the left and top edges", CBox(-20000, 8, -5, 4)},
        {"wholly off the page", CBox(-20000, -257, 0, 8)},
        {"beyond int on the left", CBox(-2147483647, 64, 0, 257)},
    };
    // All boxes go into one partition, so later ones merge with earlier ones.
    for (const auto& c : cases) {
        partition.AddPrimitive(2, Corners(c.drawn).data());
    }
    files.Write();
    // There is no (0--8)(0--4).bmp, because the fourth box overlaps that region and replaces it.
    EXPECT_EQ(ListFilesRecursive(dir.Path()),
              (std::vector<std::string>{"(0--64)(0--256).bmp", "(250--256)(240--256).bmp",
                                        "Complete.bmp"}));
    EXPECT_EQ(failures.Count(), 0u);
}

TEST(TexPartitionOutputTest, MergeLeavesBorrowedFilesAndLinkTargetsAlone) {
    const CPagePixels page;
    CTempDir dir;
    const std::string folder = dir / "A";
    // The four entries differ in where their file lies and what it is called. Only the last has a
    // file in the page's own folder that is named after its own rectangle.
    const std::vector<CTexEntry> entries = {
        {CBox(0, 8, 0, 8), dir / "B/(0--8)(0--8).bmp"},        // borrowed from page B
        {CBox(8, 16, 0, 8), folder + "/(32--40)(0--8).bmp"},   // borrowed within the page
        {CBox(16, 24, 0, 8), dir / "images/stone.png"},        // a link's target
        {CBox(24, 32, 0, 8), folder + "/(24--32)(0--8).bmp"},  // own file
    };
    for (const CTexEntry& entry : entries) {
        WriteBytes(entry.path, "old");
    }
    CFileFailures failures;
    CRegionFiles files(failures);
    CTexPartitionOutput partition(TEX_FORMAT_P8, 256, 256, files);
    partition.StartPage(folder, entries, page.palette.data(), page.pixels.data());
    // The primitive (4--28)(0--8) overlaps all four regions, so they merge into (0--32)(0--8).
    const auto vertices = Corners(CBox(4, 28, 0, 8));
    partition.AddPrimitive(2, vertices.data());
    files.Write();

    EXPECT_EQ(Texts(partition), std::vector<std::string>{"(0--32)(0--8)"});
    // All four elements left the set, but only (24--32)(0--8).bmp is gone from disk. Deleting the
    // others would take files that another page, another rectangle or a link still uses.
    EXPECT_EQ(
        ListFilesRecursive(dir.Path()),
        (std::vector<std::string>{"A/(0--32)(0--8).bmp", "A/(32--40)(0--8).bmp", "A/Complete.bmp",
                                  "B/(0--8)(0--8).bmp", "images/stone.png"}));
    EXPECT_EQ(failures.Count(), 0u);
}

TEST(TexPartitionOutputTest, FailedMergeWriteKeepsTheReplacedFiles) {
    const CPagePixels page;
    CTempDir dir;
    const std::string folder = dir / "PAGE";
    WriteBytes(folder + "/(0--8)(0--8).bmp", "old");
    // A replacement file that cannot be begun for the merged bitmap makes its write fail.
    test::CNoPendingFileSystem noPending(folder + "/(0--12)(0--8).bmp");
    // Declared before the objects that write files, so it is destroyed after them and stays in
    // force for all their work.
    CScopedFileSystem scoped(noPending);
    CFileFailures failures;
    CRegionFiles files(failures);
    CTexPartitionOutput partition(TEX_FORMAT_P8, 256, 256, files);
    partition.StartPage(folder, {{CBox(0, 8, 0, 8), folder + "/(0--8)(0--8).bmp"}},
                        page.palette.data(), page.pixels.data());
    const auto vertices = Corners(CBox(4, 12, 0, 8));
    partition.AddPrimitive(2, vertices.data());
    files.Write();

    // The old file may go only once the merged bitmap that covers its area has been written;
    // otherwise that part of the page would have no region file left.
    EXPECT_EQ(ReadBytes(folder + "/(0--8)(0--8).bmp"), "old");
    EXPECT_FALSE(FileExists(folder + "/(0--12)(0--8).bmp"));
    // The set holds the merged rectangle even though its file is missing, so after a failure
    // memory and disk differ.
    EXPECT_EQ(Texts(partition), std::vector<std::string>{"(0--12)(0--8)"});
    EXPECT_EQ(failures.Count(), 1u);
    EXPECT_EQ(failures.First(), folder + "/(0--12)(0--8).bmp");
}

// A page folder that cannot be made fails with the reason of its own creation, and leaves
// nothing hidden behind.
TEST(TexPartitionOutputTest, PageFolderThatCannotBeMadeIsRecorded) {
    // In the first case only the last folder of the path could be made, and its parent is absent;
    // in the second the name is taken by a file.
    static const struct {
        const char* name;
        const char* folder;  // below the temporary folder
        const char* file;    // made beforehand, "" for none
        std::string (*reason)();
    } cases[] = {
        {"parent missing", "missing/PAGE", "", test::NoSuchFolderReason},
        {"a file in its place", "PAGE", "PAGE", test::AlreadyExistsReason},
    };
    const CPagePixels page;
    for (const auto& c : cases) {
        CTempDir dir;
        const std::string folder = dir / c.folder;
        if (*c.file != '\0') {
            WriteBytes(dir / c.file, "a file");
        }
        CFileFailures failures;
        {
            // The inner scope destroys the partition and the region files before the checks, so a
            // failure recorded or a file left by their destructors would be seen as well.
            CRegionFiles files(failures);
            CTexPartitionOutput partition(TEX_FORMAT_P8, 256, 256, files);
            partition.StartPage(folder, {}, page.palette.data(), page.pixels.data());
            const auto vertices = Corners(CBox(0, 8, 0, 8));
            partition.AddPrimitive(2, vertices.data());
            files.Write();
            EXPECT_EQ(Texts(partition), std::vector<std::string>{"(0--8)(0--8)"}) << c.name;
        }
        EXPECT_EQ(failures.Count(), 3u) << c.name;  // the folder, Complete.bmp, the region
        // The folder has to be the first failure, as its reason explains the two that follow from
        // it.
        EXPECT_EQ(failures.First(), folder) << c.name;
        EXPECT_EQ(failures.FirstReason(), c.reason()) << c.name;
        std::vector<std::string> names;
        // A plain directory walk also shows hidden entries, so a leftover temporary file or folder
        // would turn up in names.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            names.push_back(entry.path().filename().u8string());
        }
        EXPECT_EQ(names,
                  (*c.file != '\0' ? std::vector<std::string>{c.file} : std::vector<std::string>{}))
            << c.name;
    }
}

}  // namespace
}  // namespace ostrake
