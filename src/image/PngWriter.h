// Writing a picture as an 8-bit RGB PNG file through libpng, replacing the target only when the
// whole file is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrake {

// Writes width x height pixels (0xRRGGBB values, row-major, top row first) to path. True when
// the file was written completely; false (any earlier file at path untouched) when the size
// does not match the pixels, libpng fails or the file cannot be written.
bool WritePngRgb(const std::string& path, std::int32_t width, std::int32_t height,
                 const std::vector<std::uint32_t>& pixels);

}  // namespace ostrake
