/*
 * Builds the bytes of a BMP file in memory from a layout. BuildBmp works out the row size and data
 * offset first, because the headers hold them, then appends headers, palette and rows in file
 * order. The headers take width and height as given, sign included, while the pixel rows use a
 * width of at least 0 and the absolute height.
 */
#include "support/ImageBuilder.h"

#include <cstddef>

namespace ostrake::test {
namespace {

// Low byte first on any host: 0x1234 gives 34, then 12.
void PutLe16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutLe32(std::string& out, std::uint32_t value) {
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

}  // namespace

std::string BuildBmp(const CBmpLayout& layout) {
    const std::int64_t width = layout.width < 0 ? 0 : layout.width;
    // Widened before negating, so that the lowest 32-bit height does not overflow.
    const std::int64_t height = layout.height < 0 ? -std::int64_t{layout.height} : layout.height;
    // Rounds rows up to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3, so 12 bytes.
    const std::int64_t rowSize = (width * layout.bitsPerPixel + 31) / 32 * 4;
    const std::uint32_t paletteBytes = static_cast<std::uint32_t>(layout.palette.size() * 4);
    const std::uint32_t dataOffset = 14 + layout.infoHeaderSize + paletteBytes;

    std::string out = "BM";
    PutLe32(out, static_cast<std::uint32_t>(dataOffset + rowSize * height));
    PutLe32(out, 0);
    PutLe32(out, dataOffset);
    PutLe32(out, layout.infoHeaderSize);
    PutLe32(out, static_cast<std::uint32_t>(layout.width));
    PutLe32(out, static_cast<std::uint32_t>(layout.height));
    PutLe16(out, 1);
    PutLe16(out, layout.bitsPerPixel);
    PutLe32(out, layout.compression);
    PutLe32(out, static_cast<std::uint32_t>(rowSize * height));
    PutLe32(out, 2835);
    PutLe32(out, 2835);
    PutLe32(out, layout.colorsUsed);
    PutLe32(out, 0);
    // The fields so far fill 40 header bytes; a size of 108 adds 68 zeros.
    out.append(layout.infoHeaderSize > 40 ? layout.infoHeaderSize - 40 : 0, '\0');
    for (std::uint32_t entry : layout.palette) {
        PutLe32(out, entry);
    }
    for (std::int64_t y = 0; y < height; ++y) {
        std::string row;
        for (std::int64_t x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * width + x);
            // Pixels missing from the layout become 0, so a short list still gives full rows.
            const std::uint32_t value = at < layout.pixels.size() ? layout.pixels[at] : 0;
            if (layout.bitsPerPixel == 24) {
                row.push_back(static_cast<char>(value & 0xFF));
                row.push_back(static_cast<char>((value >> 8) & 0xFF));
                row.push_back(static_cast<char>((value >> 16) & 0xFF));
            } else if (layout.bitsPerPixel == 8) {
                row.push_back(static_cast<char>(value & 0xFF));
            }
        }
        // Adds the padding; at depths other than 24 and 8 the row is still empty and becomes all
        // zeros.
        row.resize(static_cast<std::size_t>(rowSize), '\0');
        out += row;
    }
    return out;
}

}  // namespace ostrake::test
