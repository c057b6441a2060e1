// PNG decoding and 8-bit indexed and RGB PNG encoding by the system's library: libpng, or the
// Windows Imaging Component on Windows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrake {

class CReadFile;

// The eight bytes every PNG file begins with.
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A decoded picture: palette and low-depth gray expanded, transparency as alpha, 16-bit
// samples reduced to 8 bits (their high byte), colours in blue, green, red order.
struct CPngPixels {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Samples per pixel: 1 gray, 2 gray and alpha, 3 colour, 4 colour and alpha.
    int channels = 0;
    std::vector<std::vector<std::uint8_t>> rows;  // top row first, width x channels bytes each
};

// Decodes the rest of file, of which signatureBytes bytes are already read. True when the whole
// image was decoded up to its end chunk; false on any decoding error, a side beyond maxSide or
// more than maxPixels pixels (refused from the header, before decoding) or memory that cannot be
// had.
bool DecodePng(CReadFile& file, int signatureBytes, std::int32_t maxSide, std::int64_t maxPixels,
               CPngPixels& pixels);

// The bytes of an 8-bit indexed PNG file of width x height palette indices (row-major, top row
// first) with their 256 colours (0xRRGGBB). False when the encoder fails.
bool EncodeIndexedPng(std::int32_t width, std::int32_t height,
                      const std::array<std::uint32_t, 256>& palette,
                      const std::vector<std::uint8_t>& indices, std::string& bytes);

// The bytes of an 8-bit RGB PNG file of width x height colours (0xRRGGBB, row-major, top row
// first). False when the encoder fails.
bool EncodeRgbPng(std::int32_t width, std::int32_t height, const std::vector<std::uint32_t>& rgb,
                  std::string& bytes);

}  // namespace ostrake
