/*
 * Reads a level file front to back into 8-bit tiles, a 256-entry palette and the rectangles that
 * sprite and object textures occupy on those tiles, skipping everything else. The format is walked
 * by counts alone, so each part must be consumed in order and to its exact size for the next to be
 * found. The readers share the open file, its size and the current position, and report trouble by
 * throwing an internal exception. Load turns that exception into one message and a false result.
 * The accessors and free helpers then hand the capture what it needs for its handler.
 */
#include "level/PHDFile.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/Path.h"

namespace ostrake {
namespace {

constexpr std::uint32_t kVersion = 32;
constexpr std::uint64_t kTileSize = 256 * 256;
// Must equal what ReadObjectTextures consumes per record: 2 bytes of attributes, 2 of tile and
// four corners of 4 bytes each.
constexpr std::uint64_t kObjectTextureSize = 20;
// Must equal what ReadSpriteTextures consumes per record: 2 + 1 + 1 + 2 + 2 + 8 bytes.
constexpr std::uint64_t kSpriteTextureSize = 16;
constexpr std::uint64_t kLightMapSize = 8192;
constexpr int kPaletteEntries = 256;

const char kCannotOpen[] = "Cannot open file";
const char kNotRegular[] = "Level file is not a regular file";
const char kNotALevel[] = "Not a Tomb Raider 1 level";
const char kTruncated[] = "Level file is truncated";
const char kNoMemoryTiles[] = "Insufficient memory to hold tiles";
const char kNoMemoryObjects[] = "Insufficient memory to hold object textures";
const char kNoMemorySprites[] = "Insufficient memory to hold sprite textures";
// Has to begin with "; ", because LevelFailureText inserts the file name at that separator.
const char kTubHint[] = "; it may be a .TUB level: rename it";

// A load failure; what() is the message shown to the user.
class CLevelFailure : public std::runtime_error {
public:
    explicit CLevelFailure(const char* message) : std::runtime_error(message) {}
};

// True when the text after the last "." of the whole path is "tub" in any case.
bool HasTubExtension(const std::string& path) {
    // The length test also rejects a dot in a folder name: "a.tub/level" leaves nine characters
    // after its last dot, not three.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.size() - dot - 1 != 3) {
        return false;
    }
    const char* const tub = "tub";
    for (std::size_t i = 0; i < 3; ++i) {
        char c = path[dot + 1 + i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != tub[i]) {
            return false;
        }
    }
    return true;
}

// Resizes the vector, turning an allocation failure into the given message.
template <typename T>
void Allocate(std::vector<T>& items, std::uint64_t count, const char* message) {
    // bad_alloc means the memory is not there, length_error that the count exceeds what a vector
    // can ever hold; both get the same message.
    try {
        items.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        throw CLevelFailure(message);
    } catch (const std::length_error&) {
        throw CLevelFailure(message);
    }
}

}  // namespace

// Puts the file name before any hint, so "Level file is truncated; it may be..." for a.phd becomes
// "Level file is truncated: a.phd; it may be...". A text without "; " simply gets the name at its
// end.
std::string LevelFailureText(const std::string& failure, const std::string& levelFile) {
    const std::size_t hint = failure.find("; ");
    if (hint == std::string::npos) {
        return failure + ": " + levelFile;
    }
    return failure.substr(0, hint) + ": " + levelFile + failure.substr(hint);
}

CLevelFailureUi::CLevelFailureUi(CUserInteraction& ui, std::string levelFile)
    : CForwardingUi(ui), m_levelFile(std::move(levelFile)) {}

// Only failures get the level's name; results pass through unchanged.
void CLevelFailureUi::ShowMessage(const std::string& text, MessageKind kind) {
    CForwardingUi::ShowMessage(
        kind == MessageKind::Failure ? LevelFailureText(text, m_levelFile) : text, kind);
}

CPHDFile::CPHDFile() = default;

CPHDFile::~CPHDFile() = default;

// The extension alone chooses the layout. After false the object may hold part of a level, so its
// contents are not to be used.
bool CPHDFile::Load(const std::string& path, CUserInteraction& ui) {
    try {
        Read(path, HasTubExtension(path), false);
        return true;
    } catch (const CLevelFailure& failure) {
        // A std::string, so that the comparison with kTruncated below compares text and not
        // addresses.
        std::string message = failure.what();
        // A .tub level renamed to .phd holds its palette where the .phd layout expects cameras.
        if (message == kTruncated && !m_isTub && ReadsWholeAsTub(path)) {
            message += kTubHint;
        }
        ui.ShowMessage(message, MessageKind::Failure);
        return false;
    }
}

