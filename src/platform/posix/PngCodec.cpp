// PNG decoding and encoding through libpng.
#include "platform/PngCodec.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <new>

#include "platform/FileSystem.h"

namespace ostrake {

namespace {

// libpng's own handlers print to stderr; these report nothing and keep the error return.
void OnPngError(png_structp png, png_const_charp /*message*/) {
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

void OnPngRead(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<CReadFile*>(png_get_io_ptr(png));
    if (file->Read(data, length) != length) {
        png_error(png, "unexpected end of file");
    }
}

// The read and info structures of one decode, destroyed with this object.
class CPngReader {
public:
    CPngReader() {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
        if (m_png != nullptr) {
            m_info = png_create_info_struct(m_png);
        }
    }
    ~CPngReader() {
        if (m_png != nullptr) {
            png_destroy_read_struct(&m_png, m_info != nullptr ? &m_info : nullptr, nullptr);
        }
    }
    CPngReader(const CPngReader&) = delete;
    CPngReader& operator=(const CPngReader&) = delete;

    bool IsValid() const { return m_info != nullptr; }
    png_structp Png() const { return m_png; }
    png_infop Info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

// Reads the header and states the transforms: palette and low-depth gray expanded,
// transparency as alpha, 16-bit samples reduced to 8 bits, colours in blue, green, red order.
// False on a libpng error, including a side beyond maxSide, which libpng refuses as it reads
// the header, before anything is decoded. A libpng error longjmps back here, so nothing in
// this function may own a resource.
bool ReadPngHeader(png_structp png, png_infop info, CReadFile* file, int signatureBytes,
                   std::int32_t maxSide, int& passes) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_read_fn(png, file, OnPngRead);
    png_set_sig_bytes(png, signatureBytes);
    png_set_user_limits(png, static_cast<png_uint_32>(maxSide), static_cast<png_uint_32>(maxSide));
    png_read_info(png, info);
    png_set_expand(png);
    png_set_bgr(png);
    png_set_strip_16(png);
    passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// Decodes the rows first to last into rows, each already rowBytes long; an interlaced image
// visits every row once per pass. Then reads the rest of the file up to its end chunk. False
// on a libpng error (longjmp as above).
bool ReadPngRows(png_structp png, png_infop info, std::vector<std::vector<std::uint8_t>>& rows,
                 int passes) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (std::vector<std::uint8_t>& row : rows) {
            png_read_row(png, row.data(), nullptr);
        }
    }
    png_read_end(png, info);
    return true;
}

// Decodes the next row into row, which is as long as libpng's row bytes (longjmp as above).
bool ReadPngRow(png_structp png, std::uint8_t* row) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_row(png, row, nullptr);
    return true;
}

// Reads the rest of the file up to its end chunk (longjmp as above).
bool ReadPngEnd(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_end(png, info);
    return true;
}

void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::string*>(png_get_io_ptr(png));
    bytes->append(reinterpret_cast<const char*>(data), length);
}

void OnPngFlush(png_structp /*png*/) {}

// True when rows of indices look like noise that deflate cannot shrink by more than about one
// per cent: nearly eight bits of information a byte by their counts, and almost no byte that
// repeats the one before it (which runs would take). Deflating such a picture costs far more
// than writing it as it is. Every eighth row tells: a wrong guess costs only size.
bool LooksIncompressible(png_bytepp rows, std::int32_t width, std::int32_t height) {
    // Four tables of counts, a byte of every four each: increments of one table would wait on
    // each other.
    std::array<std::array<std::uint32_t, 256>, 4> counts{};
    std::uint64_t repeats = 0;
    std::int32_t sampled = 0;
    for (std::int32_t y = 0; y < height; y += 8, ++sampled) {
        const png_bytep row = rows[y];
        for (std::int32_t x = 0; x < width; ++x) {
            ++counts[static_cast<std::size_t>(x & 3)][row[x]];
        }
        // Apart from the counts, so that it runs many bytes a step.
        for (std::int32_t x = 1; x < width; ++x) {
            repeats += row[x] == row[x - 1] ? 1 : 0;
        }
    }
    const double total = static_cast<double>(width) * sampled;
    double bits = 0;
    for (std::size_t value = 0; value < 256; ++value) {
        const std::uint32_t count =
            counts[0][value] + counts[1][value] + counts[2][value] + counts[3][value];
        if (count != 0) {
            bits -= count * std::log2(count / total);
        }
    }
    return bits >= 7.9 * total && static_cast<double>(repeats) < 0.01 * total;
}

