// The PNG builder, through libpng's write API (built where libpng is).
#include <png.h>

#include <csetjmp>
#include <cstddef>

#include "support/ImageBuilder.h"

namespace ostrake::test {
namespace {

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void OnFlush(png_structp /*png*/) {}

void OnError(png_structp png, png_const_charp /*message*/) {
    png_longjmp(png, 1);
}

// Nothing here owns a resource: a libpng error longjmps back into this function.
bool WritePng(png_structp png, png_infop info, const CPngLayout* layout, png_bytepp rows,
              png_colorp palette, std::string* out) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, out, OnWrite, OnFlush);
    png_set_IHDR(png, info, layout->width, layout->height, layout->bitDepth, layout->colorType,
                 layout->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!layout->palette.empty()) {
        png_set_PLTE(png, info, palette, static_cast<int>(layout->palette.size() / 3));
    }
    if (!layout->paletteAlpha.empty()) {
        png_set_tRNS(png, info, layout->paletteAlpha.data(),
                     static_cast<int>(layout->paletteAlpha.size()), nullptr);
    } else if (layout->hasTransparentColor) {
        png_color_16 color{};
        color.gray = layout->transparentGray;
        color.red = layout->transparentRed;
        color.green = layout->transparentGreen;
        color.blue = layout->transparentBlue;
        png_set_tRNS(png, info, nullptr, 0, &color);
    }
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

std::string BuildPng(const CPngLayout& layout) {
    std::vector<png_bytep> rows;
    for (const std::vector<std::uint8_t>& row : layout.rows) {
        rows.push_back(const_cast<png_bytep>(row.data()));
    }
    std::vector<png_color> palette;
    for (std::size_t i = 0; i + 2 < layout.palette.size(); i += 3) {
        palette.push_back(
            png_color{layout.palette[i], layout.palette[i + 1], layout.palette[i + 2]});
    }
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool written = info != nullptr && rows.size() == layout.height &&
                         WritePng(png, info, &layout, rows.data(), palette.data(), &out);
    png_destroy_write_struct(&png, &info);
    return written ? out : std::string();
}

}  // namespace ostrake::test
