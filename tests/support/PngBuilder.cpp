// The PNG builder. It writes every chunk itself, with the image data as zlib's stored
// (uncompressed) deflate blocks, so it needs no libpng or zlib and is the same on every system.
#include <algorithm>
#include <array>
#include <cstddef>

#include "support/ImageBuilder.h"

namespace ostrake::test {
namespace {

// A stored block gives its length in 16 bits, which bounds its size.
constexpr std::size_t kMaxStoredBlock = 65535;

void PutBe16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
    out.push_back(static_cast<char>(value & 0xFF));
}

void PutBe32(std::string& out, std::uint32_t value) {
    PutBe16(out, value >> 16);
    PutBe16(out, value & 0xFFFF);
}

// Deflate stores block lengths low byte first, unlike the big-endian numbers of PNG and of zlib's
// checksum.
void PutLe16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The length field counts the data alone, while the CRC covers the type as well, hence the joined
// string. type must be four characters.
void AddChunk(std::string& out, const char* type, const std::string& data) {
    const std::string typed = type + data;
    PutBe32(out, static_cast<std::uint32_t>(data.size()));
    out += typed;
    PutBe32(out, Crc32(typed));
}

// Samples per pixel of a colour type, 0 for a type PNG does not have.
int Channels(int colorType) {
    switch (colorType) {
        case kPngGray:
        case kPngPalette:
            return 1;
        case kPngGrayAlpha:
            return 2;
        case kPngRgb:
            return 3;
        case kPngRgba:
            return 4;
        default:
            // This makes the bits per pixel 0 in BuildPng; IsWritable rejects the colour type
            // before it uses that number.
            return 0;
    }
}

bool IsPairAllowed(int colorType, int bitDepth) {
    switch (colorType) {
        case kPngGray:
            return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 ||
                   bitDepth == 16;
        case kPngPalette:
            return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
        case kPngRgb:
        case kPngGrayAlpha:
        case kPngRgba:
            return bitDepth == 8 || bitDepth == 16;
        default:
            return false;
    }
}

// Rounds up to whole bytes: 10 pixels of 1 bit need (10 + 7) / 8 = 2 bytes. The product is taken
// in 64 bits because the largest side times 64 bits per pixel does not fit in 32.
std::size_t RowBytes(std::uint32_t width, int bitsPerPixel) {
    return static_cast<std::size_t>((std::uint64_t{width} * bitsPerPixel + 7) / 8);
}

// Checks the whole layout before anything is written, so the writing code can index rows and shift
// by the depth without checks of its own. The colour type and depth pair comes first, which bounds
// the shifts below.
bool IsWritable(const CPngLayout& layout, int bitsPerPixel) {
    constexpr std::uint32_t kMaxSide = 0x7FFFFFFF;
    if (layout.width == 0 || layout.height == 0 || layout.width > kMaxSide ||
        layout.height > kMaxSide || !IsPairAllowed(layout.colorType, layout.bitDepth) ||
        layout.rows.size() != layout.height) {
        return false;
    }
    const std::size_t rowBytes = RowBytes(layout.width, bitsPerPixel);
    for (const std::vector<std::uint8_t>& row : layout.rows) {
        if (row.size() != rowBytes) {
            return false;
        }
    }
    const std::size_t entries = layout.palette.size() / 3;
    const bool isPalette = layout.colorType == kPngPalette;
    // Palette bytes come in threes. At depth 4 a palette image may have 1 to 16 entries; an RGB or
    // RGBA image may carry up to 256 as a suggested palette, and gray images none.
    if (layout.palette.size() % 3 != 0 || entries > 256 ||
        (isPalette && (entries == 0 || entries > (std::size_t{1} << layout.bitDepth))) ||
        (!layout.palette.empty() &&
         (layout.colorType == kPngGray || layout.colorType == kPngGrayAlpha))) {
        return false;
    }
    // The alpha list may be shorter than the palette; PNG treats the entries it leaves out as
    // opaque.
    if (!layout.paletteAlpha.empty() && (!isPalette || layout.paletteAlpha.size() > entries)) {
        return false;
    }
    // A palette image fails here, and paletteAlpha needs a palette image, so at most one kind of
    // tRNS chunk is ever written.
    if (layout.hasTransparentColor) {
        // Depth 2 gives a largest sample of 3, depth 16 gives 65535.
        const std::uint32_t maxSample = (std::uint32_t{1} << layout.bitDepth) - 1;
        if (layout.colorType == kPngGray) {
            return layout.transparentGray <= maxSample;
        }
        return layout.colorType == kPngRgb && layout.transparentRed <= maxSample &&
               layout.transparentGreen <= maxSample && layout.transparentBlue <= maxSample;
    }
    return true;
}

// The pixels x0, x0 + dx, ... below width of a packed row, packed the same way.
std::vector<std::uint8_t> PickPixels(const std::vector<std::uint8_t>& row, std::uint32_t width,
                                     std::uint32_t x0, std::uint32_t dx, int bitsPerPixel) {
    std::vector<std::uint8_t> picked;
    // From 8 bits on a pixel is a whole number of bytes, 3 for 8-bit RGB, and is copied as a unit.
    if (bitsPerPixel >= 8) {
        const std::size_t bytes = static_cast<std::size_t>(bitsPerPixel / 8);
        for (std::uint32_t x = x0; x < width; x += dx) {
            const auto first = row.begin() + static_cast<std::ptrdiff_t>(x * bytes);
            picked.insert(picked.end(), first, first + static_cast<std::ptrdiff_t>(bytes));
        }
        return picked;
    }
    // Below 8 bits the leftmost pixel is in the high bits of its byte.
    const std::size_t bits = static_cast<std::size_t>(bitsPerPixel);
    const unsigned mask = (1u << bits) - 1;
    std::size_t count = 0;
    for (std::uint32_t x = x0; x < width; x += dx, ++count) {
        const std::size_t from = x * bits;
        // Pixel 5 at 2 bits starts at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4. Depths of 1,
        // 2 and 4 divide 8, so no pixel crosses a byte.
        const unsigned value = (row[from / 8] >> (8 - bits - from % 8)) & mask;
        const std::size_t to = count * bits;
        // A byte is added when its first pixel arrives. It starts as 0, so the unused low bits of
        // the last byte stay 0.
        if (to / 8 == picked.size()) {
            picked.push_back(0);
        }
        picked[to / 8] = static_cast<std::uint8_t>(picked[to / 8] | value << (8 - bits - to % 8));
    }
    return picked;
}

// The filtered image data: each scanline after its filter type byte, 0 (none); with Adam7,
// the seven passes' sub-images in turn, a pass with no pixels left out.
std::string Scanlines(const CPngLayout& layout, int bitsPerPixel) {
    struct Pass {
        std::uint32_t x0, y0, dx, dy;
    };
    static constexpr Pass kWhole[] = {{0, 0, 1, 1}};
    // The order of the passes is fixed by PNG, and each pixel belongs to exactly one. A 3 x 3
    // image has 1, 0, 0, 1, 2, 2 and 3 pixels in them, 9 in all.
    static constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::string data;
    const Pass* first = layout.interlaced ? std::begin(kAdam7) : std::begin(kWhole);
    const Pass* last = layout.interlaced ? std::end(kAdam7) : std::end(kWhole);
    for (const Pass* pass = first; pass != last; ++pass) {
        // Without this a pass that has rows but no columns would still write filter bytes, which a
        // decoder does not expect. An image 1 pixel wide has no pixel in the second pass, which
        // starts at x = 4.
        if (pass->x0 >= layout.width || pass->y0 >= layout.height) {
            continue;
        }
        for (std::uint32_t y = pass->y0; y < layout.height; y += pass->dy) {
            const std::vector<std::uint8_t> line =
                layout.interlaced
                    ? PickPixels(layout.rows[y], layout.width, pass->x0, pass->dx, bitsPerPixel)
                    : layout.rows[y];
            data.push_back('\0');
            data.append(line.begin(), line.end());
        }
    }
    return data;
}

// Both sums are reduced after every byte, so they stay below 65521 and fit in 16 bits each. Empty
// data gives 1.
std::uint32_t Adler32(const std::string& data) {
    constexpr std::uint32_t kModulus = 65521;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char byte : data) {
        a = (a + static_cast<std::uint8_t>(byte)) % kModulus;
        b = (b + a) % kModulus;
    }
    return b << 16 | a;
}

