/*
 * Feeds ReadImage bitmaps and PNGs built in memory and checks which are accepted and what colour
 * each pixel has. The builders turn a layout into file bytes, some tests then patch or cut those
 * bytes, and ReadBytesAsImage stores them and reads them back; ReadAll lists the pixels bottom row
 * first through both access methods. Refusal is a null result throughout. An accepted bitmap keeps
 * its file open for as long as the image lives, whereas a PNG is fully decoded before ReadImage
 * returns, so two bitmaps alive together need separate file names.
 */
#include "image/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "support/ForwardingFileSystem.h"
#include "support/ImageBuilder.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::BuildBmp;
using test::BuildPng;
using test::CBmpLayout;
using test::CPngLayout;
using test::CTempDir;
using test::WriteBytes;

using Pixels = std::vector<std::uint32_t>;

// Every pixel, bottom row first, read with GetPixel; each row is also read with GetPixels,
// which must agree.
Pixels ReadAll(CImage& image) {
    Pixels pixels;
    for (std::int32_t y = 0; y < image.GetHeight(); ++y) {
        Pixels row(static_cast<std::size_t>(image.GetWidth()));
        // GetPixels fills the whole row before the single reads, and row must have room for
        // GetWidth() values. Comparing here means that each test using ReadAll checks both ways of
        // reading.
        image.GetPixels(0, y, image.GetWidth(), row.data());
        for (std::int32_t x = 0; x < image.GetWidth(); ++x) {
            const std::uint32_t pixel = image.GetPixel(x, y);
            EXPECT_EQ(pixel, row[static_cast<std::size_t>(x)]) << "x " << x << " y " << y;
            pixels.push_back(pixel);
        }
    }
    return pixels;
}

std::unique_ptr<CImage> ReadBytesAsImage(const CTempDir& dir, const std::string& bytes,
                                         const std::string& name = "image") {
    // Calls with the same name overwrite the same file. A test that compares two images alive at
    // once passes a second name, since a living bitmap still reads from its file.
    const std::string path = dir / name;
    WriteBytes(path, bytes);
    return ReadImage(path);
}

CBmpLayout Bmp24(std::int32_t width, std::int32_t height, Pixels pixels) {
    // Sets only the size and the pixels and leaves the other fields at the layout's defaults;
    // callers change the depth afterwards. Pixels are given in the order in which the file stores
    // them. A negative height asks for a top-down file, and an empty list leaves the pixel bytes
    // zero.
    CBmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.pixels = std::move(pixels);
    return layout;
}

// Each row departs from the accepted form: a 40-byte info header, 8 or 24 bits, no compression and
// a positive width. The huge widths test the row size arithmetic: 0x2AAAAAAB pixels of 24 bits are
// 2^34 + 8 bits, which 32-bit arithmetic would reduce to 8 and so to a tiny row. Their height of 0
// spares the test from storing such rows.
TEST(ImageTest, BitmapsOutsideTheReadableFormsYieldNull) {
    static const struct {
        const char* name;
        std::int32_t width;
        std::int32_t height;
        std::uint16_t bits;
        std::uint32_t infoHeaderSize;
        std::uint32_t compression;
        std::size_t keepBytes;  // 0: the whole file
    } cases[] = {
        {"12-byte core header", 2, 2, 24, 12, 0, 0},
        {"108-byte info header", 2, 2, 24, 108, 0, 0},
        {"124-byte info header", 2, 2, 8, 124, 0, 0},
        {"1 bit", 2, 2, 1, 40, 0, 0},
        {"4 bits", 2, 2, 4, 40, 0, 0},
        {"16 bits", 2, 2, 16, 40, 0, 0},
        {"32 bits", 2, 2, 32, 40, 0, 0},
        {"run-length encoded", 2, 2, 8, 40, 1, 0},
        {"bit fields", 2, 2, 24, 40, 3, 0},
        {"zero width", 0, 2, 24, 40, 0, 0},
        {"zero width, top-down", 0, -2, 8, 40, 0, 0},
        {"negative width", -2, 2, 24, 40, 0, 0},
        {"24-bit row size beyond 32 bits", 0x2AAAAAAB, 0, 24, 40, 0, 0},
        {"8-bit row size beyond 32 bits", 0x7FFFFFFF, 0, 8, 40, 0, 0},
        {"one row larger than the whole file", 800000000, 0, 8, 40, 0, 0},
        {"info header cut short", 2, 2, 24, 40, 0, 53},
        {"signature alone", 2, 2, 24, 40, 0, 2},
    };
    CTempDir dir;
    for (const auto& c : cases) {
        CBmpLayout layout = Bmp24(c.width, c.height, {});
        layout.bitsPerPixel = c.bits;
        layout.infoHeaderSize = c.infoHeaderSize;
        layout.compression = c.compression;
        if (c.bits == 8) {
            layout.palette.assign(256, 0x00112233);
        }
        std::string bytes = BuildBmp(layout);
        if (c.keepBytes != 0) {
            // 53 bytes are one short of the 14 + 40 bytes of the two headers; 2 bytes leave just
            // the signature.
            bytes.resize(c.keepBytes);
        }
        EXPECT_EQ(ReadBytesAsImage(dir, bytes), nullptr) << c.name;
    }
}