// Tries the whole file again in the other layout, in an object of its own so that the failed
// load's state is left alone. It reads on to the light map because stopping at the palette would
// leave the later sections unproved.
bool CPHDFile::ReadsWholeAsTub(const std::string& path) {
    CPHDFile tub;
    try {
        tub.Read(path, true, true);
        // Past the end of a file of unknown size, skips succeed without proving anything.
        return tub.m_size >= 0;
    } catch (const CLevelFailure&) {
        return false;
    }
}

// isTub says where the palette lies: after the sprite sequences, or at the end behind the light
// map. toLightMap matters only for the .tub layout, where it continues past the palette instead of
// stopping there.
void CPHDFile::Read(const std::string& path, bool isTub, bool toLightMap) {
    m_isTub = isTub;
    COpened<CReadFile> opened = GetFileSystem().OpenRead(path);
    if (!opened) {
        // A device or FIFO is refused: its size is unknown and reading it could block.
        throw CLevelFailure(opened.result.failure == FileFailure::Special ? kNotRegular
                                                                          : kCannotOpen);
    }
    m_file = std::move(opened.file);
    m_position = 0;
    m_size = m_file->Size();
    // A file shorter than four bytes fails inside ReadLong as truncated, before the version is
    // compared.
    if (ReadLong() != kVersion) {
        throw CLevelFailure(kNotALevel);
    }
    ReadTiles();
    Skip(4);
    const std::uint16_t numRooms = ReadWord();
    for (std::uint16_t room = 0; room < numRooms; ++room) {
        SkipRoom();
    }
    // Floor data, mesh data, mesh pointers, animations, state changes, animation
    // dispatches, animation commands, mesh trees, frames, models, static meshes.
    static constexpr std::uint64_t kRecordSizes[] = {2, 2, 4, 32, 6, 8, 2, 4, 2, 18, 32};
    for (const std::uint64_t recordSize : kRecordSizes) {
        SkipLongCounted(recordSize);
    }
    ReadObjectTextures();
    ReadSpriteTextures();
    SkipLongCounted(8);  // sprite sequences
    if (m_isTub) {
        // With the palette read, nothing that the accessors return is still to come, so an
        // ordinary .tub load can stop here.
        ReadPalette();
        if (!toLightMap) {
            return;
        }
    }
    SkipLongCounted(16);  // cameras
    SkipLongCounted(16);  // sound sources
    // Kept in a variable because the zones after the overlaps have no count of their own.
    const std::uint64_t numBoxes = ReadLong();
    Skip(numBoxes * 20);
    SkipLongCounted(2);   // overlaps
    Skip(numBoxes * 12);  // zones, sized by the box count
    SkipLongCounted(2);   // animated textures
    SkipLongCounted(22);  // entities
    Skip(kLightMapSize);
    if (!m_isTub) {
        ReadPalette();
    }
}

int CPHDFile::NumTiles() const {
    return m_numTiles;
}

// i is not checked and must lie in 0 to NumTiles() - 1. The pointer refers to this object's own
// storage, kTileSize bytes per tile, and is valid only while that is unchanged.
const std::uint8_t* CPHDFile::Tile(int i) const {
    return m_tiles.data() + static_cast<std::size_t>(i) * kTileSize;
}

const std::uint32_t* CPHDFile::Palette() const {
    return m_palette;
}

int CPHDFile::NumTextures() const {
    return m_numSpriteTextures + m_numObjectTextures;
}

// One index runs over both lists, sprites first: with 10 sprites, index 9 is the last sprite and
// index 12 is object texture 2. NumTextures is the upper bound, which the caller must respect.
const TexArea& CPHDFile::Texture(int i) const {
    if (i < m_numSpriteTextures) {
        return m_spriteTextures[static_cast<std::size_t>(i)];
    }
    return m_objectTextures[static_cast<std::size_t>(i - m_numSpriteTextures)];
}

// A negative m_size means the size is unknown; the check then passes and a short read has to
// reveal the end. Comparing with the bytes left, rather than adding size to the position, keeps
// huge counts from overflowing.
void CPHDFile::RequireRemaining(std::uint64_t size) const {
    if (m_size >= 0 && size > static_cast<std::uint64_t>(m_size - m_position)) {
        throw CLevelFailure(kTruncated);
    }
}

void CPHDFile::ReadExactly(void* buffer, std::size_t size) {
    RequireRemaining(size);
    if (size == 0) {
        return;
    }
    const std::size_t got = m_file->Read(buffer, size);
    // The position follows the bytes actually received, even when the read falls short and throws.
    m_position += static_cast<std::int64_t>(got);
    if (got != size) {
        throw CLevelFailure(kTruncated);
    }
}

