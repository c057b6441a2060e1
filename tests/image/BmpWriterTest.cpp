/*
 * Writes regions of a generated 256 x 256 page as 8-bit bitmaps and checks the files both as raw
 * bytes and through ReadImage. CPage supplies pixels and a palette from which the expected colour
 * of a coordinate can be recomputed, MakeWriter loads them into a CBmpWriter, and ExpectPagePixels
 * compares the decoded file with that expectation. The remaining tests cover refused writes and
 * the replacement of an existing file, where a failure must leave the folder as it was.
 */
#include "image/BmpWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "image/Image.h"
#include "support/ForwardingFileSystem.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CTempDir;
using test::FileExists;
using test::ReadBytes;

constexpr int kPage = 256;

// Every on-page pixel is non-zero, so index 0 marks what lies off the page.
std::uint8_t PagePixel(std::int64_t x, std::int64_t y) {
    // The remainder lies in 0 to 254, so adding 1 gives 1 to 255. Neighbours differ by 7 across
    // and 13 down (modulo 255), so a region shifted by one row or column does not pass. For (8, 5)
    // the sum is 56 + 65 = 121 and the pixel 122.
    return static_cast<std::uint8_t>((x * 7 + y * 13) % 255 + 1);
}

struct CPage {
    CPage() : pixels(kPage * kPage), palette(256) {
        for (int y = 0; y < kPage; ++y) {
            for (int x = 0; x < kPage; ++x) {
                pixels[static_cast<std::size_t>(y * kPage + x)] = PagePixel(x, y);
            }
        }
        for (std::uint32_t i = 0; i < 256; ++i) {
            // Bits 16 to 23 hold the index itself, so no two entries are equal and a wrong index
            // always shows as a wrong colour. Entry 0, used off the page, is 0x00FF00.
            palette[i] = (i << 16) | ((255 - i) << 8) | (i / 2);
        }
    }
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint32_t> palette;
};

// Decodes the file with the image reader, which shares no code with the writer, and checks
// every pixel of region: the palette colour of the page pixel, and of index 0 off the page.
void ExpectPagePixels(const std::string& path, const CPage& page, const CBox& region,
                      const std::string& name) {
    const std::unique_ptr<CImage> image = ReadImage(path);
    // A failed ASSERT leaves only this helper; the calling test goes on with its next statement.
    ASSERT_NE(image, nullptr) << name;
    ASSERT_EQ(image->GetWidth(), region.Width()) << name;
    ASSERT_EQ(image->GetHeight(), region.Height()) << name;
    int wrong = 0;
    for (std::int32_t row = 0; row < image->GetHeight(); ++row) {
        // Box ends are exclusive, so the bottom row is m_y1 - 1: for rows 4 to 6, reader row 0 is
        // y = 5 and row 1 is y = 4.
        const std::int64_t y = region.m_y1 - 1 - row;  // the reader's row 0 is the bottom one
        for (std::int32_t column = 0; column < image->GetWidth(); ++column) {
            const std::int64_t x = region.m_x0 + column;
            const bool onPage = x >= 0 && x < kPage && y >= 0 && y < kPage;
            const std::uint32_t expected = page.palette[onPage ? PagePixel(x, y) : 0];
            // The mask drops the top byte, which is not part of the colour. The count rises only
            // on a mismatch, and just the first three are reported, so one systematic error does
            // not flood the log.
            if ((image->GetPixel(column, row) & 0xFFFFFFu) != expected && wrong++ < 3) {
                ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ")";
            }
        }
    }
    EXPECT_EQ(wrong, 0) << name;
}

std::uint32_t ReadLe32(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The cast to an unsigned byte comes first, because a negative char would otherwise spread
        // ones over the higher bits. Bytes 36 04 01 00 (hex) give 66614. The caller must make sure
        // that four bytes exist at offset.
        value |= std::uint32_t{static_cast<std::uint8_t>(bytes[offset + i])} << (8 * i);
    }
    return value;
}

// The writer is given pointers into page, and the tests here keep the page alive for as long as
// the writer.
std::unique_ptr<CBmpWriter> MakeWriter(const CPage& page, int format = TEX_FORMAT_P8) {
    auto writer = std::make_unique<CBmpWriter>(format, kPage, kPage);
    writer->SetPalette(page.palette.data());
    writer->SetPixels(page.pixels.data());
    return writer;
}