void PutBe32At(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        // The shift is done before the mask, so the highest byte goes first, as PNG stores its
        // integers: 20000 (0x4E20) becomes 00 00 4E 20. The four bytes must already exist in the
        // string.
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i) & 0xFF);
    }
}

void PutLe32At(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        // The lowest byte goes first, as bitmap headers store their integers. A negative height
        // passed through a cast keeps its two's complement bits.
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

// Both bounds are tested apart. A height of kMaxImageSide + 1 with all its rows present can fail
// only on the side limit, while 2049 declared rows against 2048 held are well within the limit and
// fail on the file size. INT32_MIN is included because its negation does not fit in 32 bits.
TEST(ImageTest, BitmapSizeIsBoundedByTheSideLimitAndTheFile) {
    // Every file holds the headers, the palette at 8 bits, and rows rows of pixel data; the
    // height field then declares height.
    static const struct {
        const char* name;
        std::int32_t width;
        std::int32_t height;
        std::uint16_t bits;
        std::int32_t rows;
        bool readable;
    } cases[] = {
        {"1 KB, width 1, height 2^31-1", 1, 0x7FFFFFFF, 8, 0, false},
        {"height of the int minimum", 1, INT32_MIN, 8, 0, false},
        {"height one beyond the limit", 1, kMaxImageSide + 1, 24, kMaxImageSide + 1, false},
        {"top-down height beyond the limit", 1, -kMaxImageSide - 1, 24, 0, false},
        {"width one beyond the limit", kMaxImageSide + 1, 1, 8, 1, false},
        {"height at the limit", 1, kMaxImageSide, 24, kMaxImageSide, true},
        {"width at the limit", kMaxImageSide, 1, 24, 1, true},
        {"both sides at the limit, 1 KB", kMaxImageSide, kMaxImageSide, 8, 0, false},
        {"1 MB of rows declared, 1 KB held", 64, kMaxImageSide, 8, 0, false},
        {"64 KB of rows declared, 1 KB held", 4, kMaxImageSide, 8, 0, false},
        {"every row held", 8, 2048, 8, 2048, true},
        {"one row more declared than held", 8, 2049, 8, 2048, false},
        {"one top-down row more declared than held", 8, -2049, 8, 2048, false},
    };
    CTempDir dir;
    for (const auto& c : cases) {
        CBmpLayout layout = Bmp24(c.width, c.rows, {});
        layout.bitsPerPixel = c.bits;
        if (c.bits == 8) {
            layout.palette.assign(256, 0x00445566);
        }
        std::string bytes = BuildBmp(layout);
        // The height field lies at 14 + 8 = 22. It is patched after building, so the file keeps
        // the number of rows it was built with while its header claims another.
        PutLe32At(bytes, 22, static_cast<std::uint32_t>(c.height));
        auto image = ReadBytesAsImage(dir, bytes);
        ASSERT_EQ(image != nullptr, c.readable) << c.name;
        if (image) {
            EXPECT_EQ(image->GetWidth(), c.width) << c.name;
            EXPECT_EQ(image->GetHeight(), c.height < 0 ? -c.height : c.height) << c.name;
            // The last column of the top row is the pixel stored furthest into the file. At 8 bits
            // the palette entries are all equal, so whatever index is there gives 0x00445566; at
            // 24 bits the zero bytes give 0.
            EXPECT_EQ(image->GetPixel(c.width - 1, image->GetHeight() - 1),
                      c.bits == 8 ? 0x00445566u : 0u)
                << c.name;
        }
    }
}

TEST(ImageTest, ImagesBeyondThePixelLimitYieldNull) {
    // Sides within kMaxImageSide whose product is not: refused from the header, bitmaps
    // whose rows the file holds (a sparse file) and PNGs that would decode whole alike.
    static const struct {
        const char* name;
        std::int32_t width;
        std::int32_t height;
        bool readable;
    } cases[] = {
        {"8192 x 8192, at the limit", 8192, 8192, true},
        {"8193 x 8192", 8193, 8192, false},
        {"16384 x 4097", kMaxImageSide, 4097, false},
    };
    // The case names and sizes depend on this value: 8193 x 8192 exceeds it by 8192 pixels and
    // 16384 x 4097 by 16384.
    ASSERT_EQ(kMaxImagePixels, 8192 * 8192);
    CTempDir dir;
    for (const auto& c : cases) {
        CBmpLayout layout = Bmp24(c.width, 0, {});
        layout.bitsPerPixel = 8;
        layout.palette.assign(256, 0x00445566);
        std::string bytes = BuildBmp(layout);
        const std::size_t headers = bytes.size();
        PutLe32At(bytes, 22, static_cast<std::uint32_t>(c.height));
        const std::string path = dir / "sparse.bmp";
        WriteBytes(path, bytes);
        // Rounds the row up to a multiple of 4, so width 8193 takes 8196 bytes. The 64-bit type
        // also keeps the product with the height from overflowing.
        const std::int64_t row = (c.width + 3) / 4 * 4;
        // Extends the file with zeros up to the exact size its header declares, so a refusal
        // cannot be put down to missing rows. This has to follow WriteBytes, which sets the file
        // to the headers alone.
        std::filesystem::resize_file(path, headers + static_cast<std::uintmax_t>(row * c.height));
        auto bitmap = ReadImage(path);
        EXPECT_EQ(bitmap != nullptr, c.readable) << "bitmap " << c.name;

        CPngLayout png;
        png.width = static_cast<std::uint32_t>(c.width);
        png.height = static_cast<std::uint32_t>(c.height);
        png.colorType = test::kPngGray;
        // One bit per pixel keeps the data small: a row of 8193 pixels needs 1025 bytes. The rows
        // are complete, so the larger PNGs can be refused only for their size.
        png.bitDepth = 1;
        png.rows.assign(png.height, std::vector<std::uint8_t>((png.width + 7) / 8, 0));
        auto image = ReadBytesAsImage(dir, BuildPng(png));
        EXPECT_EQ(image != nullptr, c.readable) << "PNG " << c.name;
    }
}

TEST(ImageTest, TopDownBitmapReadsAsItsBottomUpFile) {
    CTempDir dir;
    for (const std::uint16_t bits : {std::uint16_t{8}, std::uint16_t{24}}) {
        // Widths 1 to 5 go through every possible padding: at 24 bits the rows need 1, 2, 3, 0 and
        // 1 padding bytes, at 8 bits 3, 2, 1, 0 and 3.
        for (std::int32_t width = 1; width <= 5; ++width) {
            const std::int32_t height = 3;
            CBmpLayout bottomUp = Bmp24(width, height, {});
            bottomUp.bitsPerPixel = bits;
            if (bits == 8) {
                for (std::uint32_t n = 0; n < 256; ++n) {
                    bottomUp.palette.push_back(n * 0x01020305u);
                }
            }
            for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(width * height); ++i) {
                // At 8 bits the value is a palette index, 1 to 15 at most, and at 24 bits a colour
                // cut to its three bytes. The values differ within an image, so swapped rows are
                // noticed.
                bottomUp.pixels.push_back(bits == 24 ? (i + 1) * 0x0A0B0Du & 0xFFFFFF : i + 1);
            }
            // The same rows stored the other way round.
            CBmpLayout topDown = bottomUp;
            topDown.height = -height;
            topDown.pixels.clear();
            for (std::int32_t row = height - 1; row >= 0; --row) {
                // Copies whole rows from the last to the first: for height 3 the new file stores
                // rows 2, 1, 0. Together with the negative height this describes the same picture.
                const auto first = bottomUp.pixels.begin() + row * width;
                topDown.pixels.insert(topDown.pixels.end(), first, first + width);
            }
            const std::string what = std::to_string(bits) + " bits, width " + std::to_string(width);
            // Both bitmaps stay alive for the comparisons below, hence the two file names.
            auto expected = ReadBytesAsImage(dir, BuildBmp(bottomUp), "bottom-up");
            auto image = ReadBytesAsImage(dir, BuildBmp(topDown), "top-down");
            ASSERT_NE(expected, nullptr) << what;
            ASSERT_NE(image, nullptr) << what;
            EXPECT_EQ(image->GetWidth(), width) << what;
            EXPECT_EQ(image->GetHeight(), height) << what;
            EXPECT_EQ(ReadAll(*image), ReadAll(*expected)) << what;
            // Rows visited out of order give the same values.
            EXPECT_EQ(image->GetPixel(0, 2), expected->GetPixel(0, 2)) << what;
            // ReadAll ended on the top row, so this goes back to row 0 and fails if the reader can
            // only move forward.
            EXPECT_EQ(image->GetPixel(width - 1, 0), expected->GetPixel(width - 1, 0)) << what;
        }
    }
}

