#include "image/PngWriter.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/PngCodec.h"
#include "platform/ReplacementFile.h"

namespace ostrake {
namespace {}  // namespace

bool HoldsBytes(const std::string& path, const std::string& bytes) {
    CFileSystem& fileSystem = GetFileSystem();
    if (fileSystem.IsLink(path)) {
        return false;
    }
    // A device, FIFO or socket is not opened: OpenRead refuses them without blocking.
    const COpened<CReadFile> opened = fileSystem.OpenRead(path);
    if (!opened || opened.file->Size() != static_cast<std::int64_t>(bytes.size())) {
        return false;
    }
    std::string held(bytes.size(), '\0');
    for (std::size_t done = 0; done < held.size();) {
        const std::size_t got = opened.file->Read(held.data() + done, held.size() - done);
        if (got == 0) {
            return false;
        }
        done += got;
    }
    return held == bytes;
}

CFileResult WritePngBytes(const std::string& path, const std::string& bytes, PendingTarget target) {
    // A picture that is already there as it would be written is left alone: a report made
    // again over pages that did not change writes only what did.
    if (target != PendingTarget::Unpublished && HoldsBytes(path, bytes)) {
        return {};
    }
    CReplacementFile file(path, WriteMode::Binary, target);
    file.Write(bytes);
    return file.Commit();
}

CFileResult EncodePngIndexed(std::int32_t width, std::int32_t height,
                             const std::array<std::uint32_t, 256>& palette,
                             const std::vector<std::uint8_t>& indices, std::string& bytes) {
    if (width <= 0 || height <= 0 ||
        indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return {FileFailure::Other, "Picture size does not match its pixels"};
    }
    if (!EncodeIndexedPng(width, height, palette, indices, bytes)) {
        return {FileFailure::Other, "The PNG encoder failed"};
    }
    return {};
}

CFileResult WritePngIndexed(const std::string& path, std::int32_t width, std::int32_t height,
                            const std::array<std::uint32_t, 256>& palette,
                            const std::vector<std::uint8_t>& indices) {
    std::string bytes;
    const CFileResult encoded = EncodePngIndexed(width, height, palette, indices, bytes);
    return encoded ? WritePngBytes(path, bytes) : encoded;
}

namespace {

// The picture (width pixels a row) as indices into at most 256 colours, in the order they first
// appear; false when it has more.
bool ToPalette(const std::vector<std::uint32_t>& rgb, std::size_t width,
               std::array<std::uint32_t, 256>& palette, std::vector<std::uint8_t>& indices) {
    // Open addressing on the colour; a used slot holds kUsed | index << 24 | colour.
    constexpr std::size_t kSlots = 1024;
    constexpr std::uint64_t kUsed = std::uint64_t{1} << 32;
    std::array<std::uint64_t, kSlots> slots{};
    std::size_t count = 0;
    indices.resize(rgb.size());
    std::uint32_t last = 0;
    std::uint8_t lastIndex = 0;
    for (std::size_t start = 0; start < rgb.size(); start += width) {
        // An enlarged picture repeats its rows: such a row repeats its indices.
        if (start != 0 && std::equal(rgb.begin() + static_cast<std::ptrdiff_t>(start),
                                     rgb.begin() + static_cast<std::ptrdiff_t>(start + width),
                                     rgb.begin() + static_cast<std::ptrdiff_t>(start - width))) {
            std::copy_n(indices.begin() + static_cast<std::ptrdiff_t>(start - width), width,
                        indices.begin() + static_cast<std::ptrdiff_t>(start));
            continue;
        }
        for (std::size_t i = start; i < start + width; ++i) {
            const std::uint32_t colour = rgb[i] & 0xFFFFFF;
            if (i == 0 || colour != last) {
                std::size_t slot = (colour * 2654435761U) >> 22;
                while (slots[slot] != 0 && (slots[slot] & 0xFFFFFF) != colour) {
                    slot = (slot + 1) % kSlots;
                }
                if (slots[slot] == 0) {
                    if (count == palette.size()) {
                        return false;
                    }
                    palette[count] = colour;
                    slots[slot] = kUsed | std::uint64_t{count} << 24 | colour;
                    ++count;
                }
                lastIndex = static_cast<std::uint8_t>(slots[slot] >> 24);
                last = colour;
            }
            indices[i] = lastIndex;
        }
    }
    return true;
}

}  // namespace

CFileResult EncodePngRgb(std::int32_t width, std::int32_t height,
                         const std::vector<std::uint32_t>& rgb, std::string& bytes) {
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return {FileFailure::Other, "Picture size does not match its pixels"};
    }
    // A picture of few colours is written with a palette: the same pixels in a third of the
    // bytes to deflate.
    std::array<std::uint32_t, 256> palette{};
    std::vector<std::uint8_t> indices;
    if (ToPalette(rgb, static_cast<std::size_t>(width), palette, indices)
            ? !EncodeIndexedPng(width, height, palette, indices, bytes)
            : !EncodeRgbPng(width, height, rgb, bytes)) {
        return {FileFailure::Other, "The PNG encoder failed"};
    }
    return {};
}

CFileResult WritePngRgb(const std::string& path, std::int32_t width, std::int32_t height,
                        const std::vector<std::uint32_t>& rgb) {
    std::string bytes;
    const CFileResult encoded = EncodePngRgb(width, height, rgb, bytes);
    return encoded ? WritePngBytes(path, bytes) : encoded;
}

}  // namespace ostrake