// Pixel data starts at 14 + 40 + 1024 = 1078, and each row is padded to a multiple of 4. Width 10
// with 2 rows gives 1078 + 2 * 12 = 1102; the whole page gives 1078 + 65536 = 66614. A region may
// reach past the page: it keeps its full size and the outside is filled with index 0.
TEST(BmpWriterTest, WritesTheLayoutByteForByte) {
    static const struct {
        const char* name;
        bool wholePage;
        CBox region;
        std::size_t fileSize;
        std::uint8_t firstStoredPixel;  // column x0 of the region's bottom row
    } cases[] = {
        {"whole page", true, CBox(), 66614, PagePixel(0, 255)},
        {"64x32 at the origin", false, CBox(0, 64, 0, 32), 3126, PagePixel(0, 31)},
        {"width 10 pads 2", false, CBox(8, 18, 4, 6), 1102, PagePixel(8, 5)},
        {"width 3 pads 1", false, CBox(253, 256, 0, 1), 1082, PagePixel(253, 0)},
        {"reaching outside the page", false, CBox(250, 260, -2, 2), 1078 + 12 * 4,
         PagePixel(250, 1)},
        {"wholly outside the page", false, CBox(300, 302, 300, 301), 1082, 0},
    };
    const CPage page;
    const auto writer = MakeWriter(page);
    CTempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir / "out.bmp";
        // A null region means the whole page. Each case writes to the same path, so a smaller file
        // following a larger one must not keep its tail.
        ASSERT_TRUE(writer->Write(path, c.wholePage ? nullptr : &c.region)) << c.name;
        const std::string bytes = ReadBytes(path);
        const CBox region = c.wholePage ? CBox(0, kPage, 0, kPage) : c.region;
        EXPECT_EQ(bytes.size(), c.fileSize) << c.name;
        EXPECT_EQ(ReadLe32(bytes, 2), c.fileSize) << c.name;
        EXPECT_EQ(ReadLe32(bytes, 22), static_cast<std::uint32_t>(region.Height())) << c.name;
        // Rows are stored bottom up, so the first pixel byte belongs to column x0 of row y1 - 1.
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[1078]), c.firstStoredPixel) << c.name;
        ExpectPagePixels(path, page, region, c.name);
    }
    EXPECT_EQ(test::ListFilesRecursive(dir.Path()), std::vector<std::string>{"out.bmp"});
}

TEST(BmpWriterTest, PaddingBytesAreZero) {
    const CPage page;
    CTempDir dir;
    const CBox region(8, 18, 4, 6);
    ASSERT_TRUE(MakeWriter(page)->Write(dir / "w10.bmp", &region));
    const std::string bytes = ReadBytes(dir / "w10.bmp");
    // Guards the indexing below, whose highest offset is 1078 + 12 + 11 = 1101.
    ASSERT_EQ(bytes.size(), 1102u);
    for (std::size_t row = 0; row < 2; ++row) {
        EXPECT_EQ(bytes[1078 + row * 12 + 10], '\0');
        EXPECT_EQ(bytes[1078 + row * 12 + 11], '\0');
    }
}

// Each case breaks one precondition and keeps the others: pixels never set, a format other than
// P8, a folder that does not exist, and a box whose x0 of 8 lies beyond its x1 of 4. Write must
// return false without creating a file.
TEST(BmpWriterTest, WritesNothingWhenItCannot) {
    const CPage page;
    CTempDir dir;
    CBmpWriter noPixels(TEX_FORMAT_P8, kPage, kPage);
    noPixels.SetPalette(page.palette.data());
    const auto format4 = MakeWriter(page, 4);
    const auto complete = MakeWriter(page);
    const CBox inverted(8, 4, 0, 8);
    const struct {
        const char* name;
        const CBmpWriter* writer;
        std::string path;
        const CBox* region;
    } cases[] = {
        {"before SetPixels", &noPixels, dir / "a.bmp", nullptr},
        {"format 4", format4.get(), dir / "b.bmp", nullptr},
        {"missing folder", complete.get(), dir / "missing/c.bmp", nullptr},
        {"inverted region", complete.get(), dir / "d.bmp", &inverted},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.writer->Write(c.path, c.region)) << c.name;
        EXPECT_FALSE(FileExists(c.path)) << c.name;
    }
    EXPECT_TRUE(test::ListFilesRecursive(dir.Path()).empty());
}

TEST(BmpWriterTest, SecondWriteReplacesTheFirst) {
    const CPage page;
    CTempDir dir;
    const auto writer = MakeWriter(page);
    // A 4 x 4 region takes 1094 bytes against 66614 for the page, so the second file is much
    // shorter than the one it replaces.
    const CBox small(0, 4, 0, 4);
    ASSERT_TRUE(writer->Write(dir / "x.bmp", nullptr));
    ASSERT_TRUE(writer->Write(dir / "x.bmp", &small));
    ExpectPagePixels(dir / "x.bmp", page, small, "second write");
    EXPECT_EQ(test::ListFilesRecursive(dir.Path()), std::vector<std::string>{"x.bmp"});
}

TEST(BmpWriterTest, FailedWriteLeavesTheOldFileUntouched) {
    const CPage page;
    CTempDir dir;
    test::WriteBytes(dir / "x.bmp", "old");
    // A replacement file that cannot be begun makes the write fail.
    test::CNoPendingFileSystem noPending(dir / "x.bmp");
    // Declared after noPending, so it is destroyed first and the substitute file system is still
    // alive for as long as it is installed.
    CScopedFileSystem scoped(noPending);
    EXPECT_FALSE(MakeWriter(page)->Write(dir / "x.bmp", nullptr));
    EXPECT_EQ(ReadBytes(dir / "x.bmp"), "old");
}

}  // namespace
}  // namespace ostrake