// The row size is the pixel bytes rounded up to a multiple of 4: width 5 takes 15 bytes at 24
// bits, stored as 16, and 5 bytes at 8 bits, stored as 8. The file size is checked before reading,
// so an error in the builder is not mistaken for one in the reader.
TEST(ImageTest, BitmapRowsArePaddedToFourBytes) {
    static const struct {
        std::uint16_t bits;
        std::int32_t width;
        std::size_t rowSize;
    } cases[] = {
        {24, 1, 4}, {24, 2, 8}, {24, 3, 12}, {24, 4, 12}, {24, 5, 16},
        {8, 1, 4},  {8, 2, 4},  {8, 3, 4},   {8, 4, 4},   {8, 5, 8},
    };
    CTempDir dir;
    Pixels palette;
    for (std::uint32_t n = 0; n < 256; ++n) {
        // The fourth byte of an entry is nonzero for all but index 0. The reader must return it
        // unchanged, for example 0x01FE0107 for index 1, and still report no alpha.
        palette.push_back(n << 24 | (255 - n) << 16 | n << 8 | ((n * 7) & 0xFF));
    }
    for (const auto& c : cases) {
        const std::int32_t height = 3;
        CBmpLayout layout = Bmp24(c.width, height, {});
        layout.bitsPerPixel = c.bits;
        Pixels expected;
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(c.width * height); ++i) {
            const std::uint32_t value = c.bits == 24 ? ((i + 1) * 0x0A0B0Du) & 0xFFFFFF : i + 1;
            layout.pixels.push_back(value);
            expected.push_back(c.bits == 24 ? value : palette[value]);
        }
        if (c.bits == 8) {
            layout.palette = palette;
        }
        const std::string bytes = BuildBmp(layout);
        // 54 bytes of headers, followed at 8 bits by 256 palette entries of 4 bytes.
        const std::size_t headers = c.bits == 8 ? 54 + 1024 : 54;
        ASSERT_EQ(bytes.size(), headers + c.rowSize * height)
            << c.bits << " bits, width " << c.width;

        auto image = ReadBytesAsImage(dir, bytes);
        ASSERT_NE(image, nullptr) << c.bits << " bits, width " << c.width;
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_EQ(image->GetHeight(), height);
        EXPECT_FALSE(image->HasAlpha());
        EXPECT_EQ(ReadAll(*image), expected) << c.bits << " bits, width " << c.width;
    }
}

