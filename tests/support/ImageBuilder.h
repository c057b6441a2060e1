// Builders of small BMP and PNG files for tests: bitmaps with chosen header sizes, depths and
// compression fields, and PNG files written through libpng's write API.
#pragma once

#include <cstdint>
#include <string>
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

// A PNG file: rows as PNG stores them (top row first, samples big-endian, packed below 8
// bits), each the number of bytes the colour type, depth and width need.
struct CPngLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colorType = 0;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::vector<std::uint8_t>> rows;
    std::vector<std::uint8_t> palette;       // red, green, blue per entry
    std::vector<std::uint8_t> paletteAlpha;  // tRNS of a palette image (empty: none)
    bool hasTransparentColor = false;        // tRNS of a gray or RGB image
    std::uint16_t transparentGray = 0;
    std::uint16_t transparentRed = 0, transparentGreen = 0, transparentBlue = 0;
};

// The file bytes of layout; an empty string when libpng rejects the layout.
std::string BuildPng(const CPngLayout& layout);

}  // namespace ostrake::test
