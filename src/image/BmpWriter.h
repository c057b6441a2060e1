// CBmpWriter: holds one texture page (palette and palette-index pixels) and writes the page,
// or one rectangle of it, as an uncompressed 8-bit palette-indexed BMP file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "box/Box.h"
#include "platform/FileSystem.h"

namespace ostrake {

class CBmpWriter {
public:
    CBmpWriter(int format, int width, int height);
    virtual ~CBmpWriter();
    CBmpWriter(const CBmpWriter&) = delete;
    CBmpWriter& operator=(const CBmpWriter&) = delete;

    // 256 entries, each red << 16 | green << 8 | blue, stored as the colour table.
    void SetPalette(const std::uint32_t* palette);
    // Copies width x height palette indices, row-major, top row first.
    void SetPixels(const std::uint8_t* pixels);
    // Writes region (the whole page when null) to path, replacing any file of that name.
    // Success when the file was written completely; a failure with its reason (and the old
    // file untouched) when the format is not TEX_FORMAT_P8, no pixels are set, the size does not
    // fit a bitmap, or the file cannot be written. target tells whether a file of that name was
    // there when the caller looked.
    CFileResult Write(const std::string& path, const CBox* region,
                      PendingTarget target = PendingTarget::Unknown) const;

private:
    int m_format;
    int m_width;
    int m_height;
    // The colour table as the file stores it: four bytes an entry, blue first.
    std::array<std::uint8_t, 256 * 4> m_palette{};
    std::unique_ptr<std::uint8_t[]> m_pPixels;
};

}  // namespace ostrake
