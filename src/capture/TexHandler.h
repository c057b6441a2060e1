// CTexHandler: receives a renderer-like stream of texture events (define, download, select,
// draw) for 1024 texture slots and hands the primitives of each slot to its page partition,
// a CTexPartition, which works out the rectangles of the page that are used.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "box/Box.h"
#include "pack/MappingFile.h"
#include "platform/Md5.h"

namespace ostrake {

class CTexPartition {
public:
    virtual ~CTexPartition() = default;
    // Takes one textured primitive of count vertices. The result carries no meaning for the
    // callers in this system.
    virtual bool AddPrimitive(int count, const TexVertex* vertices) = 0;
    // Called right before the partition is discarded because its slot is defined again.
    virtual void Finish() = 0;
};

class CTexHandler {
public:
    static constexpr unsigned kNumSlots = 1024;

    CTexHandler();
    CTexHandler(const CTexHandler&) = delete;
    CTexHandler& operator=(const CTexHandler&) = delete;

    // Defines the texture of a slot: an earlier partition of the slot is finished and
    // destroyed (and unselected), and a format-5 texture gets a new one. Slots of 1024 or
    // more are ignored.
    void CreateTexture(unsigned index, int format, int width, int height, int extra);
    // Delivers the pixels of a defined slot (width x height bytes) with the page digest;
    // ignored for empty slots. Throws CInvalidMappingError when the first download finds an
    // invalid mapping file in the handler's folder.
    void Download(unsigned index, const Md5Digest& digest, const std::uint8_t* pixels);
    // Makes the slot's partition the target of DrawPrimitive (nothing for an empty slot).
    void Select(unsigned index);
    // Passes one primitive to the selected partition; false when nothing is selected.
    bool DrawPrimitive(int count, const TexVertex* vertices);
    // The pack model of GetFolder(), read on first use. Throws CInvalidMappingError.
    CMappingFile& GetMappingFile();

    virtual std::unique_ptr<CTexPartition> CreatePartition(int format, int width, int height,
                                                           int extra) = 0;
    virtual void OnDownload(CTexPartition& partition, const Md5Digest& digest,
                            const std::uint8_t* pixels) = 0;
    virtual std::string GetFolder() const = 0;
    // 256 entries, red << 16 | green << 8 | blue. The base ignores the palette.
    virtual void SetPalette(const std::uint32_t* palette);
    virtual void Flush();
    // Destroys the partitions (without Finish), then the pack model.
    virtual ~CTexHandler();

private:
    std::array<std::unique_ptr<CTexPartition>, kNumSlots> m_partitions;
    CTexPartition* m_pCurrent = nullptr;
    bool m_bMappingLoaded = false;
    CMappingFile m_mapping;
};

}  // namespace ostrake