// Encodes the rows into bytes. A libpng error longjmps back here, so nothing in this function
// may own a resource.
// colours null: rows of red, green, blue samples; else rows of indices into the 256 colours.
bool EncodePng(png_structp png, png_infop info, std::int32_t width, std::int32_t height,
               png_colorp colours, png_bytepp rows, std::string* bytes) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, bytes, OnPngWrite, OnPngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colours != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The fastest deflate. Of its matches, a texture page at its own size holds few (it is
    // noisy), and looking for them is most of a report's time: runs of one byte only. An
    // enlarged page repeats its rows, which only matches a row back take.
    png_set_compression_level(png, 1);
    if (colours != nullptr) {
        png_set_PLTE(png, info, colours, 256);
        // Filters seldom pay on palette indices and cost a trial of each per row.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        const bool enlarged =
            height > 1 && std::equal(rows[0], rows[0] + width, static_cast<png_bytep>(rows[1]));
        if (!enlarged) {
            if (LooksIncompressible(rows, width, height)) {
                png_set_compression_level(png, 0);
            } else {
                png_set_compression_strategy(png, Z_RLE);
            }
        }
    } else {
        // One filter for every row: on photographic and enlarged pictures Paeth compresses about
        // as well as trying all five per row, in a third of the time; a repeated row becomes
        // zeros, which runs take.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
        png_set_compression_strategy(png, Z_RLE);
    }
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

struct CPngWriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~CPngWriteStructs() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

}  // namespace

bool DecodePng(CReadFile& file, int signatureBytes, std::int32_t maxSide, std::int64_t maxPixels,
               CPngPixels& pixels) {
    CPngReader reader;
    int passes = 1;
    if (!reader.IsValid() ||
        !ReadPngHeader(reader.Png(), reader.Info(), &file, signatureBytes, maxSide, passes)) {
        return false;
    }
    const png_uint_32 width = png_get_image_width(reader.Png(), reader.Info());
    const png_uint_32 height = png_get_image_height(reader.Png(), reader.Info());
    const std::size_t rowBytes = png_get_rowbytes(reader.Png(), reader.Info());
    pixels.channels = png_get_channels(reader.Png(), reader.Info());
    if (width > static_cast<png_uint_32>(maxSide) || height > static_cast<png_uint_32>(maxSide) ||
        std::int64_t{width} * std::int64_t{height} > maxPixels ||
        rowBytes < std::size_t{width} * static_cast<std::size_t>(pixels.channels)) {
        return false;
    }
    pixels.width = static_cast<std::int32_t>(width);
    pixels.height = static_cast<std::int32_t>(height);
    std::vector<std::vector<std::uint8_t>>& rows = pixels.rows;
    try {
        if (passes > 1) {
            // Every pass adds pixels to every row, so an interlaced picture is held whole.
            rows.assign(height, std::vector<std::uint8_t>(rowBytes));
            return ReadPngRows(reader.Png(), reader.Info(), rows, passes);
        }
        // One row at a time: a file whose data ends early fails having allocated only the
        // rows it held.
        rows.reserve(height);
        for (png_uint_32 y = 0; y < height; ++y) {
            rows.emplace_back(rowBytes);
            if (!ReadPngRow(reader.Png(), rows.back().data())) {
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return ReadPngEnd(reader.Png(), reader.Info());
}

namespace {

// Encodes rows of bytesPerPixel samples each (palette indices when colours is given, else red,
// green, blue).
bool EncodeSamples(std::int32_t width, std::int32_t height, std::size_t bytesPerPixel,
                   const png_byte* samples, png_colorp colours, std::string& bytes) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        // libpng's writer copies every row before it filters it: the rows are only read.
        rows[y] = const_cast<png_bytep>(samples + y * rowBytes);
    }
    // Room for the file of indices that do not deflate (a texture page is noisy), so that it is
    // not copied as it grows. Colour pictures deflate far below their samples' size: holding
    // that much would only move the heap's top to and fro.
    if (bytesPerPixel == 1) {
        bytes.reserve(bytes.size() + rows.size() * (rowBytes + 1) * 1025 / 1024 + 2048);
    }
    CPngWriteStructs structs;
    structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (structs.png == nullptr) {
        return false;
    }
    structs.info = png_create_info_struct(structs.png);
    return structs.info != nullptr &&
           EncodePng(structs.png, structs.info, width, height, colours, rows.data(), &bytes);
}

}  // namespace

bool EncodeIndexedPng(std::int32_t width, std::int32_t height,
                      const std::array<std::uint32_t, 256>& palette,
                      const std::vector<std::uint8_t>& indices, std::string& bytes) {
    std::array<png_color, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i].red = static_cast<png_byte>(palette[i] >> 16);
        colours[i].green = static_cast<png_byte>(palette[i] >> 8);
        colours[i].blue = static_cast<png_byte>(palette[i]);
    }
    return EncodeSamples(width, height, 1, indices.data(), colours.data(), bytes);
}

bool EncodeRgbPng(std::int32_t width, std::int32_t height, const std::vector<std::uint32_t>& rgb,
                  std::string& bytes) {
    std::vector<png_byte> samples(rgb.size() * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        samples[3 * i] = static_cast<png_byte>(rgb[i] >> 16);
        samples[3 * i + 1] = static_cast<png_byte>(rgb[i] >> 8);
        samples[3 * i + 2] = static_cast<png_byte>(rgb[i]);
    }
    return EncodeSamples(width, height, 3, samples.data(), nullptr, bytes);
}

}  // namespace ostrake