std::uint8_t CPHDFile::ReadByte() {
    std::uint8_t value = 0;
    ReadExactly(&value, 1);
    return value;
}

std::uint16_t CPHDFile::ReadWord() {
    std::uint8_t bytes[2];
    ReadExactly(bytes, sizeof bytes);
    // Assembled from bytes, low one first, so the result does not depend on the machine's byte
    // order: 0x34 0x12 gives 0x1234.
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t CPHDFile::ReadLong() {
    std::uint8_t bytes[4];
    ReadExactly(bytes, sizeof bytes);
    // Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more would
    // not fit a signed int when shifted by 24.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void CPHDFile::Skip(std::uint64_t size) {
    RequireRemaining(size);
    // With an unknown file size a seek past the end succeeds; the next read then fails.
    const std::int64_t target = m_position + static_cast<std::int64_t>(size);
    if (!m_file->Seek(target)) {
        throw CLevelFailure(kTruncated);
    }
    m_position = target;
}

// Skips a 32-bit count and that many records; a count of 10 with 4-byte records passes over 4 + 40
// bytes. The product is formed in 64 bits, so a corrupt count cannot wrap to a small skip.
void CPHDFile::SkipLongCounted(std::uint64_t recordSize) {
    Skip(ReadLong() * recordSize);
}

void CPHDFile::SkipWordCounted(std::uint64_t recordSize) {
    Skip(ReadWord() * recordSize);
}

// Fetches a single tile through its own file handle, without loading the level or checking its
// version. pixels is meaningful only when the result is a success.
CFileResult CPHDFile::ReadTile(const std::string& path, int i, std::vector<std::uint8_t>& pixels) {
    COpened<CReadFile> opened = GetFileSystem().OpenRead(path);
    if (!opened) {
        return opened.result;
    }
    // The tiles follow the version and their count, in both layouts.
    pixels.resize(kTileSize);
    // Tile 2 starts at 8 + 2 * 65536 = 131080. A negative index is refused before any seek, and a
    // seek beyond the end shows up as a short read.
    if (i < 0 || !opened.file->Seek(8 + static_cast<std::int64_t>(i) * kTileSize) ||
        opened.file->Read(pixels.data(), kTileSize) != kTileSize) {
        return {FileFailure::Other, kTruncated};
    }
    return {};
}

void CPHDFile::ReadTiles() {
    const std::uint64_t count = ReadLong();
    const std::uint64_t bytes = count * kTileSize;
    // Comes before the memory limit so that an absurd count in a file of known size is reported as
    // truncation, the one failure for which Load considers the .tub hint.
    RequireRemaining(bytes);
    // Allows at most 65535 tiles: one more makes exactly 2^32 bytes. The limit also keeps the
    // count within m_numTiles.
    if (bytes > std::numeric_limits<std::uint32_t>::max()) {
        throw CLevelFailure(kNoMemoryTiles);
    }
    if (m_size < 0) {
        // The count cannot be checked against the size: memory grows only with tiles read.
        for (std::uint64_t tile = 0; tile < count; ++tile) {
            Allocate(m_tiles, (tile + 1) * kTileSize, kNoMemoryTiles);
            ReadExactly(m_tiles.data() + tile * kTileSize, kTileSize);
        }
    } else {
        Allocate(m_tiles, bytes, kNoMemoryTiles);
        ReadExactly(m_tiles.data(), static_cast<std::size_t>(bytes));
    }
    m_numTiles = static_cast<std::int32_t>(count);
}

void CPHDFile::SkipRoom() {
    Skip(16);             // position and vertical extent
    SkipLongCounted(2);   // geometry
    SkipWordCounted(32);  // portals
    const std::uint64_t sectorsZ = ReadWord();
    const std::uint64_t sectorsX = ReadWord();
    Skip(sectorsZ * sectorsX * 8);
    Skip(2);              // ambient intensity
    SkipWordCounted(18);  // lights
    SkipWordCounted(18);  // static meshes
    Skip(4);              // alternate room and flags
}

void CPHDFile::ReadObjectTextures() {
    const std::uint64_t count = ReadLong();
    RequireRemaining(count * kObjectTextureSize);
    if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        throw CLevelFailure(kNoMemoryObjects);
    }
    AllocateRecords(m_objectTextures, count, kNoMemoryObjects);
    for (std::uint64_t i = 0; i < count; ++i) {
        TexArea& area = NextRecord(m_objectTextures, i, kNoMemoryObjects);
        Skip(2);  // attributes
        area.tile = ReadWord();
        // Starts as an inverted box so that the first used corner sets all four sides. A record
        // without used corners keeps 255, 255, 0, 0.
        area.x0 = 255;
        area.y0 = 255;
        area.x1 = 0;
        area.y1 = 0;
        for (int corner = 0; corner < 4; ++corner) {
            const std::uint16_t x = ReadWord();
            const std::uint16_t y = ReadWord();
            // A zero word marks an unused corner (the fourth one of a triangle).
            if (x == 0 || y == 0) {
                continue;
            }
            // The high byte is the pixel; the low byte only says which side of it is meant.
            const std::int32_t column = x >> 8;
            const std::int32_t row = y >> 8;
            area.x0 = std::min(area.x0, column);
            area.y0 = std::min(area.y0, row);
            area.x1 = std::max(area.x1, column);
            area.y1 = std::max(area.y1, row);
        }
    }
    m_numObjectTextures = static_cast<std::int32_t>(count);
}

