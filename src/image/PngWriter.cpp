#include "image/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <memory>

#include "platform/ReplacementFile.h"

namespace ostrake {
namespace {

void OnPngWriteError(png_structp png, png_const_charp /*message*/) {
    png_longjmp(png, 1);
}

void OnPngWriteWarning(png_structp /*png*/, png_const_charp /*message*/) {}

void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::string*>(png_get_io_ptr(png));
    bytes->append(reinterpret_cast<const char*>(data), length);
}

void OnPngFlush(png_structp /*png*/) {}

// Encodes the rows into bytes. A libpng error longjmps back here, so nothing in this function
// may own a resource.
bool EncodePng(png_structp png, png_infop info, std::int32_t width, std::int32_t height,
               png_colorp colours, png_bytepp rows, std::string* bytes) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, bytes, OnPngWrite, OnPngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 256);
    // Filters seldom pay on palette indices and cost a trial of each per row.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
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

bool WritePngIndexed(const std::string& path, std::int32_t width, std::int32_t height,
                     const std::array<std::uint32_t, 256>& palette,
                     const std::vector<std::uint8_t>& indices) {
    if (width <= 0 || height <= 0 ||
        indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return false;
    }
    std::array<png_color, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i].red = static_cast<png_byte>(palette[i] >> 16);
        colours[i].green = static_cast<png_byte>(palette[i] >> 8);
        colours[i].blue = static_cast<png_byte>(palette[i]);
    }
    std::vector<png_byte> samples(indices.begin(), indices.end());
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = samples.data() + y * static_cast<std::size_t>(width);
    }

    std::string bytes;
    {
        CPngWriteStructs structs;
        structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngWriteError,
                                              OnPngWriteWarning);
        if (structs.png == nullptr) {
            return false;
        }
        structs.info = png_create_info_struct(structs.png);
        if (structs.info == nullptr || !EncodePng(structs.png, structs.info, width, height,
                                                  colours.data(), rows.data(), &bytes)) {
            return false;
        }
    }
    CReplacementFile file(path, WriteMode::Binary);
    return file.IsOpen() && file.Write(bytes) && file.Commit();
}

}  // namespace ostrake
