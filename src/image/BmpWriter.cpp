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

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFFu));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFFu));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    PutU16(out, value & 0xFFFFu);
    PutU16(out, value >> 16);
}

}  // namespace

CBmpWriter::CBmpWriter(int format, int width, int height)
    : m_format(format), m_width(std::max(width, 0)), m_height(std::max(height, 0)) {}

CBmpWriter::~CBmpWriter() = default;

void CBmpWriter::SetPalette(const std::uint32_t* palette) {
    for (std::size_t i = 0; i < 256; ++i) {
        for (std::size_t b = 0; b < 4; ++b) {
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
    const std::int64_t rowSize = w + (4 - w % 4) % 4;
    // The file size must fit the 32-bit size field.
    const std::int64_t maxPixelBytes = std::numeric_limits<std::uint32_t>::max() - kPixelOffset;
    if (rowSize > 0 && h > maxPixelBytes / rowSize) {
        return {FileFailure::Other, "Region too large for a bitmap"};
    }
    const std::int64_t fileSize = kPixelOffset + rowSize * h;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(kChunkSize + static_cast<std::size_t>(rowSize));
    bytes.push_back('B');
    bytes.push_back('M');
    PutU32(bytes, static_cast<std::uint32_t>(fileSize));
    PutU16(bytes, 0);
    PutU16(bytes, 0);
    PutU32(bytes, static_cast<std::uint32_t>(kPixelOffset));
    PutU32(bytes, static_cast<std::uint32_t>(kInfoHeaderSize));
    PutU32(bytes, static_cast<std::uint32_t>(w));
    PutU32(bytes, static_cast<std::uint32_t>(h));
    PutU16(bytes, 1);
    PutU16(bytes, 8);
    PutU32(bytes, 0);
    PutU32(bytes, 0);
    PutU32(bytes, kPixelsPerMetre);
    PutU32(bytes, kPixelsPerMetre);
    PutU32(bytes, 0);
    PutU32(bytes, 0);
    bytes.insert(bytes.end(), m_palette.begin(), m_palette.end());

    CReplacementFile file(path, WriteMode::Binary, target);
    if (!file.IsOpen()) {
        return file.Opened();
    }
    bool ok = true;
    // Only the part of each row that lies on the page is copied; the rest stays index 0.
    const std::int64_t copyX0 = std::clamp<std::int64_t>(box.m_x0, 0, m_width);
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
