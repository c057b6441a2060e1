#include "support/ImageBuilder.h"

#include <png.h>

#include <csetjmp>
#include <cstddef>

namespace ostrake::test {
namespace {

void PutLe16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutLe32(std::string& out, std::uint32_t value) {
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void OnFlush(png_structp /*png*/) {}

void OnError(png_structp png, png_const_charp /*message*/) {
    png_longjmp(png, 1);
}

// Nothing here owns a resource: a libpng error longjmps back into this function.
bool WritePng(png_structp png, png_infop info, const CPngSpec* spec, png_bytepp rows,
              png_colorp palette, std::string* out) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, out, OnWrite, OnFlush);
    png_set_IHDR(png, info, spec->width, spec->height, spec->bitDepth, spec->colorType,
                 spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec->palette.empty()) {
        png_set_PLTE(png, info, palette, static_cast<int>(spec->palette.size() / 3));
    }
    if (!spec->paletteAlpha.empty()) {
        png_set_tRNS(png, info, spec->paletteAlpha.data(),
                     static_cast<int>(spec->paletteAlpha.size()), nullptr);
    } else if (spec->hasTransparentColor) {
        png_color_16 color{};
        color.gray = spec->transparentGray;
        color.red = spec->transparentRed;
        color.green = spec->transparentGreen;
        color.blue = spec->transparentBlue;
        png_set_tRNS(png, info, nullptr, 0, &color);
    }
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

std::string BuildBmp(const CBmpSpec& spec) {
    const std::int64_t width = spec.width < 0 ? 0 : spec.width;
    const std::int64_t height = spec.height < 0 ? -std::int64_t{spec.height} : spec.height;
    const std::int64_t rowSize = (width * spec.bitsPerPixel + 31) / 32 * 4;
    const std::uint32_t paletteBytes = static_cast<std::uint32_t>(spec.palette.size() * 4);
    const std::uint32_t dataOffset = 14 + spec.infoHeaderSize + paletteBytes;

    std::string out = "BM";
    PutLe32(out, static_cast<std::uint32_t>(dataOffset + rowSize * height));
    PutLe32(out, 0);
    PutLe32(out, dataOffset);
    PutLe32(out, spec.infoHeaderSize);
    PutLe32(out, static_cast<std::uint32_t>(spec.width));
    PutLe32(out, static_cast<std::uint32_t>(spec.height));
    PutLe16(out, 1);
    PutLe16(out, spec.bitsPerPixel);
    PutLe32(out, spec.compression);
    PutLe32(out, static_cast<std::uint32_t>(rowSize * height));
    PutLe32(out, 2835);
    PutLe32(out, 2835);
    PutLe32(out, spec.colorsUsed);
    PutLe32(out, 0);
    out.append(spec.infoHeaderSize > 40 ? spec.infoHeaderSize - 40 : 0, '\0');
    for (std::uint32_t entry : spec.palette) {
        PutLe32(out, entry);
    }
    for (std::int64_t y = 0; y < height; ++y) {
        std::string row;
        for (std::int64_t x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * width + x);
            const std::uint32_t value = at < spec.pixels.size() ? spec.pixels[at] : 0;
            if (spec.bitsPerPixel == 24) {
                row.push_back(static_cast<char>(value & 0xFF));
                row.push_back(static_cast<char>((value >> 8) & 0xFF));
                row.push_back(static_cast<char>((value >> 16) & 0xFF));
            } else if (spec.bitsPerPixel == 8) {
                row.push_back(static_cast<char>(value & 0xFF));
            }
        }
        row.resize(static_cast<std::size_t>(rowSize), '\0');
        out += row;
    }
    return out;
}

std::string BuildPng(const CPngSpec& spec) {
    std::vector<png_bytep> rows;
    for (const std::vector<std::uint8_t>& row : spec.rows) {
        rows.push_back(const_cast<png_bytep>(row.data()));
    }
    std::vector<png_color> palette;
    for (std::size_t i = 0; i + 2 < spec.palette.size(); i += 3) {
        palette.push_back(png_color{spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
    }
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool written = info != nullptr && rows.size() == spec.height &&
                         WritePng(png, info, &spec, rows.data(), palette.data(), &out);
    png_destroy_write_struct(&png, &info);
    return written ? out : std::string();
}

}  // namespace ostrake::test
