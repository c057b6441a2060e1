// CTexHandlerOutput: the texture handler of a capture. It writes the texture events of a level
// into a capture root: a page folder per page (by default named by the page key) holding
// "Complete.bmp" and the region bitmaps, starting each page from what the root already holds.
// The pages are merged in memory; Flush writes each region bitmap the level ends with once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "capture/TexHandler.h"
#include "capture/TexPartitionOutput.h"

namespace ostrake {

class CTexHandlerOutput : public CTexHandler {
public:
    // folder: the capture root, made beforehand by the operation that captures into it.
    explicit CTexHandlerOutput(std::string folder);

    std::unique_ptr<CTexPartition> CreatePartition(int format, int width, int height,
                                                   int extra) override;
    // Starts the partition's page with the capture root's pack model and the last palette.
    void OnDownload(CTexPartition& partition, const Md5Digest& digest,
                    const std::uint8_t* pixels) override;
    std::string GetFolder() const override { return m_folder; }
    void SetPalette(const std::uint32_t* palette) override;
    // Writes the region bitmaps the primitives so far decided on, then deletes the files they
    // replaced (failures are recorded). Primitives drawn afterwards start a new round.
    void Flush() override;

    // Every file or folder of the capture that could not be written, in the order met.
    CFileFailures& GetFailures() { return m_failures; }
    // The page folders started so far, and the region bitmaps Flush has written.
    std::vector<std::string> PageFolders() const {
        return {m_pageFolders.begin(), m_pageFolders.end()};
    }
    std::size_t RegionCount() const { return m_regionsWritten; }

private:
    std::string m_folder;
    std::array<std::uint32_t, 256> m_palette{};
    CFileFailures m_failures;
    CRegionFiles m_files;
    std::set<std::string> m_pageFolders;
    std::size_t m_regionsWritten = 0;
};

}  // namespace ostrake