TEST(ImageTest, Width5BitmapReadsPixel4FromBytes12To14OfTheFirstStoredRow) {
    CTempDir dir;
    std::string bytes = BuildBmp(Bmp24(5, 2, {}));
    // Pixel 4 starts at 4 * 3 = 12 in its row, and its bytes are stored as blue, green, red, so 11
    // 22 33 reads as 0x00332211. The 0x44 behind it fills the 16-byte row; it must appear neither
    // in the top byte of pixel 4 nor in pixel (0, 1), which begins at byte 16.
    bytes[54 + 12] = 0x11;
    bytes[54 + 13] = 0x22;
    bytes[54 + 14] = 0x33;
    bytes[54 + 15] = 0x44;  // padding
    auto image = ReadBytesAsImage(dir, bytes);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetPixel(4, 0), 0x00332211u);
    EXPECT_EQ(image->GetPixel(3, 0), 0u);
    EXPECT_EQ(image->GetPixel(0, 1), 0u);
}

// The file is just 54 + 8 + 8 = 70 bytes long, so a full palette of 1024 bytes is not there, and
// the rows must be found at byte 62. The indices are 0 and 1, which lie in the two stored entries,
// and both entries come back with their top byte intact.
TEST(ImageTest, PaletteIsTheKibibyteAfterTheInfoHeaderWhateverColoursUsedSays) {
    CTempDir dir;
    CBmpLayout layout = Bmp24(4, 2, {0, 1, 1, 0, 1, 1, 0, 0});
    layout.bitsPerPixel = 8;
    layout.colorsUsed = 2;
    layout.palette = {0x80102030, 0x7F405060};  // the rows start right after these 8 bytes
    auto image = ReadBytesAsImage(dir, BuildBmp(layout));
    ASSERT_NE(image, nullptr);
    const std::uint32_t a = 0x80102030, b = 0x7F405060;
    EXPECT_EQ(ReadAll(*image), (Pixels{a, b, b, a, b, b, a, a}));
}

TEST(ImageTest, BitmapIsReadOnlyWhenEveryDeclaredRowLiesInTheFile) {
    CTempDir dir;
    const std::uint32_t c = 0xABCDEF;
    // Six equal pixels make the expected result the same for each readable size. Three rows of 8
    // bytes give 24 bytes of data, and the last 2 of them are padding that the reader can do
    // without, so 22 is enough and 21 is not.
    const std::string whole = BuildBmp(Bmp24(2, 3, Pixels(6, c)));  // rows of 6 bytes + 2 padding
    static const struct {
        const char* name;
        std::size_t size;
        bool readable;
    } cases[] = {
        {"whole file", 54 + 24, true},
        {"last row without its padding", 54 + 22, true},
        {"last row one byte short", 54 + 21, false},
        {"last row missing", 54 + 16, false},
        {"headers alone", 54, false},
    };
    for (const auto& k : cases) {
        auto image = ReadBytesAsImage(dir, whole.substr(0, k.size));
        ASSERT_EQ(image != nullptr, k.readable) << k.name;
        if (image) {
            EXPECT_EQ(ReadAll(*image), Pixels(6, c)) << k.name;
        }
    }
}

// A bitmap pixel has a top byte of 0 and an opaque PNG pixel one of 0xFF, so code that compares
// colours across the two formats has to mask that byte.
TEST(ImageTest, BitmapAndPngOfOneColourDifferOnlyInAlpha) {
    CTempDir dir;
    auto bitmap = ReadBytesAsImage(dir, BuildBmp(Bmp24(1, 1, {0x332211})));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetPixel(0, 0), 0x00332211u);

    CPngLayout png;
    png.width = 1;
    png.height = 1;
    png.colorType = test::kPngRgb;
    png.rows = {{0x33, 0x22, 0x11}};
    auto picture = ReadBytesAsImage(dir, BuildPng(png), "picture");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetPixel(0, 0), 0xFF332211u);
}

