/*
 * Checks the PNG writers by writing pictures into a temporary directory and reading them back
 * through ReadImage, so writer and reader are tested as a pair. Round trips compare each pixel for
 * palette pictures, for colour pictures and for noise against runs. The remaining tests look at
 * the file itself: its size, its bytes after a refused write, and whether an identical picture is
 * left in place. Each test builds its own directory, but the cases within a test share one path,
 * so later cases also write over an earlier file.
 */
#include "image/PngWriter.h"

#include <gtest/gtest.h>

#include <array>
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
using test::WriteBytes;

TEST(PngWriterTest, WrittenPictureReadsBackInThePalettesColours) {
    CTempDir dir;
    const std::int32_t width = 5;
    const std::int32_t height = 3;
    std::array<std::uint32_t, 256> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // The product is taken before the mask, which keeps 24 bits so that entries compare equal
        // to masked pixels. The 256 entries all differ, so a wrong index cannot pass as the right
        // colour.
        palette[i] = static_cast<std::uint32_t>(i) * 0x0A1B2CU & 0xFFFFFFU;
    }
    std::vector<std::uint8_t> indices;
    for (std::int32_t i = 0; i < width * height; ++i) {
        // The largest value is 14 * 17 = 238, so nothing wraps and all fifteen pixels use
        // different entries.
        indices.push_back(static_cast<std::uint8_t>(i * 17));
    }
    ASSERT_TRUE(WritePngIndexed(dir / "p.png", width, height, palette, indices));

    const std::unique_ptr<CImage> image = ReadImage(dir / "p.png");
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetWidth(), width);
    ASSERT_EQ(image->GetHeight(), height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // The reader counts rows from the bottom; the writer takes the top row first.
            EXPECT_EQ(image->GetPixel(x, height - 1 - y) & 0xFFFFFFU,
                      palette[indices[static_cast<std::size_t>(y * width + x)]])
                << x << "," << y;
        }
    }
}

