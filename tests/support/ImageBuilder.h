// Builders of small BMP and PNG files for tests: bitmaps with chosen header sizes, depths and
// compression fields, and PNG files of any colour type, depth and interlacing. The PNG files
// are written here, uncompressed, so that the same files test libpng's and Windows' decoders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrake::test {

// A bitmap file. The pixel data follows the palette (and gap) unless the offset is given.
struct CBmpLayout {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitsPerPixel = 24;
    std::uint32_t infoHeaderSize = 40;  // extra bytes beyond 40 are written as zeros
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    // Colour table entries written after the info header (8 bits only), each the
    // little-endian value of the bytes blue, green, red, fourth.
    std::vector<std::uint32_t> palette;
    // Pixels of the stored rows, first stored row first, width per row: 0xRRGGBB values at
    // 24 bits, palette indices at 8 bits; rows are padded to 4 bytes. At other depths the
    // rows are written as zeros.
    std::vector<std::uint32_t> pixels;
};

// The file bytes of layout.
std::string BuildBmp(const CBmpLayout& layout);

// PNG colour types.
constexpr int kPngGray = 0;
constexpr int kPngRgb = 2;
constexpr int kPngPalette = 3;
constexpr int kPngGrayAlpha = 4;
constexpr int kPngRgba = 6;

// A PNG file: rows as PNG stores them (top row first, samples big-endian, packed below 8
// bits), each the number of bytes the colour type, depth and width need.
struct CPngLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colorType = kPngGray;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::vector<std::uint8_t>> rows;
    std::vector<std::uint8_t> palette;       // red, green, blue per entry
    std::vector<std::uint8_t> paletteAlpha;  // tRNS of a palette image (empty: none)
    bool hasTransparentColor = false;        // tRNS of a gray or RGB image
    std::uint16_t transparentGray = 0;
    std::uint16_t transparentRed = 0, transparentGreen = 0, transparentBlue = 0;
};

// The file bytes of layout: no filtering, deflate's stored blocks, Adam7 when interlaced. An
// empty string for a layout PNG cannot hold: a side of 0, a colour type and depth PNG does not
// pair, rows not height in number or not the width's bytes long, a palette image without its
// palette or with more entries than its depth indexes, a transparency its colour type cannot
// have or a transparent colour beyond the depth.
std::string BuildPng(const CPngLayout& layout);

// The CRC-32 of PNG chunks (and of zlib, gzip): the CRC of a chunk covers its type and data.
std::uint32_t Crc32(std::string_view bytes);

}  // namespace ostrake::test