// Samples below 8 bits are scaled to the full range, so the 4-bit value 8 becomes 8 * 17 = 0x88,
// and 16-bit samples keep their high byte without rounding, so 0x00FF becomes 0. HasAlpha is false
// for gray with alpha although its pixels do carry the alpha value; it is true for RGBA and for a
// palette with transparency.
TEST(ImageTest, PngSamplesBecomeArgbByTheirDecodedChannels) {
    struct Case {
        const char* name;
        int colorType;
        int bitDepth;
        std::vector<std::vector<std::uint8_t>> rows;  // 2 x 2 pixels, top row first
        bool hasAlpha;
        Pixels expected;  // bottom row first
    };
    // Four entries of three bytes each, red first; entry 2 is 0x708090.
    const std::vector<std::uint8_t> palette = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60,
                                               0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0};
    const Case cases[] = {
        {"gray 8",
         test::kPngGray,
         8,
         {{0x10, 0x20}, {0x30, 0x40}},
         false,
         {0xFF303030, 0xFF404040, 0xFF101010, 0xFF202020}},
        {"gray 1",
         test::kPngGray,
         1,
         {{0x80}, {0x40}},
         false,
         {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}},
        {"gray 4",
         test::kPngGray,
         4,
         {{0x0F}, {0x80}},
         false,
         {0xFF888888, 0xFF000000, 0xFF000000, 0xFFFFFFFF}},
        {"gray 16",
         test::kPngGray,
         16,
         {{0x12, 0x34, 0xAB, 0xCD}, {0x00, 0xFF, 0xFF, 0x00}},
         false,
         {0xFF000000, 0xFFFFFFFF, 0xFF121212, 0xFFABABAB}},
        {"gray and alpha",
         test::kPngGrayAlpha,
         8,
         {{0x10, 0x00, 0x20, 0x80}, {0x30, 0xFF, 0x40, 0x01}},
         false,
         {0xFF303030, 0x01404040, 0x00101010, 0x80202020}},
        {"gray and alpha 16",
         test::kPngGrayAlpha,
         16,
         {{0x10, 0, 0x00, 0, 0x20, 0, 0x80, 0}, {0x30, 0, 0xFF, 0, 0x40, 0, 0x01, 0}},
         false,
         {0xFF303030, 0x01404040, 0x00101010, 0x80202020}},
        {"RGB",
         test::kPngRgb,
         8,
         {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}},
         false,
         {0xFF070809, 0xFF0A0B0C, 0xFF010203, 0xFF040506}},
        {"RGB 16",
         test::kPngRgb,
         16,
         {{1, 0xFF, 2, 0xFF, 3, 0xFF, 4, 0, 5, 0, 6, 0},
          {7, 0x80, 8, 0x80, 9, 0x80, 10, 1, 11, 1, 12, 1}},
         false,
         {0xFF070809, 0xFF0A0B0C, 0xFF010203, 0xFF040506}},
        {"RGBA",
         test::kPngRgba,
         8,
         {{1, 2, 3, 0, 4, 5, 6, 0x40}, {7, 8, 9, 0x80, 10, 11, 12, 0xFF}},
         true,
         {0x80070809, 0xFF0A0B0C, 0x00010203, 0x40040506}},
        {"palette",
         test::kPngPalette,
         8,
         {{0, 1}, {2, 3}},
         false,
         {0xFF708090, 0xFFA0B0C0, 0xFF102030, 0xFF405060}},
        {"palette 2 bits with transparency",
         test::kPngPalette,
         2,
         {{0x10}, {0xB0}},  // indices 0 1 / 2 3
         true,
         {0x20708090, 0xFFA0B0C0, 0x00102030, 0x80405060}},
    };
    CTempDir dir;
    for (const Case& c : cases) {
        // Both storage orders get the same rows and must give the same pixels.
        for (bool interlaced : {false, true}) {
            CPngLayout layout;
            layout.width = 2;
            layout.height = 2;
            layout.colorType = c.colorType;
            layout.bitDepth = c.bitDepth;
            layout.interlaced = interlaced;
            layout.rows = c.rows;
            if (c.colorType == test::kPngPalette) {
                layout.palette = palette;
                if (c.hasAlpha) {
                    // PNG lets the alpha list be shorter than the palette. Index 2 therefore reads
                    // as 0x20708090 and index 3 as 0xFFA0B0C0.
                    layout.paletteAlpha = {0x00, 0x80, 0x20};  // the fourth entry stays opaque
                }
            }
            const std::string bytes = BuildPng(layout);
            ASSERT_FALSE(bytes.empty()) << c.name;
            auto image = ReadBytesAsImage(dir, bytes);
            ASSERT_NE(image, nullptr) << c.name;
            EXPECT_EQ(image->GetWidth(), 2) << c.name;
            EXPECT_EQ(image->GetHeight(), 2) << c.name;
            EXPECT_EQ(image->HasAlpha(), c.hasAlpha) << c.name;
            EXPECT_EQ(ReadAll(*image), c.expected) << c.name << (interlaced ? " interlaced" : "");
        }
    }
}

