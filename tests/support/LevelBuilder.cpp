/*
 * Turns a CLevelBuilder's fields into level file bytes in one forward pass. BuildWithOffsets
 * appends the blocks in file order and notes the output size at the places a test may want to cut
 * or patch. Build keeps the bytes of that pass and Offsets keeps the positions, so the two agree
 * only for the same tub value and unchanged fields. PatchWord and PatchLong then overwrite counts
 * at such positions in the finished string.
 */
#include "support/LevelBuilder.h"

#include <stdexcept>

#include "support/TestFiles.h"

namespace ostrake::test {
namespace {

// Two filler bytes read as a word give 0xA5A5, which is 42405.
constexpr char kFiller = static_cast<char>(0xA5);
constexpr std::size_t kLightMapSize = 8192;

// Appends values low byte first whatever the host's byte order; Size() is therefore the file
// offset of the next value written.
class CByteWriter {
public:
    void Byte(std::uint8_t value) { m_bytes.push_back(static_cast<char>(value)); }
    void Word(std::uint16_t value) {
        Byte(static_cast<std::uint8_t>(value));
        Byte(static_cast<std::uint8_t>(value >> 8));
    }
    void Long(std::uint32_t value) {
        Word(static_cast<std::uint16_t>(value));
        Word(static_cast<std::uint16_t>(value >> 16));
    }
    void Fill(std::size_t size) { m_bytes.append(size, kFiller); }
    // A count followed by count records of recordSize filler bytes.
    void LongCounted(std::uint32_t count, std::size_t recordSize) {
        Long(count);
        Fill(count * recordSize);
    }
    // Like LongCounted but with a two-byte count; a count of 0 writes the count alone.
    void WordCounted(std::uint16_t count, std::size_t recordSize) {
        Word(count);
        Fill(count * recordSize);
    }
    std::size_t Size() const { return m_bytes.size(); }
    std::string& Bytes() { return m_bytes; }

private:
    std::string m_bytes;
};

// Called at one of two places depending on the layout, so it records the offset itself. Components
// go out as they are, without scaling.
void WritePalette(CByteWriter& out, const CLevelBuilder& level, CLevelOffsets& offsets) {
    offsets.palette = out.Size();
    for (const auto& colour : level.m_palette) {
        for (const std::uint8_t component : colour) {
            out.Byte(component);
        }
    }
}

// The order of the calls is the file format: moving one shifts every later block. Each offset has
// to be taken just before its block is written.
std::string BuildWithOffsets(const CLevelBuilder& level, bool tub, CLevelOffsets& offsets) {
    CByteWriter out;
    out.Long(level.m_version);

    offsets.tileCount = out.Size();
    out.Long(static_cast<std::uint32_t>(level.m_tiles.size()));
    offsets.tiles = out.Size();
    for (const std::vector<std::uint8_t>& tile : level.m_tiles) {
        // A tile has no length field, so a tile of another size would shift everything after it.
        if (tile.size() != CLevelBuilder::kTileSize) {
            throw std::invalid_argument("a level tile must have 65536 bytes");
        }
        out.Bytes().append(tile.begin(), tile.end());
    }
    out.Fill(4);

    offsets.roomCount = out.Size();
    out.Word(static_cast<std::uint16_t>(level.m_rooms.size()));
    offsets.rooms.clear();
    for (const CLevelRoom& room : level.m_rooms) {
        offsets.rooms.push_back(out.Size());
        // A room with all counts 0 still takes 36 bytes: 24 of filler and 12 of counts and sector
        // sides.
        out.Fill(16);
        out.LongCounted(room.geometryWords, 2);
        out.WordCounted(room.portals, 32);
        out.Word(room.sectorsZ);
        out.Word(room.sectorsX);
        // Widened first, because two 16-bit sides multiply as int and 65535 x 65535 would overflow
        // it.
        out.Fill(std::size_t{room.sectorsZ} * room.sectorsX * 8);
        out.Fill(2);
        out.WordCounted(room.lights, 18);
        out.WordCounted(room.statics, 18);
        out.Fill(4);
    }

    offsets.floorData = out.Size();
    out.LongCounted(level.m_floorDataWords, 2);
    out.LongCounted(level.m_meshDataWords, 2);
    out.LongCounted(level.m_meshPointers, 4);
    out.LongCounted(level.m_animations, 32);
    out.LongCounted(level.m_stateChanges, 6);
    out.LongCounted(level.m_animDispatches, 8);
    out.LongCounted(level.m_animCommandWords, 2);
    out.LongCounted(level.m_meshTrees, 4);
    out.LongCounted(level.m_frameWords, 2);
    out.LongCounted(level.m_models, 18);
    out.LongCounted(level.m_staticMeshes, 32);

    // Each record is 20 bytes: two words and four corners of two words. The tile word of texture i
    // is at objectTextures + 4 + 20 * i + 2.
    offsets.objectTextures = out.Size();
    out.Long(static_cast<std::uint32_t>(level.m_objectTextures.size()));
    for (const CLevelObjectTexture& texture : level.m_objectTextures) {
        out.Word(texture.attributes);
        out.Word(texture.tile);
        for (const auto& corner : texture.corners) {
            out.Word(corner[0]);
            out.Word(corner[1]);
        }
    }

    // Each record is 16 bytes, the last 8 of them filler, so texture i starts at spriteTextures +
    // 4 + 16 * i.
    offsets.spriteTextures = out.Size();
    out.Long(static_cast<std::uint32_t>(level.m_spriteTextures.size()));
    for (const CLevelSpriteTexture& texture : level.m_spriteTextures) {
        out.Word(texture.tile);
        out.Byte(texture.x);
        out.Byte(texture.y);
        out.Word(texture.width);
        out.Word(texture.height);
        out.Fill(8);
    }

    offsets.spriteSequences = out.Size();
    out.LongCounted(level.m_spriteSequences, 8);
    // The palette's place is the sole difference between the layouts: blocks from the cameras to
    // the light map start 768 bytes later in a tub file, and the total size is equal.
    if (tub) {
        WritePalette(out, level, offsets);
    }
    out.LongCounted(level.m_cameras, 16);
    out.LongCounted(level.m_soundSources, 16);
    offsets.boxes = out.Size();
    out.LongCounted(level.m_boxes, 20);
    out.LongCounted(level.m_overlapWords, 2);
    // The zones have no count of their own, so a patched box count changes how many zone bytes a
    // reader expects too.
    out.Fill(std::size_t{level.m_boxes} * 12);  // zones
    out.LongCounted(level.m_animatedTextureWords, 2);
    out.LongCounted(level.m_entities, 22);
    out.Fill(kLightMapSize);
    if (!tub) {
        WritePalette(out, level, offsets);
    }
    offsets.end = out.Size();
    // Bytes() returns a reference, so without the move the whole file would be copied. The end
    // offset is taken before the string is emptied.
    return std::move(out.Bytes());
}

std::uint16_t CheckedByte(int value, const char* what) {
    if (value < 0 || value > 255) {
        throw std::out_of_range(what);
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace

int CLevelBuilder::AddTile(std::uint8_t fill) {
    m_tiles.emplace_back(kTileSize, fill);
    return static_cast<int>(m_tiles.size() - 1);
}

// With x0 = 16 and x1 = 31 the x words are 0x1001 and 0x1FFF. The low byte 1 keeps the word of
// coordinate 0 from being 0, which would mark the corner as ignored. The returned reference lasts
// until the next object texture is added.
CLevelObjectTexture& CLevelBuilder::AddObjectTexture(int tile, int x0, int y0, int x1, int y1) {
    const std::uint16_t left = static_cast<std::uint16_t>(CheckedByte(x0, "x0") << 8 | 1);
    const std::uint16_t right = static_cast<std::uint16_t>(CheckedByte(x1, "x1") << 8 | 255);
    const std::uint16_t top = static_cast<std::uint16_t>(CheckedByte(y0, "y0") << 8 | 1);
    const std::uint16_t bottom = static_cast<std::uint16_t>(CheckedByte(y1, "y1") << 8 | 255);
    CLevelObjectTexture texture;
    texture.tile = static_cast<std::uint16_t>(tile);
    texture.corners = {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
    m_objectTextures.push_back(texture);
    return m_objectTextures.back();
}

// With x0 = 10 and x1 = 25 the width word is 15 << 8 | 255 = 0x0FFF. An x1 below x0 gives a
// negative extent and throws. The reference lasts until the next sprite texture is added.
CLevelSpriteTexture& CLevelBuilder::AddSpriteTexture(int tile, int x0, int y0, int x1, int y1) {
    CLevelSpriteTexture texture;
    texture.tile = static_cast<std::uint16_t>(tile);
    texture.x = static_cast<std::uint8_t>(CheckedByte(x0, "x0"));
    texture.y = static_cast<std::uint8_t>(CheckedByte(y0, "y0"));
    texture.width = static_cast<std::uint16_t>(CheckedByte(x1 - x0, "x1 - x0") << 8 | 255);
    texture.height = static_cast<std::uint16_t>(CheckedByte(y1 - y0, "y1 - y0") << 8 | 255);
    m_spriteTextures.push_back(texture);
    return m_spriteTextures.back();
}

std::string CLevelBuilder::Build(bool tub) const {
    CLevelOffsets offsets;
    return BuildWithOffsets(*this, tub, offsets);
}

CLevelOffsets CLevelBuilder::Offsets(bool tub) const {
    CLevelOffsets offsets;
    BuildWithOffsets(*this, tub, offsets);
    return offsets;
}

void CLevelBuilder::WriteTo(const std::string& path, bool tub) const {
    WriteBytes(path, Build(tub));
}

// at() throws std::out_of_range for an offset beyond the bytes, so a patch cannot lengthen the
// file.
void PatchWord(std::string& bytes, std::size_t offset, std::uint16_t value) {
    bytes.at(offset) = static_cast<char>(value & 0xFF);
    bytes.at(offset + 1) = static_cast<char>(value >> 8);
}

void PatchLong(std::string& bytes, std::size_t offset, std::uint32_t value) {
    PatchWord(bytes, offset, static_cast<std::uint16_t>(value));
    PatchWord(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace ostrake::test
