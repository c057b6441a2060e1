// Reading BMP and PNG files pixel by pixel in one form, the 32-bit ARGB value
// alpha << 24 | red << 16 | green << 8 | blue, with y = 0 the bottom row of the picture.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ostrake {

class CReadFile;

// The largest width or height read: no replacement image comes near it, and a header that
// declares more is corrupt or hostile.
constexpr std::int32_t kMaxImageSide = 16384;
// The largest number of pixels read (8192 x 8192, a page at 32 times its size): a picture is
// held whole where an operation needs it whole, at 4 bytes a pixel.
constexpr std::int64_t kMaxImagePixels = std::int64_t{8192} * 8192;

// A picture whose pixels are read in the ARGB form. No accessor checks its arguments: callers
// keep to 0 <= x < GetWidth() and 0 <= y < GetHeight().
class CImage {
public:
    CImage() = default;
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    virtual bool HasAlpha() const { return false; }
    virtual std::uint32_t GetPixel(std::int32_t x, std::int32_t y) = 0;
    virtual std::int32_t GetHeight() const = 0;
    virtual std::int32_t GetWidth() const = 0;
    virtual ~CImage() = default;

    // Writes the count pixels (x, y) .. (x + count - 1, y) to out: the values GetPixel gives,
    // without a call per pixel.
    virtual void GetPixels(std::int32_t x, std::int32_t y, std::int32_t count, std::uint32_t* out);

    // For a picture stored as indices into a palette: the palette, whose entries are what
    // GetPixel gives for each index; null for any other picture.
    virtual const std::array<std::uint32_t, 256>* GetPalette() const { return nullptr; }
    // For a picture with a palette: writes the GetWidth() indices of row y to out.
    virtual void GetIndices(std::int32_t /*y*/, std::uint8_t* /*out*/) {}
};

// An uncompressed bitmap of 8 (palette) or 24 bits with a 40-byte info header, rows stored
// bottom-up or (negative height) top-down. The file stays open and one row is cached, so rows
// read in the order the file stores them cost no seek.
class CImageBMP : public CImage {
public:
    CImageBMP() = default;
    ~CImageBMP() override;

    // Takes over the file, which from then on closes with this object, whether or not Open
    // succeeds. True when the headers describe an acceptable bitmap and the row buffer exists;
    // false for a file too short for both headers, another info header size, a depth other
    // than 8 or 24 bits, compression, a width below 1, a side beyond kMaxImageSide, more than
    // kMaxImagePixels pixels, a row the
    // header declares that does not lie inside the file (the last row's padding may be
    // missing), or a row buffer that cannot be allocated.
    bool Open(std::unique_ptr<CReadFile> file);

    std::uint32_t GetPixel(std::int32_t x, std::int32_t y) override;
    std::int32_t GetHeight() const override { return m_height; }
    std::int32_t GetWidth() const override { return m_infoHeader.width; }
    void GetPixels(std::int32_t x, std::int32_t y, std::int32_t count, std::uint32_t* out) override;
    // The palette of an 8-bit bitmap.
    const std::array<std::uint32_t, 256>* GetPalette() const override;
    void GetIndices(std::int32_t y, std::uint8_t* out) override;

private:
    struct FileHeader {
        std::uint16_t type = 0;
        std::uint32_t size = 0;
        std::uint32_t reserved = 0;
        std::uint32_t offBits = 0;
    };
    struct InfoHeader {
        std::uint32_t size = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::uint16_t planes = 0;
        std::uint16_t bitCount = 0;
        std::uint32_t compression = 0;
        std::uint32_t sizeImage = 0;
        std::int32_t xPelsPerMeter = 0;
        std::int32_t yPelsPerMeter = 0;
        std::uint32_t clrUsed = 0;
        std::uint32_t clrImportant = 0;
    };

    // Makes row y the cached row; bytes the file does not hold read as zero.
    void LoadRow(std::int32_t y);

    std::unique_ptr<CReadFile> m_file;
    FileHeader m_fileHeader;
    InfoHeader m_infoHeader;
    std::int32_t m_height = 0;  // the number of rows, whichever way they are stored
    bool m_topDown = false;
    std::int32_t m_rowSize = 0;
    std::int32_t m_cachedRow = -2;
    std::vector<std::uint8_t> m_row;
    std::array<std::uint8_t, 1024> m_palette{};
    // The palette entries as ARGB values, and the file position when it is known (else -1).
    std::array<std::uint32_t, 256> m_paletteArgb{};
    std::int64_t m_position = -1;
};

// A PNG file decoded by the system's library (libpng, or WIC on Windows) one row at a time into
// rows of its own (palette and low-depth gray expanded, transparency as alpha, 16-bit samples
// reduced to 8 bits, colours in blue, green, red order).
class CImagePNG : public CImage {
public:
    CImagePNG() = default;
    ~CImagePNG() override;

    // Decodes the rest of the file, of which signatureBytes bytes are already read. True when
    // the whole image was decoded up to its end chunk; false on any decoding error, a side
    // beyond kMaxImageSide or more than kMaxImagePixels pixels (refused from the header, before
    // decoding) or memory that cannot be had. The file is not closed here.
    bool Open(CReadFile& file, int signatureBytes);

    bool HasAlpha() const override { return m_channels == 4; }
    std::uint32_t GetPixel(std::int32_t x, std::int32_t y) override;
    std::int32_t GetHeight() const override { return m_height; }
    std::int32_t GetWidth() const override { return m_width; }
    void GetPixels(std::int32_t x, std::int32_t y, std::int32_t count, std::uint32_t* out) override;

private:
    std::vector<std::vector<std::uint8_t>> m_rows;  // top row first
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_channels = 0;
};

// Opens the file at path and reads it as a BMP or PNG file, decided by its first bytes (a file
// beginning "BM" is a bitmap or nothing). Null when the file cannot be opened or is not an
// acceptable image; nothing is reported. The file is closed when the image is destroyed (BMP)
// or before the return (PNG, and every failure).
std::unique_ptr<CImage> ReadImage(const std::string& path);
// The same for a file already open for reading.
std::unique_ptr<CImage> ReadImage(std::unique_ptr<CReadFile> file);

}  // namespace ostrake