// A zlib stream of data in stored deflate blocks.
std::string ZlibStored(const std::string& data) {
    // Deflate with a 32 KiB window, no dictionary; the check bits make 0x7801 a multiple of 31.
    std::string out = "\x78\x01";
    std::size_t offset = 0;
    // Runs at least once, because a deflate stream needs a final block even for empty data. 70000
    // bytes become blocks of 65535 and 4465 bytes, the second marked final.
    do {
        const std::size_t length = std::min(kMaxStoredBlock, data.size() - offset);
        const bool isFinal = offset + length == data.size();
        out.push_back(isFinal ? '\x01' : '\x00');  // BFINAL, then BTYPE 00: stored
        PutLe16(out, static_cast<std::uint32_t>(length));
        // The length is repeated with its bits inverted, which decoders compare: 5 is followed by
        // 0xFFFA.
        PutLe16(out, static_cast<std::uint32_t>(~length & 0xFFFF));
        out.append(data, offset, length);
        offset += length;
    } while (offset < data.size());
    // The checksum is of the data before it was split into blocks, so block headers do not count.
    PutBe32(out, Adler32(data));
    return out;
}

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
    // Built on the first call and kept. Entry n is the effect of the eight bit steps on the byte
    // n, low bit first, so the loop below needs one lookup per byte.
    static const std::array<std::uint32_t, 256> kTable = [] {
        std::array<std::uint32_t, 256> table{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            table[n] = c;
        }
        return table;
    }();
    // Starting from all ones makes leading zero bytes change the result. The final inversion gives
    // 0 for empty input.
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc = kTable[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFF;
}