// Adam7 takes pixels apart at the bit level below 8 bits and in whole samples above: every
// pass, with the sides that leave some passes empty, must read back as the same image stored
// row by row.
TEST(ImageTest, InterlacedPngReadsAsTheSameImageStoredRowByRow) {
    const struct {
        int colorType;
        int bitDepth;
        int channels;
    } kinds[] = {
        {test::kPngGray, 1, 1},      {test::kPngGray, 2, 1},    {test::kPngGray, 4, 1},
        {test::kPngGray, 8, 1},      {test::kPngGray, 16, 1},   {test::kPngPalette, 1, 1},
        {test::kPngPalette, 2, 1},   {test::kPngPalette, 4, 1}, {test::kPngPalette, 8, 1},
        {test::kPngGrayAlpha, 8, 2}, {test::kPngRgb, 8, 3},     {test::kPngRgb, 16, 3},
        {test::kPngRgba, 8, 4},      {test::kPngRgba, 16, 4},
    };
    // A 1 x 1 image has pixels in the first pass alone. Width 3 leaves the second pass empty, as
    // it starts at column 4, and height 3 leaves the third empty, as it starts at row 4.
    const std::uint32_t sides[][2] = {{1, 1}, {3, 5}, {9, 9}, {10, 17}, {17, 3}};
    CTempDir dir;
    for (const auto& kind : kinds) {
        for (const auto& side : sides) {
            CPngLayout layout;
            layout.width = side[0];
            layout.height = side[1];
            layout.colorType = kind.colorType;
            layout.bitDepth = kind.bitDepth;
            // Rounds the bits of a row up to whole bytes: 17 gray pixels of 1 bit take 3 bytes, 3
            // pixels of 4 bits take 2.
            const std::size_t rowBytes = (layout.width * kind.channels * kind.bitDepth + 7) / 8;
            for (std::uint32_t y = 0; y < layout.height; ++y) {
                std::vector<std::uint8_t> row(rowBytes);
                for (std::size_t x = 0; x < rowBytes; ++x) {
                    // The pattern changes with both the byte and the row, so pixels put back in
                    // the wrong place show up as a difference.
                    row[x] = static_cast<std::uint8_t>(x * 37 + y * 101 + 13);
                }
                layout.rows.push_back(row);
            }
            if (kind.colorType == test::kPngPalette) {
                // Every index the depth can hold names an entry.
                for (int i = 0; i < 3 << std::min(kind.bitDepth, 8); ++i) {
                    layout.palette.push_back(static_cast<std::uint8_t>(i * 7));
                }
            }
            const std::string what = "type " + std::to_string(kind.colorType) + " depth " +
                                     std::to_string(kind.bitDepth) + ", " +
                                     std::to_string(layout.width) + " x " +
                                     std::to_string(layout.height);
            auto rowByRow = ReadBytesAsImage(dir, BuildPng(layout), "rows");
            // Only the storage order changes between the two files; the rows and the palette stay
            // the same, which makes the first image the reference for the second.
            layout.interlaced = true;
            auto interlaced = ReadBytesAsImage(dir, BuildPng(layout), "interlaced");
            ASSERT_NE(rowByRow, nullptr) << what;
            ASSERT_NE(interlaced, nullptr) << what;
            EXPECT_EQ(interlaced->GetWidth(), rowByRow->GetWidth()) << what;
            EXPECT_EQ(interlaced->GetHeight(), rowByRow->GetHeight()) << what;
            EXPECT_EQ(ReadAll(*interlaced), ReadAll(*rowByRow)) << what;
        }
    }
}

// Image data beyond one stored deflate block (65535 bytes) is split over several.
TEST(ImageTest, PngOfSeveralDeflateBlocksReadsWhole) {
    CPngLayout layout;
    // A row takes 1 filter byte and 900 sample bytes, so 100 rows give 90100 bytes, more than one
    // block can hold.
    layout.width = 300;
    layout.height = 100;
    layout.colorType = test::kPngRgb;
    Pixels expected;  // bottom row first
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        std::vector<std::uint8_t> row;
        Pixels pixels;
        for (std::uint32_t x = 0; x < layout.width; ++x) {
            const std::uint32_t rgb = (x * 0x010203 + y * 0x030100) & 0xFFFFFF;
            row.insert(row.end(),
                       {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                        static_cast<std::uint8_t>(rgb)});
            pixels.push_back(0xFF000000 | rgb);
        }
        layout.rows.push_back(row);
        // Inserting at the front turns the rows, built from the top, into the bottom-first order
        // of ReadAll.
        expected.insert(expected.begin(), pixels.begin(), pixels.end());
    }
    for (const bool interlaced : {false, true}) {
        layout.interlaced = interlaced;
        CTempDir dir;
        auto image = ReadBytesAsImage(dir, BuildPng(layout));
        ASSERT_NE(image, nullptr) << interlaced;
        EXPECT_EQ(ReadAll(*image), expected) << interlaced;
    }
}

// The pixel that matches the transparent gray gets alpha 0 but keeps its colour, giving
// 0x00202020, while 0x21 stays opaque. Callers cannot rely on HasAlpha to learn that such
// transparent pixels exist.
TEST(ImageTest, GrayPngWithTransparentColourHasTwoChannelsWithoutHasAlpha) {
    CTempDir dir;
    CPngLayout layout;
    layout.width = 2;
    layout.height = 1;
    layout.colorType = test::kPngGray;
    layout.rows = {{0x20, 0x21}};
    layout.hasTransparentColor = true;
    layout.transparentGray = 0x20;
    auto image = ReadBytesAsImage(dir, BuildPng(layout));
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->HasAlpha());
    EXPECT_EQ(ReadAll(*image), (Pixels{0x00202020, 0xFF212121}));
}