void CPHDFile::ReadSpriteTextures() {
    const std::uint64_t count = ReadLong();
    RequireRemaining(count * kSpriteTextureSize);
    if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        throw CLevelFailure(kNoMemorySprites);
    }
    AllocateRecords(m_spriteTextures, count, kNoMemorySprites);
    for (std::uint64_t i = 0; i < count; ++i) {
        TexArea& area = NextRecord(m_spriteTextures, i, kNoMemorySprites);
        area.tile = ReadWord();
        area.x0 = ReadByte();
        area.y0 = ReadByte();
        // The size word's high byte is the distance to the last pixel: x0 = 32 with 0x1FFF gives
        // x1 = 32 + 31 = 63.
        area.x1 = area.x0 + (ReadWord() >> 8);
        area.y1 = area.y0 + (ReadWord() >> 8);
        Skip(8);  // display offsets
    }
    m_numSpriteTextures = static_cast<std::int32_t>(count);
}

void CPHDFile::AllocateRecords(std::vector<TexArea>& areas, std::uint64_t count,
                               const char* message) const {
    // With the size unknown the count is not checked yet: records are added as they are read.
    Allocate(areas, m_size < 0 ? 0 : count, message);
}

// Returns the record at index, appending one when the list was not sized beforehand. Indexes must
// therefore come in ascending order from 0, and the reference holds only until the next call,
// because appending may move the records.
TexArea& CPHDFile::NextRecord(std::vector<TexArea>& areas, std::uint64_t index,
                              const char* message) const {
    if (index >= areas.size()) {
        try {
            areas.emplace_back();
        } catch (const std::bad_alloc&) {
            throw CLevelFailure(message);
        }
    }
    return areas[static_cast<std::size_t>(index)];
}

void CPHDFile::ReadPalette() {
    std::uint8_t colours[kPaletteEntries * 3];
    ReadExactly(colours, sizeof colours);
    for (int i = 0; i < kPaletteEntries; ++i) {
        const std::uint32_t red = colours[3 * i];
        const std::uint32_t green = colours[3 * i + 1];
        const std::uint32_t blue = colours[3 * i + 2];
        // Six-bit components; four times each gives the 8-bit colour.
        m_palette[i] = (red * 65536 + green * 256 + blue) * 4;
    }
    // Replaces whatever the file holds for index 0. Every other entry is a multiple of 4, so none
    // can equal this odd value.
    m_palette[0] = 0xFFFF;
}

// Gives the name that DownloadTiles puts into the keys file's name and its lines. The folder is
// removed first, so dots in it do not count; the cut is then at the first dot, making "a.b.phd"
// into "a".
std::string LevelName(const std::string& levelFile) {
    const std::size_t slash = levelFile.rfind(kPathSeparator);
    std::string name = slash == std::string::npos ? levelFile : levelFile.substr(slash + 1);
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

// Two opposite corners describe the rectangle. With oneOverW at 1, sOverW and tOverW are the plain
// pixel coordinates on the tile.
CAreaVertices AreaVertices(const TexArea& area) {
    CAreaVertices corners;
    TexVertex* vertices = corners.vertices;
    vertices[0].oneOverW = 1.0f;
    vertices[0].sOverW = static_cast<float>(area.x0);
    vertices[0].tOverW = static_cast<float>(area.y0);
    vertices[1].oneOverW = 1.0f;
    vertices[1].sOverW = static_cast<float>(area.x1);
    vertices[1].tOverW = static_cast<float>(area.y1);
    return corners;
}

}  // namespace ostrake
