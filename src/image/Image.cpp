/*
 * Reads BMP and PNG pictures through one pixel interface. ReadImage looks at the first 8 bytes and
 * hands the file to the matching class, whose Open must succeed before any pixel is read. A bitmap
 * keeps its file and loads a row when a pixel outside the cached row is asked for, so even a plain
 * read changes the cache and the file position. A PNG is decoded whole in Open and then served
 * from memory. Both turn y around where needed so that row 0 is the bottom one.
 */
#include "image/Image.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "platform/FileSystem.h"
#include "platform/PngCodec.h"

namespace ostrake {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kPaletteSize = 1024;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Each byte is widened before its shift: p[3] << 24 as a plain int could run into the sign bit.
std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::int32_t LeSigned32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(Le32(p));
}

// Takes bytes in blue, green, red order and leaves bits 24 to 31 zero, so the PNG code can OR in
// an alpha value.
std::uint32_t Rgb(const std::uint8_t* bgr) {
    return std::uint32_t{bgr[2]} << 16 | std::uint32_t{bgr[1]} << 8 | bgr[0];
}

}  // namespace

void CImage::GetPixels(std::int32_t x, std::int32_t y, std::int32_t count, std::uint32_t* out) {
    for (std::int32_t i = 0; i < count; ++i) {
        out[i] = GetPixel(x + i, y);
    }
}

// ---------------------------------------------------------------------------------------------
// CImageBMP

CImageBMP::~CImageBMP() = default;