// A gray PNG of width x height pixels, all zero.
std::string ZeroGrayPng(std::uint32_t width, std::uint32_t height) {
    CPngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colorType = test::kPngGray;
    // One byte per pixel at the layout's default depth; the zeros read back as opaque black,
    // 0xFF000000.
    layout.rows.assign(height, std::vector<std::uint8_t>(width, 0));
    return BuildPng(layout);
}

TEST(ImageTest, PngBeyondTheSideLimitYieldsNull) {
    const std::uint32_t limit = kMaxImageSide;
    // A 20000 x 20000 header in front of the data of one pixel: refused from the header.
    std::string huge = ZeroGrayPng(1, 1);
    // The header data follows the 8-byte signature and the chunk's length and type of 4 bytes
    // each. Width is at 16, height at 20 and the CRC at 16 + 13 = 29.
    const std::size_t ihdrData = 8 + 8;
    PutBe32At(huge, ihdrData, 20000);
    PutBe32At(huge, ihdrData + 4, 20000);
    // The CRC covers the 4 type bytes and the 13 data bytes, so it has to be computed after both
    // sizes are patched. With the old CRC the file would be refused as damaged and the size would
    // never be tested.
    PutBe32At(huge, ihdrData + 13,
              test::Crc32(std::string_view(huge).substr(ihdrData - 4, 4 + 13)));
    const struct {
        const char* name;
        std::string bytes;
        bool readable;
    } cases[] = {
        {"width at the limit", ZeroGrayPng(limit, 1), true},
        {"height at the limit", ZeroGrayPng(1, limit), true},
        {"width beyond the limit", ZeroGrayPng(limit + 1, 1), false},
        {"height beyond the limit", ZeroGrayPng(1, limit + 1), false},
        {"20000 x 20000", huge, false},
    };
    CTempDir dir;
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        auto image = ReadBytesAsImage(dir, c.bytes);
        ASSERT_EQ(image != nullptr, c.readable) << c.name;
        if (image) {
            EXPECT_EQ(image->GetPixel(image->GetWidth() - 1, image->GetHeight() - 1), 0xFF000000u)
                << c.name;
        }
    }
}

TEST(ImageTest, FilesThatAreNotImagesYieldNull) {
    const std::string pngSignature = "\x89PNG\r\n\x1a\n";
    CPngLayout layout;
    layout.width = 1;
    layout.height = 1;
    layout.colorType = test::kPngGray;
    layout.rows = {{0x10}};
    std::string badHeaderCrc = BuildPng(layout);
    // Flips one bit of the first CRC byte, at offset 29, and leaves the rest of the PNG valid.
    badHeaderCrc[8 + 8 + 13] ^= 0x01;  // a byte of the header chunk's CRC

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"text", "ORVELT TEXTURE EQUIV\r\n"},
        {"one byte B", "B"},
        {"seven bytes of the PNG signature", pngSignature.substr(0, 7)},
        {"PNG signature alone", pngSignature},
        {"PNG signature and text", pngSignature + "not a chunk at all"},
        {"PNG whose header CRC is wrong", badHeaderCrc},
    };
    CTempDir dir;
    for (const auto& c : cases) {
        const auto image = ReadBytesAsImage(dir, c.bytes);
        EXPECT_EQ(image, nullptr) << c.name;
    }
    // A path without a file and a path that is a folder give the same null as unreadable contents.
    EXPECT_EQ(ReadImage(dir / "missing.bmp"), nullptr);
    EXPECT_EQ(ReadImage(dir.Path()), nullptr);
}

// For a bitmap the least readable size is exact: each smaller cut must be refused and each larger
// one accepted. A PNG has no such slack, and losing even its last byte makes it unreadable.
TEST(ImageTest, TruncatedFilesNeverReadBeyondTheirBytes) {
    CTempDir dir;
    // Every cut of a 24-bit bitmap, and cuts of an 8-bit one through its palette and rows.
    const std::string bitmap24 = BuildBmp(Bmp24(3, 2, {1, 2, 3, 4, 5, 6}));
    std::vector<std::size_t> sizes24;
    // The loop stops short of the full size, so the longest cut lacks one byte. The list also
    // serves the top-down file, which has the same 54 + 2 * 12 = 78 bytes.
    for (std::size_t size = 0; size < bitmap24.size(); ++size) {
        sizes24.push_back(size);
    }
    CBmpLayout layout8 = Bmp24(3, 2, {1, 2, 3, 4, 5, 6});
    layout8.bitsPerPixel = 8;
    layout8.palette.assign(256, 0x01020304);
    const std::string bitmap8 = BuildBmp(layout8);
    const std::string topDown24 = BuildBmp(Bmp24(3, -2, {1, 2, 3, 4, 5, 6}));
    // The headers and every row but the last one's padding make a bitmap: 54 + 12 + 9 bytes
    // (24 bits), 54 + 1024 + 4 + 3 (8 bits).
    const struct {
        std::string bytes;
        std::vector<std::size_t> sizes;
        std::size_t readable;  // the least size read
    } bitmaps[] = {{bitmap24, sizes24, 75},
                   {topDown24, sizes24, 75},
                   {bitmap8, {53, 54, 55, 300, 1077, 1078, 1079, 1081, 1082, 1084, 1085}, 1085}};
    for (const auto& b : bitmaps) {
        for (std::size_t size : b.sizes) {
            auto image = ReadBytesAsImage(dir, b.bytes.substr(0, size));
            // The padding the last row lacks reads as zero.
            ASSERT_EQ(image != nullptr, size >= b.readable) << "size " << size;
            if (image) {
                // The reference is the same cut file filled up with zeros to its full length. It
                // gets its own name because image may still be reading from the shorter file.
                std::string zeroFilled = b.bytes.substr(0, size);
                zeroFilled.resize(b.bytes.size(), '\0');
                auto whole = ReadBytesAsImage(dir, zeroFilled, "zero-filled");
                ASSERT_NE(whole, nullptr);
                EXPECT_EQ(ReadAll(*image), ReadAll(*whole)) << "size " << size;
            }
        }
    }

    CPngLayout png;
    png.width = 3;
    png.height = 2;
    png.colorType = test::kPngRgba;
    png.rows = {std::vector<std::uint8_t>(12, 0x55), std::vector<std::uint8_t>(12, 0xAA)};
    const std::string picture = BuildPng(png);
    // Shows that the uncut PNG is readable, without which the refusals below would prove nothing.
    ASSERT_NE(ReadBytesAsImage(dir, picture), nullptr);
    for (std::size_t size = 0; size < picture.size(); ++size) {
        const auto image = ReadBytesAsImage(dir, picture.substr(0, size));
        EXPECT_EQ(image, nullptr) << "size " << size;
    }
}

