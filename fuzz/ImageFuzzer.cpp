// Fuzz target: ReadImage on a file holding the input, then every pixel of every accepted image
// read with GetPixel and again row by row with GetPixels, which must agree. No size is capped
// here: the readers themselves must keep the work within what the file can hold (sides of at
// most kMaxImageSide and at most kMaxImagePixels pixels, bitmap rows not far past the end of the
// file), and a header that claims more must be refused quickly.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "image/Image.h"

namespace ostrake::fuzz {
namespace {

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
    Check(width <= kMaxImageSide && height <= kMaxImageSide, "an image's sides are bounded");
    Check(std::int64_t{width} * height <= kMaxImagePixels, "an image's pixels are bounded");
    std::vector<std::uint32_t> row;
    for (std::int32_t y = 0; y < height; ++y) {
        CheckRow(image, y, 0, width, row);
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