TEST(PngWriterTest, ColourPictureReadsBackTheSameWithOrWithoutAPalette) {
    static const struct {
        const char* name;
        std::uint32_t colours;  // distinct colours of the picture
        int rowsAlike;          // rows repeated this many times, as in an enlarged picture
    } cases[] = {
        {"one colour", 1, 1},
        {"256 colours, a palette", 256, 1},
        {"257 colours, none", 257, 1},
        {"every pixel its own colour", 40 * 30, 1},
        {"enlarged three times", 90, 3},
        {"enlarged, more than 256 colours", 400, 3},
    };
    CTempDir dir;
    const std::int32_t width = 40;
    const std::int32_t height = 30;
    for (const auto& c : cases) {
        std::vector<std::uint32_t> rgb;
        // With rowsAlike 3, pixel 124 (x 4, y 3) gives 124 / 120 * 40 + 4 = 44, and pixel 164 just
        // below it gives 44 too, so rows 3 to 5 come out the same.
        for (std::int32_t i = 0; i < width * height; ++i) {
            // Colours far apart in every channel, repeated in runs and out of order.
            const std::int32_t cell = i / (width * c.rowsAlike) * width + i % width;
            // Without repeated rows, three neighbouring pixels share a run, which makes 400 runs;
            // enlarged pictures get their repetition from the rows instead.
            const std::int32_t run = c.rowsAlike == 1 ? cell / 3 : cell;
            // 7 shares no factor with 256 or 257, so the 400 runs reach every value of n in those
            // cases, one on each side of what a palette can hold.
            const std::uint32_t n = static_cast<std::uint32_t>(run * 7) % c.colours;
            rgb.push_back((n * 0x9E3779U + (n >> 3)) & 0xFFFFFFU);
        }
        ASSERT_TRUE(WritePngRgb(dir / "p.png", width, height, rgb)) << c.name;
        const std::unique_ptr<CImage> image = ReadImage(dir / "p.png");
        ASSERT_NE(image, nullptr) << c.name;
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                ASSERT_EQ(image->GetPixel(x, height - 1 - y) & 0xFFFFFFU,
                          rgb[static_cast<std::size_t>(y * width + x)])
                    << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(PngWriterTest, NoiseIsWrittenAtItsOwnSizeAndAPageOfRunsSmaller) {
    // A page of noise cannot be shrunk, so it must not grow beyond its bytes and the file's few
    // chunks; one of runs must still be deflated.
    static const struct {
        const char* name;
        bool noise;
        // For noise this is one byte per pixel, one filter byte for each of the 256 rows, and 2048
        // for the palette and chunks.
        std::size_t largest;  // bytes the file may take
    } cases[] = {
        {"noise", true, 256 * 256 + 256 + 2048},
        {"runs of eight", false, 256 * 256 / 4},
    };
    CTempDir dir;
    std::array<std::uint32_t, 256> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = static_cast<std::uint32_t>(i) * 0x010101U;
    }
    for (const auto& c : cases) {
        std::vector<std::uint8_t> indices(256 * 256);
        std::uint32_t state = 12345;
        for (std::size_t i = 0; i < indices.size(); ++i) {
            // Runs draw a new value every eighth pixel, leaving 8192 random bytes; the limit of
            // 16384 is twice that. The fixed seed makes both pictures the same on each run.
            if (c.noise || i % 8 == 0) {
                state = state * 1664525U + 1013904223U;
            }
            // The top byte is used because the low bits of such a generator repeat after short
            // periods.
            indices[i] = static_cast<std::uint8_t>(state >> 24);
        }
        ASSERT_TRUE(WritePngIndexed(dir / "p.png", 256, 256, palette, indices)) << c.name;
        EXPECT_LE(ReadBytes(dir / "p.png").size(), c.largest) << c.name;
        const std::unique_ptr<CImage> image = ReadImage(dir / "p.png");
        ASSERT_NE(image, nullptr) << c.name;
        for (std::int32_t y = 0; y < 256; ++y) {
            for (std::int32_t x = 0; x < 256; ++x) {
                ASSERT_EQ(image->GetPixel(x, 255 - y) & 0xFFFFFFU,
                          palette[indices[static_cast<std::size_t>(y * 256 + x)]])
                    << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(PngWriterTest, PixelsThatDoNotMatchTheSizeLeaveAnEarlierFileAlone) {
    CTempDir dir;
    WriteBytes(dir / "p.png", "earlier");
    static const struct {
        const char* name;
        std::int32_t width;
        std::int32_t height;
        std::size_t pixels;
    } cases[] = {
        {"too few pixels", 4, 4, 15},
        {"no width", 0, 4, 0},
        {"negative height", 4, -1, 0},
    };
    for (const auto& c : cases) {
        // Zero width with zero pixels agrees in count, so comparing the count alone would not
        // refuse it.
        EXPECT_FALSE(WritePngIndexed(dir / "p.png", c.width, c.height, {},
                                     std::vector<std::uint8_t>(c.pixels)))
            << c.name;
        EXPECT_EQ(ReadBytes(dir / "p.png"), "earlier") << c.name;
    }
    // Size and pixel count agree here, so the failure comes from the directory that was never
    // created.
    EXPECT_FALSE(WritePngIndexed(dir / "missing/p.png", 1, 1, {}, {0}));
    EXPECT_FALSE(FileExists(dir / "missing/p.png"));
}

TEST(PngWriterTest, PictureAlreadyInPlaceIsLeftAloneAndAnyOtherReplaced) {
    CTempDir dir;
    const std::string path = dir / "p.png";
    const std::vector<std::uint32_t> before(16 * 16, 0x102030U);
    ASSERT_TRUE(WritePngRgb(path, 16, 16, before));
    const std::string written = ReadBytes(path);
    {
        // No replacement can be begun at the path: only a picture that needs none is written.
        test::CNoPendingFileSystem noReplacement(path);
        // Declared after noReplacement and so destroyed before it; the block must end before the
        // later write, which does need a replacement.
        const CScopedFileSystem scoped(noReplacement);
        // Succeeds only if encoding the same pixels again gives the same bytes.
        EXPECT_TRUE(WritePngRgb(path, 16, 16, before));
        EXPECT_FALSE(WritePngRgb(path, 16, 16, std::vector<std::uint32_t>(16 * 16, 0x405060U)));
        // Same colour but half the height, so matching pixels alone do not count as the same
        // picture.
        EXPECT_FALSE(WritePngRgb(path, 16, 8, std::vector<std::uint32_t>(16 * 8, 0x102030U)));
    }
    EXPECT_EQ(ReadBytes(path), written);
    WriteBytes(path, written + "x");  // the same picture and more is no longer it
    ASSERT_TRUE(WritePngRgb(path, 16, 16, before));
    EXPECT_EQ(ReadBytes(path), written);
}

}  // namespace
}  // namespace ostrake
