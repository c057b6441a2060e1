/*
 * Routes texture events to the partition of their slot. Select sets m_pCurrent, through which
 * DrawPrimitive forwards; it does not own the partition, so it is cleared before that partition is
 * destroyed.
 */
#include "capture/TexHandler.h"

namespace ostrake {

CTexHandler::CTexHandler() = default;

CTexHandler::~CTexHandler() {
    m_pCurrent = nullptr;
    // Left to themselves, members are destroyed in reverse order of declaration, m_mapping before
    // m_partitions. The explicit resets end the partitions while the pack model still exists.
    for (std::unique_ptr<CTexPartition>& partition : m_partitions) {
        partition.reset();
    }
}

void CTexHandler::CreateTexture(unsigned index, int format, int width, int height, int extra) {
    if (index >= kNumSlots) {
        return;
    }
    std::unique_ptr<CTexPartition>& slot = m_partitions[index];
    if (slot) {
        if (m_pCurrent == slot.get()) {
            m_pCurrent = nullptr;
        }
        slot->Finish();
        slot.reset();
    }
    // With any other format the slot stays empty, so Download ignores it and Select selects
    // nothing.
    if (format == TEX_FORMAT_P8) {
        slot = CreatePartition(format, width, height, extra);
    }
}

void CTexHandler::Download(unsigned index, const Md5Digest& digest, const std::uint8_t* pixels) {
    if (index >= kNumSlots || !m_partitions[index]) {
        return;
    }
    OnDownload(*m_partitions[index], digest, pixels);
}

void CTexHandler::Select(unsigned index) {
    m_pCurrent = index < kNumSlots ? m_partitions[index].get() : nullptr;
}

bool CTexHandler::DrawPrimitive(int count, const TexVertex* vertices) {
    if (m_pCurrent == nullptr) {
        return false;
    }
    return m_pCurrent->AddPrimitive(count, vertices);
}

CMappingFile& CTexHandler::GetMappingFile() {
    if (!m_bMappingLoaded) {
        m_mapping.ReadFolder(GetFolder());
        // Set only after the read returns, so a read that throws is tried again at the next call.
        m_bMappingLoaded = true;
    }
    return m_mapping;
}

void CTexHandler::SetPalette(const std::uint32_t* /*palette*/) {}

void CTexHandler::Flush() {}

}  // namespace ostrake
