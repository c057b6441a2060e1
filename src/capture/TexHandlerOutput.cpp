/*
 * Drives the pages of one capture: every partition made here shares m_files, so region bitmaps
 * gather there across pages until Flush writes them. SetPalette has to run before OnDownload,
 * which hands the stored palette to the page.
 */
#include "capture/TexHandlerOutput.h"

#include <algorithm>
#include <utility>

namespace ostrake {

CTexHandlerOutput::CTexHandlerOutput(std::string folder)
    : m_folder(std::move(folder)), m_files(m_failures) {}

std::unique_ptr<CTexPartition> CTexHandlerOutput::CreatePartition(int format, int width, int height,
                                                                  int /*extra*/) {
    return std::make_unique<CTexPartitionOutput>(format, width, height, m_files);
}

void CTexHandlerOutput::OnDownload(CTexPartition& partition, const Md5Digest& digest,
                                   const std::uint8_t* pixels) {
    // Partitions of this handler are made by CreatePartition above.
    auto& page = static_cast<CTexPartitionOutput&>(partition);
    // StartPage sets the folder that GetPageFolder returns, so the insert must follow it.
    page.StartPage(GetMappingFile(), digest, m_palette.data(), pixels);
    m_pageFolders.insert(page.GetPageFolder());
}

void CTexHandlerOutput::Flush() {
    m_regionsWritten += m_files.Write();
}

void CTexHandlerOutput::SetPalette(const std::uint32_t* palette) {
    std::copy(palette, palette + m_palette.size(), m_palette.begin());
}

}  // namespace ostrake
