// Fuzz target: ReadImage on a file holding the input, then every pixel read with GetPixel and
// again row by row with GetPixels, which must agree. Images of more than kMaxPixels pixels are
// read at their corners and in one middle row only, so a huge declared height costs little time
// but its rows past the end of the file are still read. (A bitmap row is never larger than the
// file, so the width of an accepted bitmap is bounded by the input's size.)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "image/Image.h"

namespace ostrake::fuzz {
namespace {

constexpr std::int64_t kMaxPixels = 4 * 1024 * 1024;

void CheckRow(CImage& image, std::int32_t y, std::int32_t x0, std::int32_t count,
              std::vector<std::uint32_t>& row) {
    row.resize(static_cast<std::size_t>(count));
    image.GetPixels(x0, y, count, row.data());
    for (std::int32_t i = 0; i < count; ++i) {
        Check(image.GetPixel(x0 + i, y) == row[static_cast<std::size_t>(i)],
              "GetPixels gives what GetPixel gives");
    }
}

void ReadPixels(CImage& image) {
    const std::int32_t width = image.GetWidth();
    const std::int32_t height = image.GetHeight();
    Check(width >= 0 && height >= 0, "an image's size is not negative");
    if (width == 0 || height == 0) {
        return;
    }
    std::vector<std::uint32_t> row;
    if (std::int64_t{width} * height <= kMaxPixels) {
        for (std::int32_t y = 0; y < height; ++y) {
            CheckRow(image, y, 0, width, row);
        }
        return;
    }
    const std::int32_t edge = std::min<std::int32_t>(width, 16);
    const std::int32_t rows[] = {0, height / 2, height - 1, 0};
    for (const std::int32_t y : rows) {
        CheckRow(image, y, 0, edge, row);
        CheckRow(image, y, width - edge, edge, row);
    }
}

}  // namespace
}  // namespace ostrake::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostrake;
    fuzz::CMemoryFileSystem files;
    CScopedFileSystem scoped(files);
    files.AddFile("/images/(0--8)(0--8).bmp",
                  std::string(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<CImage> image = ReadImage("/images/(0--8)(0--8).bmp");
    if (image) {
        fuzz::ReadPixels(*image);
    }
    return 0;
}
