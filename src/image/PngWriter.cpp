#include "image/PngWriter.h"

#include "platform/PngCodec.h"
#include "platform/ReplacementFile.h"

namespace ostrake {

CFileResult WritePngIndexed(const std::string& path, std::int32_t width, std::int32_t height,
                            const std::array<std::uint32_t, 256>& palette,
                            const std::vector<std::uint8_t>& indices) {
    if (width <= 0 || height <= 0 ||
        indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return {FileFailure::Other, "Picture size does not match its pixels"};
    }
    std::string bytes;
    if (!EncodeIndexedPng(width, height, palette, indices, bytes)) {
        return {FileFailure::Other, "The PNG encoder failed"};
    }
    CReplacementFile file(path, WriteMode::Binary);
    file.Write(bytes);
    return file.Commit();
}

CFileResult WritePngRgb(const std::string& path, std::int32_t width, std::int32_t height,
                        const std::vector<std::uint32_t>& rgb) {
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return {FileFailure::Other, "Picture size does not match its pixels"};
    }
    std::string bytes;
    if (!EncodeRgbPng(width, height, rgb, bytes)) {
        return {FileFailure::Other, "The PNG encoder failed"};
    }
    CReplacementFile file(path, WriteMode::Binary);
    file.Write(bytes);
    return file.Commit();
}

}  // namespace ostrake
