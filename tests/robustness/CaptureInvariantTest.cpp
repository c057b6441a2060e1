// Captures of several generated levels into one folder that also holds the user's own files, a
// mapping file, a link file and an equivalence file. Whatever the levels hold, a capture changes
// nothing outside its root, deletes nothing outside its page folders, and leaves in every page
// folder only region bitmaps that are what their names say.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "CaptureChecks.h"
#include "image/BmpWriter.h"
#include "level/CaptureOperation.h"
#include "support/LevelBuilder.h"
#include "support/PackBuilder.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CLevelBuilder;
using test::CSnapshot;
using test::CTempDir;

constexpr int kPoolTiles = 5;
constexpr int kLevels = 4;
constexpr int kMappedTile = 3;  // its page lies in a folder that the mapping file names

// Levels drawn from one pool of random tiles, so that they share pages; each with random,
// often overlapping sprite and object textures, some on tiles the level lacks.
std::vector<CLevelBuilder> MakeLevels(std::vector<std::vector<std::uint8_t>>& pool) {
    std::mt19937 random(20240611);
    const auto uniform = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int t = 0; t < kPoolTiles; ++t) {
        std::vector<std::uint8_t> tile(CLevelBuilder::kTileSize);
        for (std::uint8_t& pixel : tile) {
            pixel = static_cast<std::uint8_t>(random());
        }
        pool.push_back(tile);
    }
    std::vector<CLevelBuilder> levels(kLevels);
    for (CLevelBuilder& level : levels) {
        for (std::size_t i = 0; i < level.m_palette.size(); ++i) {
            level.m_palette[i] = {static_cast<std::uint8_t>(i % 64),
                                  static_cast<std::uint8_t>(i / 4 % 64),
                                  static_cast<std::uint8_t>((i * 7) % 64)};
        }
        std::set<int> chosen;
        while (chosen.size() < 3) {
            chosen.insert(uniform(0, kPoolTiles - 1));
        }
        for (const int t : chosen) {
            level.m_tiles.push_back(pool[static_cast<std::size_t>(t)]);
        }
        for (int n = 0; n < 14; ++n) {
            const int tile = uniform(0, 3);  // tile 3 does not exist
            const int x0 = uniform(0, 220);
            const int y0 = uniform(0, 220);
            const int x1 = std::min(255, x0 + uniform(1, 60));
            const int y1 = std::min(255, y0 + uniform(1, 60));
            if (n % 3 == 0) {
                level.AddSpriteTexture(tile, x0, y0, x1, y1);
            } else {
                level.AddObjectTexture(tile, x0, y0, x1, y1);
            }
        }
    }
    return levels;
}

std::string PoolKey(const std::vector<std::vector<std::uint8_t>>& pool, int tile) {
    const std::vector<std::uint8_t>& pixels = pool[static_cast<std::size_t>(tile)];
    return CMappingFile::KeyFromDigest(ComputeMd5(pixels.data(), pixels.size()));
}

// A region bitmap of a page made of one palette index, as a user's earlier capture left it.
std::string EarlierRegion(const CBox& box, const CTempDir& dir) {
    CBmpWriter writer(TEX_FORMAT_P8, 256, 256);
    const std::vector<std::uint8_t> pixels(256 * 256, 42);
    const std::uint32_t palette[256] = {};
    writer.SetPixels(pixels.data());
    writer.SetPalette(palette);
    const std::string path = dir / "region.bmp";
    EXPECT_TRUE(writer.Write(path, &box));
    const std::string bytes = test::ReadBytes(path);
    test::WriteBytes(path, "");
    return bytes;
}

// True when every pixel of the region bitmap is the pixel of the page's Complete.bmp that it
// copies (the region lies on the page).
bool RegionShowsItsPage(const std::string& region, const std::string& complete, const CBox& box) {
    std::unique_ptr<CImage> part = ReadImage(region);
    std::unique_ptr<CImage> page = ReadImage(complete);
    if (!part || !page) {
        return false;
    }
    for (std::int32_t y = 0; y < part->GetHeight(); ++y) {
        for (std::int32_t x = 0; x < part->GetWidth(); ++x) {
            // y = 0 is the bottom row of both pictures; page row 0 is the bottom one too.
            const std::int32_t pageY = 256 - box.m_y1 + y;
            if (part->GetPixel(x, y) != page->GetPixel(box.m_x0 + x, pageY)) {
                return false;
            }
        }
    }
    return true;
}

