#include "capture/PageMerge.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "capture/TexPartitionOutput.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

std::vector<TexVertex> Corners(const CBox& box) {
    std::vector<TexVertex> v(2);
    v[0].oneOverW = v[1].oneOverW = 1.0f;
    v[0].sOverW = static_cast<float>(box.m_x0);
    v[0].tOverW = static_cast<float>(box.m_y0);
    v[1].sOverW = static_cast<float>(box.m_x1 - 1);
    v[1].tOverW = static_cast<float>(box.m_y1 - 1);
    return v;
}

// The in-memory merge ends with the same rectangles, in the same order, as the page partition
// that writes every step to disk.
TEST(PageMergeTest, EndsWithThePartitionsRectangles) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(0, 250);
    std::uniform_int_distribution<int> extent(2, 40);
    const std::vector<std::uint32_t> palette(256);
    const std::vector<std::uint8_t> pixels(256 * 256);
    for (int round = 0; round < 20; ++round) {
        test::CTempDir dir;
        CFileFailures failures;
        CTexPartitionOutput partition(TEX_FORMAT_P8, 256, 256, failures);
        partition.StartPage(dir.Path(), {}, palette.data(), pixels.data());
        std::vector<CBox> drawn;
        for (int i = 0; i < 30; ++i) {
            const int x = coordinate(random);
            const int y = coordinate(random);
            drawn.emplace_back(x, x + extent(random), y, y + extent(random));
            partition.AddPrimitive(2, Corners(drawn.back()).data());
        }
        std::vector<std::string> expected;
        for (const CTexElement* element : partition.GetSet().Elements()) {
            expected.push_back(element->Text());
        }
        std::vector<std::string> merged;
        for (const CBox& box : MergeDrawnBoxes(drawn)) {
            merged.push_back(box.Text());
        }
        EXPECT_EQ(merged, expected) << "round " << round;
    }
}

TEST(PageMergeTest, ReplacedPreloadedFilesAreNamed) {
    CPageMerge merge;
    merge.Preload(CBox(0, 8, 0, 8), "page/(0--8)(0--8).bmp");
    merge.Preload(CBox(32, 40, 0, 8), "page/(32--40)(0--8).bmp");
    merge.Add(CBox(4, 16, 0, 8));
    merge.Add(CBox(33, 35, 1, 3));
    ASSERT_EQ(merge.Elements().size(), 2u);
    EXPECT_EQ(merge.Elements()[0].box, CBox(0, 16, 0, 8));
    EXPECT_EQ(merge.Elements()[0].path, "");
    EXPECT_EQ(merge.ReplacedFiles(), std::vector<std::string>{"page/(0--8)(0--8).bmp"});
}

}  // namespace
}  // namespace ostrake
