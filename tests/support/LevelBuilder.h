// CLevelBuilder: writes small Tomb Raider 1 level files (.phd layout, or .tub with the palette
// after the sprite sequences) for tests, benchmarks and fuzz corpora.
//
// Fill the public fields, then Build or WriteTo. Everything the reader skips is written with
// the filler byte 0xA5, so a reader that reads where it should skip sees nonsense counts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrake::test {

// The counts that size one room; its other bytes are filler.
struct CLevelRoom {
    std::uint32_t geometryWords = 0;  // long-counted, 2 bytes each
    std::uint16_t portals = 0;        // 32 bytes each
    std::uint16_t sectorsZ = 0;       // sectorsZ x sectorsX sectors of 8 bytes
    std::uint16_t sectorsX = 0;
    std::uint16_t lights = 0;   // 18 bytes each
    std::uint16_t statics = 0;  // 18 bytes each
};

// An object texture record as stored: the reader takes the high byte of each corner word as
// the pixel and ignores a corner whose x or y word is 0.
struct CLevelObjectTexture {
    std::uint16_t attributes = 0;
    std::uint16_t tile = 0;
    std::array<std::array<std::uint16_t, 2>, 4> corners{};  // {x word, y word} of each corner
};

// A sprite texture record as stored: the high byte of width/height is the extent minus one.
struct CLevelSpriteTexture {
    std::uint16_t tile = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

// Where the parts of a built file start (byte offsets), for tests that cut or patch it.
struct CLevelOffsets {
    std::size_t tileCount = 0;        // long
    std::size_t tiles = 0;            // first byte of tile 0
    std::size_t roomCount = 0;        // word
    std::vector<std::size_t> rooms;   // first byte of each room
    std::size_t floorData = 0;        // long count of the first block after the rooms
    std::size_t objectTextures = 0;   // long count
    std::size_t spriteTextures = 0;   // long count
    std::size_t spriteSequences = 0;  // long count
    std::size_t boxes = 0;            // long count (also sizes the zones)
    std::size_t palette = 0;          // first of the 768 palette bytes
    std::size_t end = 0;              // size of the file
};

struct CLevelBuilder {
    static constexpr std::size_t kTileSize = 256 * 256;

    // Appends a tile of kTileSize bytes all equal to fill; returns its index.
    int AddTile(std::uint8_t fill = 0);
    // An object texture whose reader bounds are the inclusive x0..x1, y0..y1 (each 0..255):
    // corners (x0, y0), (x1, y0), (x1, y1), (x0, y1), low bytes 1 on the low side and 255 on
    // the high side as the game writes them.
    CLevelObjectTexture& AddObjectTexture(int tile, int x0, int y0, int x1, int y1);
    // A sprite texture whose reader bounds are the inclusive x0..x1, y0..y1 (x0, y0 0..255,
    // extents 0..255).
    CLevelSpriteTexture& AddSpriteTexture(int tile, int x0, int y0, int x1, int y1);

    // The file's bytes. Throws std::invalid_argument when a tile is not kTileSize bytes.
    std::string Build(bool tub) const;
    CLevelOffsets Offsets(bool tub) const;
    // Writes Build(tub) to path, creating missing folders.
    void WriteTo(const std::string& path, bool tub) const;

    std::uint32_t m_version = 32;
    std::vector<std::vector<std::uint8_t>> m_tiles;
    // Red, green, blue of each entry, 0..63 as in the game's files.
    std::array<std::array<std::uint8_t, 3>, 256> m_palette{};
    std::vector<CLevelRoom> m_rooms;
    std::vector<CLevelObjectTexture> m_objectTextures;
    std::vector<CLevelSpriteTexture> m_spriteTextures;

    // Record counts of the blocks the reader skips, in file order.
    std::uint32_t m_floorDataWords = 0;
    std::uint32_t m_meshDataWords = 0;
    std::uint32_t m_meshPointers = 0;
    std::uint32_t m_animations = 0;
    std::uint32_t m_stateChanges = 0;
    std::uint32_t m_animDispatches = 0;
    std::uint32_t m_animCommandWords = 0;
    std::uint32_t m_meshTrees = 0;
    std::uint32_t m_frameWords = 0;
    std::uint32_t m_models = 0;
    std::uint32_t m_staticMeshes = 0;
    std::uint32_t m_spriteSequences = 0;
    std::uint32_t m_cameras = 0;
    std::uint32_t m_soundSources = 0;
    std::uint32_t m_boxes = 0;  // also the number of zones
    std::uint32_t m_overlapWords = 0;
    std::uint32_t m_animatedTextureWords = 0;
    std::uint32_t m_entities = 0;
};

// Overwrite a little-endian word or long of built bytes (to forge counts).
void PatchWord(std::string& bytes, std::size_t offset, std::uint16_t value);
void PatchLong(std::string& bytes, std::size_t offset, std::uint32_t value);

}  // namespace ostrake::test