TEST(CaptureInvariantTest, CapturesChangeNothingOutsideTheirRootAndWriteOnlySoundRegions) {
    CTempDir dir;
    std::vector<std::vector<std::uint8_t>> pool;
    const std::vector<CLevelBuilder> levels = MakeLevels(pool);
    const std::string work = dir / "work";
    const std::string root = work + "/Capture";

    // The user's folder, and a capture root that already holds pack files and earlier pages.
    test::CPackBuilder user(work);
    user.AddFile("notes.txt", "my notes\n");
    user.AddFile("textures/(0--16)(0--16).bmp", EarlierRegion(CBox(0, 16, 0, 16), dir));
    test::CPackBuilder pack(root);
    const std::string k0 = PoolKey(pool, 0);
    const std::string k1 = PoolKey(pool, 1);
    const std::string k2 = PoolKey(pool, 2);
    const std::string mapped = PoolKey(pool, kMappedTile);
    pack.AddFile("readme.txt", "captures of my levels\r\n");
    pack.AddMapping("mapping.txt", {"ROOT: .\\", mapped + " mapped\\" + mapped});
    pack.AddEquiv("equiv.txt", {{k0 + "\\(0--40)(0--40)", k1 + "\\(100--140)(100--140)"},
                                {k2 + "\\(10--30)(10--30)", mapped + "\\(0--20)(0--20)"}});
    pack.AddFile(k0 + "/(0--40)(0--40).bmp", EarlierRegion(CBox(0, 40, 0, 40), dir));
    pack.AddFile(k0 + "/(200--230)(5--25).bmp", EarlierRegion(CBox(200, 230, 5, 25), dir));
    pack.AddLink(k2 + "/(0--64)(0--64).lnk", "shared\\tex.bmp");
    pack.AddFile("shared/tex.bmp", EarlierRegion(CBox(0, 64, 0, 64), dir));
    pack.AddFile("mapped/" + mapped + "/(0--20)(0--20).bmp",
                 EarlierRegion(CBox(0, 20, 0, 20), dir));
    pack.AddFile(mapped + "/(0--8)(0--8).bmp", "a key folder that is not the page folder");
    const CSnapshot before = test::Snapshot(work);

    std::set<std::string> keysFiles;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::string name = "LEVEL" + std::to_string(i + 1);
        levels[i].WriteTo(dir / ("levels/" + name + ".PHD"), false);
        test::CRecordingUi ui;
        EXPECT_EQ(RunCapture(dir / ("levels/" + name + ".PHD"), work, ui),
                  OperationStatus::Succeeded)
            << name;
        ASSERT_EQ(ui.m_messages.size(), 1u) << name;
        EXPECT_EQ(ui.m_messages[0].rfind("Capture complete: 1 level, ", 0), 0u)
            << name << ": " << ui.m_messages[0];
        keysFiles.insert("Capture/" + name + "keys.txt");
    }

    std::set<std::string> pageFolders;
    for (int t = 0; t < kPoolTiles; ++t) {
        const std::string key = PoolKey(pool, t);
        pageFolders.insert(t == kMappedTile ? "Capture/mapped/" + key : "Capture/" + key);
    }
    // Nothing outside the root changed; nothing outside a page folder was deleted or changed;
    // region files in page folders went only when a bitmap containing them was written.
    test::ExpectNothingLost(before, work, "captures");
    std::size_t regions = 0;
    for (const std::string& path : test::ListFilesRecursive(work)) {
        const std::string folder = test::FolderOf(path);
        if (pageFolders.count(folder) == 0) {
            EXPECT_TRUE(before.count(path) != 0 || keysFiles.count(path) != 0)
                << path << " was written outside the page folders";
            continue;
        }
        CBox box;
        if (!test::RegionOf(path, box)) {
            continue;
        }
        ++regions;
        EXPECT_TRUE(test::IsBitmapOf(work + "/" + path, box)) << path;
        if (before.count(path) == 0) {
            EXPECT_TRUE(
                RegionShowsItsPage(work + "/" + path, work + "/" + folder + "/Complete.bmp", box))
                << path;
        }
    }
    EXPECT_GT(regions, 20u);
    // The link's target is no region of the page that links to it: it stays.
    EXPECT_EQ(test::ReadBytes(root + "/shared/tex.bmp"), before.at("Capture/shared/tex.bmp"));
}

}  // namespace
}  // namespace ostrake