bool CImageBMP::Open(std::unique_ptr<CReadFile> file) {
    m_file = std::move(file);
    // ReadImage has already consumed the signature bytes, so the headers are read again from the
    // start.
    if (!m_file || !m_file->Seek(0)) {
        return false;
    }
    std::uint8_t headers[kFileHeaderSize + kInfoHeaderSize];
    if (m_file->Read(headers, sizeof headers) != sizeof headers) {
        return false;
    }
    m_position = sizeof headers;
    // Fields are taken by byte offset because the structs' layout in memory need not match the
    // packed headers in the file.
    const std::uint8_t* f = headers;
    m_fileHeader.type = Le16(f);
    m_fileHeader.size = Le32(f + 2);
    m_fileHeader.reserved = Le32(f + 6);
    m_fileHeader.offBits = Le32(f + 10);
    const std::uint8_t* i = headers + kFileHeaderSize;
    m_infoHeader.size = Le32(i);
    m_infoHeader.width = LeSigned32(i + 4);
    m_infoHeader.height = LeSigned32(i + 8);
    m_infoHeader.planes = Le16(i + 12);
    m_infoHeader.bitCount = Le16(i + 14);
    m_infoHeader.compression = Le32(i + 16);
    m_infoHeader.sizeImage = Le32(i + 20);
    m_infoHeader.xPelsPerMeter = LeSigned32(i + 24);
    m_infoHeader.yPelsPerMeter = LeSigned32(i + 28);
    m_infoHeader.clrUsed = Le32(i + 32);
    m_infoHeader.clrImportant = Le32(i + 36);

    // The palette is read straight after these 54 bytes, which is right only for a 40-byte info
    // header.
    if (f[0] != 'B' || f[1] != 'M' || m_infoHeader.size != kInfoHeaderSize) {
        return false;
    }
    const int bits = m_infoHeader.bitCount;
    if ((bits != 8 && bits != 24) || m_infoHeader.compression != 0) {
        return false;
    }
    // A negative height stores the rows top first. Width 0 or a negative width describes no
    // picture, and nothing beyond the largest replacement image is taken at its word.
    const std::int64_t width = m_infoHeader.width;
    const std::int64_t storedHeight = m_infoHeader.height;
    // In 64 bits even the lowest 32-bit height can be negated without overflow. A height of 0
    // passes the checks below and gives a picture without rows.
    const std::int64_t height = storedHeight < 0 ? -storedHeight : storedHeight;
    if (width <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        width * height > kMaxImagePixels) {
        return false;
    }
    m_height = static_cast<std::int32_t>(height);
    m_topDown = storedHeight < 0;

    if (bits == 8) {
        // Always 256 entries, whatever the colours-used field says.
        const std::size_t got = m_file->Read(m_palette.data(), kPaletteSize);
        std::fill(m_palette.begin() + static_cast<std::ptrdiff_t>(got), m_palette.end(), 0);
        // After a full palette the position is 54 + 1024 = 1078; if the pixel data starts there,
        // the first stored row needs no seek. After a short read the position counts as unknown,
        // which forces one.
        m_position = got == kPaletteSize ? m_position + kPaletteSize : -1;
        for (std::size_t n = 0; n < m_paletteArgb.size(); ++n) {
            // The fourth byte of an entry lands in bits 24 to 31, while pixels of a 24-bit bitmap
            // have zero there.
            m_paletteArgb[n] = Le32(&m_palette[n * 4]);
        }
    }

    // Rows are padded to a multiple of 4 bytes; with the sides bounded, no row offset
    // (pixel data offset + row x row size) comes near overflowing 64 bits.
    const std::int64_t pixelBytes = bits == 24 ? 3 * width : width;
    // A 24-bit row of width 5 has 15 pixel bytes and takes 16 in the file.
    const std::int64_t rowSize = pixelBytes + (4 - pixelBytes % 4) % 4;
    // Every row the header declares must lie inside the file (the padding of the last may be
    // missing): a header that declares more is corrupt, and taking it at its word would read,
    // and digest, rows that are not there.
    const std::int64_t fileSize = m_file->Size();
    // For 8 bits, width 5, height 3 and data at 1078, the rows take 8 bytes each and the end is
    // 1078 + 2 * 8 + 5 = 1099.
    const std::int64_t declaredEnd =
        height == 0 ? std::int64_t{m_fileHeader.offBits}
                    : std::int64_t{m_fileHeader.offBits} + (height - 1) * rowSize + pixelBytes;
    // A negative file size skips this check; LoadRow still fills whatever it cannot read with
    // zeros.
    if (fileSize >= 0 && declaredEnd > fileSize) {
        return false;
    }
    try {
        m_row.resize(static_cast<std::size_t>(rowSize));
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_rowSize = static_cast<std::int32_t>(rowSize);
    // No valid y equals -2, so the first access is bound to load its row.
    m_cachedRow = -2;
    return true;
}

void CImageBMP::LoadRow(std::int32_t y) {
    // Rows read in file order, and a first row that follows the palette, need no seek.
    const std::int64_t stored = m_topDown ? std::int64_t{m_height} - 1 - y : y;
    // Here stored counts rows in file order: in a top-down bitmap of height 3, y = 0 is stored row
    // 2.
    const std::int64_t offset = std::int64_t{m_fileHeader.offBits} + stored * m_rowSize;
    const bool positioned = offset == m_position || m_file->Seek(offset);
    const std::size_t got = positioned ? m_file->Read(m_row.data(), m_row.size()) : 0;
    // Whatever the file does not hold reads as zero, never as the previous row.
    std::fill(m_row.begin() + static_cast<std::ptrdiff_t>(got), m_row.end(), 0);
    // The row counts as cached even when reading failed, so it stays zero and is not tried again
    // until another row has been loaded.
    m_cachedRow = y;
    // Only a complete read leaves a known position; after a short one, such as a last row without
    // its padding, the next load has to seek.
    m_position = positioned && got == m_row.size() ? offset + m_rowSize : -1;
}

std::uint32_t CImageBMP::GetPixel(std::int32_t x, std::int32_t y) {
    if (y != m_cachedRow) {
        LoadRow(y);
    }
    const std::size_t at = static_cast<std::size_t>(x);
    if (m_infoHeader.bitCount == 24) {
        return Rgb(&m_row[at * 3]);
    }
    return m_paletteArgb[m_row[at]];
}

// Loads the row and tests the depth once for the whole run. A negative count would become a huge
// size_t, so callers must not pass one.
void CImageBMP::GetPixels(std::int32_t x, std::int32_t y, std::int32_t count, std::uint32_t* out) {
    if (y != m_cachedRow) {
        LoadRow(y);
    }
    const std::size_t n = static_cast<std::size_t>(count);
    if (m_infoHeader.bitCount == 24) {
        const std::uint8_t* p = m_row.data() + static_cast<std::size_t>(x) * 3;
        for (std::size_t k = 0; k < n; ++k, p += 3) {
            out[k] = Rgb(p);
        }
    } else {
        const std::uint8_t* p = m_row.data() + static_cast<std::size_t>(x);
        for (std::size_t k = 0; k < n; ++k) {
            out[k] = m_paletteArgb[p[k]];
        }
    }
}

// The pointer refers to a member and is valid only as long as the image lives.
const std::array<std::uint32_t, 256>* CImageBMP::GetPalette() const {
    return m_infoHeader.bitCount == 8 ? &m_paletteArgb : nullptr;
}

// Call this only when GetPalette is not null: the row of a 24-bit bitmap holds colour bytes, not
// indices.
void CImageBMP::GetIndices(std::int32_t y, std::uint8_t* out) {
    if (y != m_cachedRow) {
        LoadRow(y);
    }
    // Copying width bytes rather than the whole row leaves the padding out.
    std::copy_n(m_row.data(), m_infoHeader.width, out);
}

// ---------------------------------------------------------------------------------------------
// CImagePNG

CImagePNG::~CImagePNG() = default;

bool CImagePNG::Open(CReadFile& file, int signatureBytes) {
    CPngPixels pixels;
    if (!DecodePng(file, signatureBytes, kMaxImageSide, kMaxImagePixels, pixels)) {
        return false;
    }
    // The members are set only after decoding succeeded, so a failed Open leaves them as they
    // were.
    m_width = pixels.width;
    m_height = pixels.height;
    m_channels = pixels.channels;
    m_rows = std::move(pixels.rows);
    return true;
}

// Going through GetPixels keeps the handling of channel counts in one place.
std::uint32_t CImagePNG::GetPixel(std::int32_t x, std::int32_t y) {
    std::uint32_t pixel = 0;
    GetPixels(x, y, 1, &pixel);
    return pixel;
}

void CImagePNG::GetPixels(std::int32_t x, std::int32_t y, std::int32_t count, std::uint32_t* out) {
    const std::size_t n = static_cast<std::size_t>(count);
    // The rows are held top row first; y = 0 is the bottom row.
    const std::vector<std::uint8_t>& row = m_rows[static_cast<std::size_t>(m_height - 1 - y)];
    const std::uint8_t* p =
        row.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(m_channels);
    // The channel count fixes the bytes of a pixel: gray; gray and alpha; blue, green, red; or
    // these three and alpha.
    switch (m_channels) {
        case 1:
            for (std::size_t k = 0; k < n; ++k, p += 1) {
                // Multiplying by 0x010101 copies the gray value into all three colours: 0x80 gives
                // 0xFF808080.
                out[k] = kOpaqueBlack | p[0] * 0x010101u;
            }
            break;
        case 2:
            for (std::size_t k = 0; k < n; ++k, p += 2) {
                out[k] = std::uint32_t{p[1]} << 24 | p[0] * 0x010101u;
            }
            break;
        case 3:
            for (std::size_t k = 0; k < n; ++k, p += 3) {
                out[k] = kOpaqueBlack | Rgb(p);
            }
            break;
        case 4:
            for (std::size_t k = 0; k < n; ++k, p += 4) {
                out[k] = std::uint32_t{p[3]} << 24 | Rgb(p);
            }
            break;
        default:
            std::fill(out, out + n, kOpaqueBlack);
            break;
    }
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<CImage> ReadImage(const std::string& path) {
    return ReadImage(GetFileSystem().OpenRead(path).file);
}

std::unique_ptr<CImage> ReadImage(std::unique_ptr<CReadFile> file) {
    if (!file) {
        return nullptr;
    }
    std::uint8_t signature[8] = {};
    const std::size_t got = file->Read(signature, sizeof signature);
    if (got >= 2 && signature[0] == 'B' && signature[1] == 'M') {
        // A bitmap or nothing: the image owns the file from here on.
        auto image = std::make_unique<CImageBMP>();
        if (!image->Open(std::move(file))) {
            return nullptr;
        }
        return image;
    }
    // All 8 bytes must have been read, since a shorter file leaves zeros in the rest of the array.
    if (got == sizeof signature && std::memcmp(signature, kPngSignature, sizeof signature) == 0) {
        auto image = std::make_unique<CImagePNG>();
        // Unlike the bitmap, this image only borrows the file, which is already past the
        // signature; it closes when this function returns.
        if (!image->Open(*file, static_cast<int>(sizeof signature))) {
            return nullptr;
        }
        return image;
    }
    return nullptr;
}

}  // namespace ostrake
