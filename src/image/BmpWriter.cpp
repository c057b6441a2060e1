/*
 * Turns a held page of palette indices into an 8-bit BMP file. SetPixels has to run before Write,
 * which otherwise fails; a palette that was never set is written as zeros. Write checks the
 * region, lays out the headers and colour table in a byte buffer, then appends the rows bottom
 * first and hands the buffer to the replacement file whenever it reaches the chunk size. The
 * result of the closing Commit is the caller's answer.
 */
#include "image/BmpWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/ReplacementFile.h"

namespace ostrake {
namespace {

constexpr std::int64_t kFileHeaderSize = 14;
constexpr std::int64_t kInfoHeaderSize = 40;
constexpr std::int64_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize + 256 * 4;  // 1078
constexpr std::uint32_t kPixelsPerMetre = 3200;
// Rows are gathered into pieces of about this size before they are handed to the file.
constexpr std::size_t kChunkSize = 64 * 1024;

// Writes the size bytes of value at out, least significant first; returns the end.
std::uint8_t* PutLittle(std::uint8_t* out, std::uint32_t value, int size) {
    // 1078 (0x436) in four bytes comes out as 36 04 00 00.
    for (int b = 0; b < size; ++b) {
        *out++ = static_cast<std::uint8_t>(value >> (8 * b));
    }
    return out;
}

}  // namespace

// Negative sides become 0, so the conversion to size_t in SetPixels cannot turn them into a huge
// allocation.
CBmpWriter::CBmpWriter(int format, int width, int height)
    : m_format(format), m_width(std::max(width, 0)), m_height(std::max(height, 0)) {}

CBmpWriter::~CBmpWriter() = default;

void CBmpWriter::SetPalette(const std::uint32_t* palette) {
    for (std::size_t i = 0; i < 256; ++i) {
        for (std::size_t b = 0; b < 4; ++b) {
            // Entry 0x112233 is stored as 33 22 11 00, the form Write copies to the file
            // unchanged.
            m_palette[4 * i + b] = static_cast<std::uint8_t>(palette[i] >> (8 * b));
        }
    }
}

void CBmpWriter::SetPixels(const std::uint8_t* pixels) {
    const std::size_t size = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    m_pPixels = std::make_unique<std::uint8_t[]>(size);
    std::copy(pixels, pixels + size, m_pPixels.get());
}

CFileResult CBmpWriter::Write(const std::string& path, const CBox* region,
                              PendingTarget target) const {
    const CBox box = region != nullptr ? *region : CBox(0, m_width, 0, m_height);
    if (m_format != TEX_FORMAT_P8 || !m_pPixels) {
        return {FileFailure::Other, "No 8-bit page to write"};
    }
    const std::int64_t w = box.Width();
    const std::int64_t h = box.Height();
    if (w < 0 || h < 0) {
        return {FileFailure::Other, "Region of negative size"};
    }
    // Rows are padded to a multiple of 4: width 5 gives 5 + 3 = 8, and the outer % 4 keeps width 8
    // at 8 instead of 12.
    const std::int64_t rowSize = w + (4 - w % 4) % 4;
    // The file size must fit the 32-bit size field.
    const std::int64_t maxPixelBytes = std::numeric_limits<std::uint32_t>::max() - kPixelOffset;
    // Dividing keeps rowSize * h from overflowing before it is checked, and the first test avoids
    // a division by zero for a region of width 0.
    if (rowSize > 0 && h > maxPixelBytes / rowSize) {
        return {FileFailure::Other, "Region too large for a bitmap"};
    }
    const std::int64_t fileSize = kPixelOffset + rowSize * h;

    std::vector<std::uint8_t> bytes;
    // The buffer is flushed once it reaches kChunkSize, so it stays below that plus one row and
    // need not reallocate.
    bytes.reserve(kChunkSize + static_cast<std::size_t>(rowSize));
    std::uint8_t header[kFileHeaderSize + kInfoHeaderSize];
    std::uint8_t* out = header;
    *out++ = 'B';
    *out++ = 'M';
    out = PutLittle(out, static_cast<std::uint32_t>(fileSize), 4);
    out = PutLittle(out, 0, 4);  // two reserved words
    out = PutLittle(out, static_cast<std::uint32_t>(kPixelOffset), 4);
    out = PutLittle(out, static_cast<std::uint32_t>(kInfoHeaderSize), 4);
    out = PutLittle(out, static_cast<std::uint32_t>(w), 4);
    // A positive height declares the rows bottom first, which the loop below has to match.
    out = PutLittle(out, static_cast<std::uint32_t>(h), 4);
    out = PutLittle(out, 1, 2);  // planes
    out = PutLittle(out, 8, 2);  // bits per pixel
    out = PutLittle(out, 0, 4);  // no compression
    out = PutLittle(out, 0, 4);  // image size, none needed without compression
    out = PutLittle(out, kPixelsPerMetre, 4);
    out = PutLittle(out, kPixelsPerMetre, 4);
    out = PutLittle(out, 0, 4);  // colours used: all
    PutLittle(out, 0, 4);        // important colours: all
    bytes.insert(bytes.end(), header, header + sizeof header);
    bytes.insert(bytes.end(), m_palette.begin(), m_palette.end());

    CReplacementFile file(path, WriteMode::Binary, target);
    if (!file.IsOpen()) {
        return file.Opened();
    }
    bool ok = true;
    // Only the part of each row that lies on the page is copied; the rest stays index 0.
    const std::int64_t copyX0 = std::clamp<std::int64_t>(box.m_x0, 0, m_width);
    // A box from x = -2 to 6 on a page 4 wide copies columns 0 to 3 to offset 2 of an 8-byte row.
    const std::int64_t copyX1 = std::clamp<std::int64_t>(box.m_x1, 0, m_width);
    for (std::int64_t r = std::int64_t{box.m_y1} - 1; ok && r >= box.m_y0; --r) {
        const std::size_t rowStart = bytes.size();
        bytes.resize(rowStart + static_cast<std::size_t>(rowSize), 0);
        if (r >= 0 && r < m_height && copyX0 < copyX1) {
            const std::uint8_t* source = m_pPixels.get() + r * m_width + copyX0;
            std::memcpy(bytes.data() + rowStart + (copyX0 - box.m_x0), source,
                        static_cast<std::size_t>(copyX1 - copyX0));
        }
        if (bytes.size() >= kChunkSize) {
            ok = file.Write(bytes.data(), bytes.size());
            bytes.clear();
        }
    }
    if (ok && !bytes.empty()) {
        file.Write(bytes.data(), bytes.size());
    }
    return file.Commit();
}

}  // namespace ostrake
