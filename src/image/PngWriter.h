// Writing a palette-indexed picture (a texture page) as an 8-bit indexed PNG file through
// the system's PNG encoder, replacing the target only when the whole file is written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace ostrake {

// Writes width x height palette indices (row-major, top row first) with their 256 colours
// (0xRRGGBB) to path. Success when the file was written completely; a failure with its reason
// (any earlier file at path untouched) when the size does not match the indices, the encoder
// fails or the file cannot be written.
CFileResult WritePngIndexed(const std::string& path, std::int32_t width, std::int32_t height,
                            const std::array<std::uint32_t, 256>& palette,
                            const std::vector<std::uint8_t>& indices);

// The same in two steps, for a picture written to more than one path: its file's bytes, failing
// as WritePngIndexed does before it writes; then those bytes put at a path, unless path already
// holds them (target as for CReplacementFile; an Unpublished file is not looked at first).
CFileResult EncodePngIndexed(std::int32_t width, std::int32_t height,
                             const std::array<std::uint32_t, 256>& palette,
                             const std::vector<std::uint8_t>& indices, std::string& bytes);
CFileResult WritePngBytes(const std::string& path, const std::string& bytes,
                          PendingTarget target = PendingTarget::Unknown);

// True when path is a plain file (no link, device or FIFO) that holds exactly bytes.
bool HoldsBytes(const std::string& path, const std::string& bytes);

// Writes width x height colours (0xRRGGBB, row-major, top row first) to path as an 8-bit PNG,
// indexed when the picture has at most 256 colours and RGB otherwise; succeeds and fails as
// WritePngIndexed.
CFileResult WritePngRgb(const std::string& path, std::int32_t width, std::int32_t height,
                        const std::vector<std::uint32_t>& rgb);
// Its file's bytes, failing as WritePngRgb does before it writes.
CFileResult EncodePngRgb(std::int32_t width, std::int32_t height,
                         const std::vector<std::uint32_t>& rgb, std::string& bytes);

}  // namespace ostrake