std::string BuildPng(const CPngLayout& layout) {
    const int bitsPerPixel = Channels(layout.colorType) * layout.bitDepth;
    if (!IsWritable(layout, bitsPerPixel)) {
        return "";
    }
    // The eight signature bytes. The escape \x89 ends before P because P is not a hexadecimal
    // digit.
    std::string out = "\x89PNG\r\n\x1a\n";

    std::string header;
    PutBe32(header, layout.width);
    PutBe32(header, layout.height);
    header.push_back(static_cast<char>(layout.bitDepth));
    header.push_back(static_cast<char>(layout.colorType));
    header.push_back('\0');  // compression: deflate
    header.push_back('\0');  // filter method: adaptive
    header.push_back(layout.interlaced ? '\x01' : '\x00');
    AddChunk(out, "IHDR", header);

    // PNG wants the palette before tRNS, and both before the image data.
    if (!layout.palette.empty()) {
        AddChunk(out, "PLTE", std::string(layout.palette.begin(), layout.palette.end()));
    }
    if (!layout.paletteAlpha.empty()) {
        AddChunk(out, "tRNS", std::string(layout.paletteAlpha.begin(), layout.paletteAlpha.end()));
    } else if (layout.hasTransparentColor) {
        // The samples take 16 bits each whatever the image's depth: 2 bytes for gray, 6 for RGB.
        std::string color;
        if (layout.colorType == kPngGray) {
            PutBe16(color, layout.transparentGray);
        } else {
            PutBe16(color, layout.transparentRed);
            PutBe16(color, layout.transparentGreen);
            PutBe16(color, layout.transparentBlue);
        }
        AddChunk(out, "tRNS", color);
    }
    // All image data goes into a single IDAT chunk, however many stored blocks it holds.
    AddChunk(out, "IDAT", ZlibStored(Scanlines(layout, bitsPerPixel)));
    AddChunk(out, "IEND", "");
    return out;
}

}  // namespace ostrake::test
