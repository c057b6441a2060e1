// CPHDFile: reads a Tomb Raider 1 level file (.phd, or .tub with its palette elsewhere) and
// keeps what a texture capture needs: the texture tiles, the palette and the texture areas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "box/Box.h"
#include "interaction/UserInteraction.h"
#include "platform/FileSystem.h"

namespace ostrake {

// The page a texture lies on and the inclusive bounds it covers there.
struct TexArea {
    std::int32_t tile = 0;
    std::int32_t x0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y0 = 0;
    std::int32_t y1 = 0;
};

// A level's failure with the level named: "Level file is truncated: FILE", the file put before
// a hint ("...: FILE; it may be a .TUB level: rename it").
std::string LevelFailureText(const std::string& failure, const std::string& levelFile);

// Passes everything on, naming the level file in each failure (the reader's texts do not), so
// that a failure among several levels tells which one.
class CLevelFailureUi : public CForwardingUi {
public:
    CLevelFailureUi(CUserInteraction& ui, std::string levelFile);
    void ShowMessage(const std::string& text, MessageKind kind) override;

private:
    std::string m_levelFile;
};

class CPHDFile {
public:
    CPHDFile();
    virtual ~CPHDFile();
    CPHDFile(const CPHDFile&) = delete;
    CPHDFile& operator=(const CPHDFile&) = delete;

    // Reads the level; true when tiles, palette and textures are all read. On failure (file
    // missing, not a regular file, not a level, truncated, counts too large to hold) shows the
    // failure's message through ui as MessageKind::Failure and returns false; the reader is then
    // only destroyed. A .phd file that is truncated as such but reads whole in the .tub layout
    // gets the hint "; it may be a .TUB level: rename it".
    bool Load(const std::string& path, CUserInteraction& ui);

    int NumTiles() const;
    // The 65536 palette-index bytes of tile i (0 <= i < NumTiles()).
    const std::uint8_t* Tile(int i) const;
    // 256 entries, red << 16 | green << 8 | blue (bytes blue, green, red, 0).
    const std::uint32_t* Palette() const;
    // Reads the 65536 palette-index bytes of tile i of the level file at path into pixels,
    // without the rest of the file: for a level read whole with Load before, whose tiles are not
    // kept. A failure when the file cannot be opened or holds no such tile.
    static CFileResult ReadTile(const std::string& path, int i, std::vector<std::uint8_t>& pixels);

    // Sprite textures first, then object textures.
    int NumTextures() const;
    const TexArea& Texture(int i) const;

private:
    // Reads the file in the .tub layout (isTub) or the .phd one, up to the palette or, with
    // toLightMap, to the end of the light map in either; throws the failure.
    void Read(const std::string& path, bool isTub, bool toLightMap);
    // True when the file reads without truncation in the .tub layout.
    static bool ReadsWholeAsTub(const std::string& path);

    // Raw reads and skips; each one checks the file still holds the bytes it needs.
    void ReadExactly(void* buffer, std::size_t size);
    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::uint32_t ReadLong();
    void Skip(std::uint64_t size);
    // Fails with the truncation message when fewer than size bytes remain after the position.
    void RequireRemaining(std::uint64_t size) const;
    void SkipLongCounted(std::uint64_t recordSize);
    void SkipWordCounted(std::uint64_t recordSize);

    // Sizes a record vector for count records, or leaves it empty for NextRecord to grow when
    // the file size is unknown. Both throw the given memory message when memory runs out.
    void AllocateRecords(std::vector<TexArea>& areas, std::uint64_t count,
                         const char* message) const;
    TexArea& NextRecord(std::vector<TexArea>& areas, std::uint64_t index,
                        const char* message) const;

    void ReadTiles();
    void SkipRoom();
    void ReadObjectTextures();
    void ReadSpriteTextures();
    void ReadPalette();

    std::unique_ptr<CReadFile> m_file;
    std::int64_t m_position = 0;
    std::int64_t m_size = -1;  // -1 when the file system cannot tell
    bool m_isTub = false;
    std::int32_t m_numTiles = 0;
    std::vector<std::uint8_t> m_tiles;
    std::uint32_t m_palette[256] = {};
    std::int32_t m_numSpriteTextures = 0;
    std::vector<TexArea> m_spriteTextures;
    std::int32_t m_numObjectTextures = 0;
    std::vector<TexArea> m_objectTextures;
};

// The level file's name after its last separator, cut before its first ".": what names the
// level's keys file and its lines in reports.
std::string LevelName(const std::string& levelFile);

// The two vertices, at its corners, with which a texture area is drawn on its page.
struct CAreaVertices {
    TexVertex vertices[2];
};
CAreaVertices AreaVertices(const TexArea& area);

}  // namespace ostrake