// Counts the files opened for reading and the files closed again.
class CCountingFileSystem : public test::CForwardingFileSystem {
public:
    // Counts grow over the life of the object, so the test creates a new file system for each
    // case.
    int m_opened = 0;
    int m_closed = 0;

    COpened<CReadFile> OpenRead(const std::string& path) override {
        // Opens through the real file system, since this object is the installed one during the
        // test. A failed open is passed on as it is and not counted, because there is no file that
        // could be closed.
        COpened<CReadFile> opened = GetRealFileSystem().OpenRead(path);
        if (!opened) {
            return opened;
        }
        ++m_opened;
        return std::make_unique<CCountedFile>(std::move(opened.file), m_closed);
    }

private:
    class CCountedFile : public CReadFile {
    public:
        // Takes ownership of the real file but only refers to the counter, so the file system must
        // outlive the files it has opened.
        CCountedFile(std::unique_ptr<CReadFile> file, int& closed)
            : m_file(std::move(file)), m_closed(closed) {}
        // Destroying the wrapper is what counts as closing; the real file is released right after,
        // with the member that owns it.
        ~CCountedFile() override { ++m_closed; }
        std::size_t Read(void* buffer, std::size_t size) override {
            return m_file->Read(buffer, size);
        }
        bool Seek(std::int64_t position) override { return m_file->Seek(position); }
        std::int64_t Tell() const override { return m_file->Tell(); }
        std::int64_t Size() const override { return m_file->Size(); }

    private:
        std::unique_ptr<CReadFile> m_file;
        int& m_closed;
    };
};

// A bitmap reads its rows on demand and keeps the file until the image is destroyed, so its count
// is 0 while it lives. A PNG has been decoded by then and its file is closed. Refused files must
// be closed before ReadImage returns, as no image exists to do it later.
TEST(ImageTest, EveryPathClosesTheFileExactlyOnce) {
    CPngLayout png;
    png.width = 1;
    png.height = 1;
    png.colorType = test::kPngGray;
    png.rows = {{0x10}};
    const std::string picture = BuildPng(png);
    CBmpLayout bmp = Bmp24(1, 1, {0x123456});
    const std::string bitmap = BuildBmp(bmp);
    // Comes after bitmap was built, so that one stays a valid 24-bit file and only the later build
    // in the table uses the unsupported 32 bits.
    bmp.bitsPerPixel = 32;

    const struct {
        const char* name;
        std::string bytes;
        bool isImage;
        int closedWhileImageLives;
    } cases[] = {
        {"bitmap", bitmap, true, 0},
        {"rejected bitmap", BuildBmp(bmp), false, 1},
        {"bitmap headers cut short", bitmap.substr(0, 30), false, 1},
        {"PNG", picture, true, 1},
        {"truncated PNG", picture.substr(0, picture.size() - 1), false, 1},
        {"text", "neither", false, 1},
        {"empty", "", false, 1},
    };
    CTempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir / "image";
        WriteBytes(path, c.bytes);
        // Declared before image, so on leaving the loop body the image goes first and can still
        // update the counter.
        CCountingFileSystem counting;
        CScopedFileSystem scope(counting);
        auto image = ReadImage(path);
        EXPECT_EQ(image != nullptr, c.isImage) << c.name;
        EXPECT_EQ(counting.m_opened, 1) << c.name;
        EXPECT_EQ(counting.m_closed, c.closedWhileImageLives) << c.name;
        // Releases the file of a living bitmap; for a PNG or a null result the count must stay at
        // 1, and a second close would make it 2.
        image.reset();
        EXPECT_EQ(counting.m_closed, 1) << c.name;
    }
}

}  // namespace
}  // namespace ostrake
