/*
 * Loads levels through CPHDFile and checks the tiles, texture rectangles, palette and failure
 * messages it yields. Bytes come from a level builder, sometimes cut short or with a count patched
 * at an offset the builder reports. They reach the loader through real temporary files, or through
 * an in-memory file system installed for a scope, which can report a false or unknown size and
 * logs the reads. The disk tests cover ordinary loading, and the in-memory ones show how much is
 * read and which limit rejects a bad count.
 */
#include "level/PHDFile.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "support/LevelBuilder.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CLevelBuilder;
using test::CLevelOffsets;
using test::CRecordingUi;

// Compared as the whole message in these tests, so a path or hint added to it would make them
// fail.
const char kTruncated[] = "Level file is truncated";

// Serves one file from memory under any path, may report a size other than the true one,
// and records the size of every read.
class CMemoryFileSystem : public CFileSystem {
public:
    // A reportedSize of -1 stands for a stream whose size is unknown. Other values are handed to
    // the loader as they are, even when they do not match bytes.
    CMemoryFileSystem(std::string bytes, std::int64_t reportedSize)
        : m_bytes(std::move(bytes)), m_reportedSize(reportedSize) {}

    COpened<CReadFile> OpenRead(const std::string&) override {
        // Each open starts at position 0 but logs into the shared m_reads. The file refers back to
        // this object, which must therefore outlive it.
        return std::make_unique<CFile>(*this);
    }
    // Loading needs no writing, so this and the other calls that change or list folders are
    // refused.
    COpened<CWriteFile> OpenWrite(const std::string&, WriteMode) override { return kReadOnly; }
    CFileResult CreateFolder(const std::string&) override { return kReadOnly; }
    bool IsFolder(const std::string&) override { return false; }
    CFileResult DeleteFile(const std::string&) override { return kReadOnly; }
    CFileResult RenameFile(const std::string&, const std::string&) override { return kReadOnly; }
    CFileResult ListFolder(const std::string&, std::vector<CFolderEntry>&) override {
        return kReadOnly;
    }

    std::vector<std::size_t> m_reads;

private:
    inline static const CFileResult kReadOnly{FileFailure::Denied, "Read-only file system"};
    class CFile : public CReadFile {
    public:
        explicit CFile(CMemoryFileSystem& owner) : m_owner(owner) {}
        std::size_t Read(void* buffer, std::size_t size) override {
            const std::string& bytes = m_owner.m_bytes;
            // A position past the end is clamped first, as the unsigned subtraction below would
            // wrap otherwise. With 10 bytes and position 12, start is 10 and count is 0.
            const std::size_t start = std::min(m_position, bytes.size());
            const std::size_t count = std::min(size, bytes.size() - start);
            std::memcpy(buffer, bytes.data() + start, count);
            m_position += count;
            // What is logged is the number of bytes delivered, which is less than the size asked
            // for at the end of the data.
            m_owner.m_reads.push_back(count);
            return count;
        }
        // Like a stdio stream, a seek past the end succeeds.
        bool Seek(std::int64_t position) override {
            if (position < 0) {
                return false;
            }
            m_position = static_cast<std::size_t>(position);
            return true;
        }
        std::int64_t Tell() const override { return static_cast<std::int64_t>(m_position); }
        // Comes from the constructor and not from the bytes, which is how a test makes the loader
        // believe in a larger or unknown size.
        std::int64_t Size() const override { return m_owner.m_reportedSize; }

    private:
        CMemoryFileSystem& m_owner;
        std::size_t m_position = 0;
    };

    std::string m_bytes;
    std::int64_t m_reportedSize;
};

// Two tiles, two rooms, every skipped block present, two object and one sprite texture.
CLevelBuilder RichLevel() {
    CLevelBuilder level;
    level.AddTile(7);
    level.AddTile(9);
    // Marks the very first and last pixel of the second tile, so a load that is off by even one
    // byte at either edge is noticed.
    level.m_tiles[1][0] = 1;
    level.m_tiles[1][65535] = 2;
    level.m_rooms.push_back({3, 2, 4, 5, 1, 2});
    level.m_rooms.push_back({0, 0, 1, 1, 0, 0});
    // These counts are nonzero and mostly different, so skipping a block by the wrong length moves
    // the textures and the palette that follow it.
    level.m_floorDataWords = 3;
    level.m_meshDataWords = 5;
    level.m_meshPointers = 2;
    level.m_animations = 1;
    level.m_stateChanges = 2;
    level.m_animDispatches = 3;
    level.m_animCommandWords = 4;
    level.m_meshTrees = 5;
    level.m_frameWords = 6;
    level.m_models = 2;
    level.m_staticMeshes = 1;
    level.m_spriteSequences = 3;
    level.m_cameras = 2;
    level.m_soundSources = 1;
    level.m_boxes = 3;
    level.m_overlapWords = 7;
    level.m_animatedTextureWords = 5;
    level.m_entities = 2;
    level.AddObjectTexture(1, 0, 64, 63, 127);
    level.AddObjectTexture(0, 128, 0, 255, 31);
    level.AddSpriteTexture(1, 10, 20, 25, 51);
    level.m_palette[1] = {1, 2, 3};
    level.m_palette[255] = {63, 63, 63};
    return level;
}

bool SameArea(const TexArea& a, const TexArea& b) {
    return a.tile == b.tile && a.x0 == b.x0 && a.x1 == b.x1 && a.y0 == b.y0 && a.y1 == b.y1;
}

// Gives the rectangle in readable form for failure messages, as in "tile 1 x 10..25 y 20..51".
std::string AreaText(const TexArea& a) {
    return "tile " + std::to_string(a.tile) + " x " + std::to_string(a.x0) + ".." +
           std::to_string(a.x1) + " y " + std::to_string(a.y0) + ".." + std::to_string(a.y1);
}

TEST(PHDFileTest, LoadsTilesTexturesAndPaletteOfBothLayouts) {
    static const struct {
        const char* name;
        bool tub;
    } cases[] = {{"LEVEL1.PHD", false}, {"LEVEL1.TUB", true}};
    for (const auto& c : cases) {
        test::CTempDir dir;
        RichLevel().WriteTo(dir / c.name, c.tub);
        CPHDFile level;
        CRecordingUi ui;
        ASSERT_TRUE(level.Load(dir / c.name, ui)) << c.name;
        EXPECT_TRUE(ui.m_messages.empty()) << c.name;

        ASSERT_EQ(level.NumTiles(), 2) << c.name;
        EXPECT_EQ(level.Tile(0)[0], 7) << c.name;
        EXPECT_EQ(level.Tile(0)[65535], 7) << c.name;
        EXPECT_EQ(level.Tile(1)[0], 1) << c.name;
        EXPECT_EQ(level.Tile(1)[1], 9) << c.name;
        EXPECT_EQ(level.Tile(1)[65535], 2) << c.name;

        // TexArea is written tile, x0, x1, y0, y1, while the builder takes x0, y0, x1, y1. The
        // sprite comes first although RichLevel() adds it last.
        const TexArea expected[] = {{1, 10, 25, 20, 51}, {1, 0, 63, 64, 127}, {0, 128, 255, 0, 31}};
        ASSERT_EQ(level.NumTextures(), 3) << c.name;
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(SameArea(level.Texture(i), expected[i]))
                << c.name << " texture " << i << ": " << AreaText(level.Texture(i));
        }

        // Entry 0 is fixed whatever the file holds. The others are the file's components times
        // four: 1, 2, 3 becomes 4, 8, 12, or 0x04080C, and 63 becomes 252, or 0xFC.
        EXPECT_EQ(level.Palette()[0], 0xFFFFu) << c.name;
        EXPECT_EQ(level.Palette()[1], 0x0004080Cu) << c.name;
        EXPECT_EQ(level.Palette()[2], 0u) << c.name;
        EXPECT_EQ(level.Palette()[255], 0x00FCFCFCu) << c.name;
    }
}

TEST(PHDFileTest, ExtensionAfterTheLastDotChoosesThePaletteLayout) {
    // Letter case is ignored and only the text after the last dot of the file name counts, so a
    // .tub folder or a .tub.bak ending does not select the TUB layout.
    static const struct {
        const char* name;
        bool tub;
    } cases[] = {
        {"LEVEL1.TUB", true},
        {"level1.Tub", true},
        {"level1.tub", true},
        {"level1.tub.bak", false},
        {"level1", false},
        {"LEVEL1.PHD", false},
        {"level1.tubs", false},
        {"levels.tub/level1", false},
        {"levels.phd/level1.tub", true},
    };
    CLevelBuilder builder;
    builder.m_palette[1] = {10, 20, 30};
    builder.m_spriteSequences = 1;
    for (const auto& c : cases) {
        test::CTempDir dir;
        builder.WriteTo(dir / c.name, c.tub);
        CPHDFile level;
        CRecordingUi ui;
        ASSERT_TRUE(level.Load(dir / c.name, ui)) << c.name;
        // The file's 10, 20, 30 times four are 40, 80, 120, in hexadecimal 28, 50, 78. A palette
        // taken from the wrong place would not give this value.
        EXPECT_EQ(level.Palette()[1], 0x00285078u) << c.name;
    }
}

TEST(PHDFileTest, UnreadableOrForeignFilesShowTheirMessage) {
    CLevelBuilder version33;
    version33.m_version = 33;
    const struct {
        const char* name;
        // False leaves the file out altogether, which is different from the empty file of the last
        // case: that one opens and then fails because not even the version can be read.
        bool write;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"missing file", false, "", "Cannot open file"},
        {"version 33", true, version33.Build(false), "Not a Tomb Raider 1 level"},
        {"empty file", true, "", kTruncated},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        if (c.write) {
            test::WriteBytes(dir / "level.phd", c.bytes);
        }
        CRecordingUi ui;
        {
            // The level is destroyed before the messages are compared, so a second message sent
            // while a failed level is torn down would be noticed too.
            CPHDFile level;
            EXPECT_FALSE(level.Load(dir / "level.phd", ui)) << c.name;
        }
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << c.name;
    }
}

TEST(PHDFileTest, LevelWithoutTexturesOrTilesLoads) {
    CLevelBuilder withTile;
    withTile.AddTile(3);
    const struct {
        const char* name;
        CLevelBuilder level;
        int tiles;
    } cases[] = {{"empty level", CLevelBuilder(), 0}, {"one tile", withTile, 1}};
    for (const auto& c : cases) {
        test::CTempDir dir;
        c.level.WriteTo(dir / "level.phd", false);
        CPHDFile level;
        CRecordingUi ui;
        ASSERT_TRUE(level.Load(dir / "level.phd", ui)) << c.name;
        EXPECT_EQ(level.NumTiles(), c.tiles) << c.name;
        EXPECT_EQ(level.NumTextures(), 0) << c.name;
    }
}

TEST(PHDFileTest, SpriteTexturesComeBeforeObjectTextures) {
    CLevelBuilder builder;
    for (int i = 0; i < 5; ++i) {
        // The tile numbers serve as labels for the order. The level has no tiles, which also shows
        // that loading does not reject a texture whose tile is absent.
        builder.AddObjectTexture(200 + i, 0, 0, 1, 1);
    }
    for (int i = 0; i < 3; ++i) {
        builder.AddSpriteTexture(100 + i, 0, 0, 1, 1);
    }
    test::CTempDir dir;
    builder.WriteTo(dir / "level.phd", false);
    CPHDFile level;
    CRecordingUi ui;
    ASSERT_TRUE(level.Load(dir / "level.phd", ui));
    std::vector<int> tiles;
    for (int i = 0; i < level.NumTextures(); ++i) {
        tiles.push_back(level.Texture(i).tile);
    }
    // Each group keeps its own order, with the three sprites ahead although they were added later.
    EXPECT_EQ(tiles, (std::vector<int>{100, 101, 102, 200, 201, 202, 203, 204}));
}

// A corner counts only if both of its words are nonzero, and its pixel is the high byte of each:
// 0x0A01 is 10 and 0x1EFF is 30. The bounds are the smallest and largest of the counted corners. A
// low byte alone still makes a word nonzero, so 0x00FF is pixel 0, and with no corner counted the
// bounds stay at 255..0.
TEST(PHDFileTest, ObjectTextureBoundsComeFromTheHighBytesOfUsedCorners) {
    using Corners = std::array<std::array<std::uint16_t, 2>, 4>;
    static const struct {
        const char* name;
        Corners corners;
        TexArea expected;  // tile, x0, x1, y0, y1
    } cases[] = {
        {"fourth corner zero",
         {{{0x0A01, 0x1401}, {0x1EFF, 0x1401}, {0x1EFF, 0x28FF}, {0, 0}}},
         {4, 10, 30, 20, 40}},
        {"zero x word ignores the corner",
         {{{0x0A01, 0x1401}, {0x1EFF, 0x1401}, {0x1EFF, 0x28FF}, {0, 0x50FF}}},
         {4, 10, 30, 20, 40}},
        {"zero y word ignores the corner",
         {{{0x0A01, 0x1401}, {0x1EFF, 0x1401}, {0x1EFF, 0x28FF}, {0x50FF, 0}}},
         {4, 10, 30, 20, 40}},
        {"columns 0 and 63, rows 64 and 127",
         {{{0x0001, 0x4001}, {0x3FFF, 0x4001}, {0x3FFF, 0x7FFF}, {0x0001, 0x7FFF}}},
         {4, 0, 63, 64, 127}},
        {"low bytes are not used",
         {{{0x10FF, 0x10FF}, {0x2001, 0x2001}, {0, 0}, {0, 0}}},
         {4, 16, 32, 16, 32}},
        {"a low byte alone is pixel 0",
         {{{0x00FF, 0x00FF}, {0, 0}, {0, 0}, {0, 0}}},
         {4, 0, 0, 0, 0}},
        {"all corners zero", {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}, {4, 255, 0, 255, 0}},
    };
    for (const auto& c : cases) {
        CLevelBuilder builder;
        // The coordinates given here do not matter, because the corner words of the returned
        // record are replaced at once.
        builder.AddObjectTexture(4, 0, 0, 0, 0).corners = c.corners;
        test::CTempDir dir;
        builder.WriteTo(dir / "level.phd", false);
        CPHDFile level;
        CRecordingUi ui;
        ASSERT_TRUE(level.Load(dir / "level.phd", ui)) << c.name;
        ASSERT_EQ(level.NumTextures(), 1) << c.name;
        EXPECT_TRUE(SameArea(level.Texture(0), c.expected))
            << c.name << ": " << AreaText(level.Texture(0));
    }
}

// The far edge is the start plus the high byte of the size: 0x0FFF adds 15 to 10 for 25, and
// 0x1FFF adds 31 to 20 for 51. The last case gives 255 + 255 = 510, so the bounds must not be
// stored in bytes.
TEST(PHDFileTest, SpriteTextureBoundsAddTheHighBytesOfWidthAndHeight) {
    static const struct {
        const char* name;
        test::CLevelSpriteTexture sprite;
        TexArea expected;  // tile, x0, x1, y0, y1
    } cases[] = {
        {"width 0x0FFF, height 0x1FFF", {6, 10, 20, 0x0FFF, 0x1FFF}, {6, 10, 25, 20, 51}},
        {"low bytes are not used", {6, 10, 20, 0x0F00, 0x1F01}, {6, 10, 25, 20, 51}},
        {"bounds beyond the byte range",
         {1025, 255, 255, 0xFFFF, 0xFFFF},
         {1025, 255, 510, 255, 510}},
    };
    for (const auto& c : cases) {
        CLevelBuilder builder;
        builder.m_spriteTextures.push_back(c.sprite);
        test::CTempDir dir;
        builder.WriteTo(dir / "level.tub", true);
        CPHDFile level;
        CRecordingUi ui;
        ASSERT_TRUE(level.Load(dir / "level.tub", ui)) << c.name;
        ASSERT_EQ(level.NumTextures(), 1) << c.name;
        EXPECT_TRUE(SameArea(level.Texture(0), c.expected))
            << c.name << ": " << AreaText(level.Texture(0));
    }
}

TEST(PHDFileTest, PaletteEntriesAreFourTimesTheFileColoursAndEntryZeroIsFixed) {
    CLevelBuilder builder;
    // White in the file is still loaded as 0x0000FFFF, since the first entry does not come from
    // the file.
    builder.m_palette[0] = {63, 63, 63};
    builder.m_palette[5] = {63, 0, 1};
    builder.m_palette[6] = {0, 63, 0};
    test::CTempDir dir;
    builder.WriteTo(dir / "level.phd", false);
    CPHDFile level;
    CRecordingUi ui;
    ASSERT_TRUE(level.Load(dir / "level.phd", ui));
    EXPECT_EQ(level.Palette()[0], 0x0000FFFFu);
    EXPECT_EQ(level.Palette()[5], 0x00FC0004u);  // red 252, green 0, blue 4
    EXPECT_EQ(level.Palette()[6], 0x0000FC00u);
    // An entry that was not set stays black, so its neighbours did not spill into it.
    EXPECT_EQ(level.Palette()[7], 0u);
}

TEST(PHDFileTest, TruncatedLevelIsRejected) {
    for (const bool tub : {false, true}) {
        const CLevelBuilder builder = RichLevel();
        const std::string whole = builder.Build(tub);
        // The offsets depend on the layout, so they are asked for with the same flag as the bytes.
        const CLevelOffsets at = builder.Offsets(tub);
        // Sizes are where the file is cut. For the object textures that is 4 bytes of count, one
        // whole record of 20 bytes and 7 bytes of the next. The palette takes 256 x 3 = 768 bytes,
        // so 767 lacks just the last one.
        const struct {
            const char* name;
            std::size_t size;
        } cases[] = {
            {"inside the version", 2},
            {"inside the tiles", at.tiles + 65536 + 100},
            {"inside a room", at.rooms[1] + 10},
            {"inside the object textures", at.objectTextures + 4 + 20 + 7},
            {"inside the sprite textures", at.spriteTextures + 4 + 5},
            {"just before the palette", at.palette},
            {"inside the palette", at.palette + 767},
            {"inside the blocks before the palette", at.palette - (tub ? 20 : 4000)},
        };
        for (const auto& c : cases) {
            const std::string cut = whole.substr(0, c.size);
            const std::string name = std::string(tub ? "tub " : "phd ") + c.name;
            test::CTempDir dir;
            test::WriteBytes(dir / (tub ? "level.tub" : "level.phd"), cut);
            CRecordingUi ui;
            CPHDFile level;
            EXPECT_FALSE(level.Load(dir / (tub ? "level.tub" : "level.phd"), ui)) << name;
            // The exact text also shows that a level cut short under its right extension gets no
            // advice to rename it.
            EXPECT_EQ(ui.m_messages, std::vector<std::string>{kTruncated}) << name;

            // A file system that cannot tell the size: the short read must still be caught.
            CMemoryFileSystem unsized(cut, -1);
            // Replaces the file system from here to the end of the loop body, so it has to come
            // after the load from disk. A seek past the end succeeds in it, so a cut within a
            // skipped block shows only when a later read comes up short.
            CScopedFileSystem scoped(unsized);
            CRecordingUi unsizedUi;
            CPHDFile unsizedLevel;
            EXPECT_FALSE(unsizedLevel.Load(tub ? "level.tub" : "level.phd", unsizedUi)) << name;
            EXPECT_EQ(unsizedUi.m_messages, std::vector<std::string>{kTruncated}) << name;
        }
    }
}

TEST(PHDFileTest, TubLevelNamedPhdIsTruncatedWithAHint) {
    const CLevelBuilder builder = RichLevel();
    test::CTempDir dir;
    // The bytes are complete but in the TUB layout, while the name makes the loader expect the
    // other one.
    test::WriteBytes(dir / "LEVEL.PHD", builder.Build(true));
    CRecordingUi ui;
    CPHDFile level;
    EXPECT_FALSE(level.Load(dir / "LEVEL.PHD", ui));
    EXPECT_EQ(ui.m_messages, std::vector<std::string>{std::string(kTruncated) +
                                                      "; it may be a .TUB level: rename it"});
    // The hint goes after the level's name where a failure names it.
    EXPECT_EQ(LevelFailureText(ui.m_messages[0], "/x/LEVEL.PHD"),
              std::string(kTruncated) + ": /x/LEVEL.PHD; it may be a .TUB level: rename it");
    // Without a hint the name simply goes at the end. With one, it is inserted before the
    // semicolon.
    EXPECT_EQ(LevelFailureText(kTruncated, "/x/LEVEL.PHD"),
              std::string(kTruncated) + ": /x/LEVEL.PHD");
}

TEST(PHDFileTest, TubLevelNeedsNothingAfterItsPalette) {
    const CLevelBuilder builder = RichLevel();
    const std::string whole = builder.Build(true);
    test::CTempDir dir;
    // Keeps the file up to the last palette byte, 768 after its start, and drops the blocks that
    // follow. The loader must not demand them.
    test::WriteBytes(dir / "level.tub", whole.substr(0, builder.Offsets(true).palette + 768));
    CPHDFile level;
    CRecordingUi ui;
    ASSERT_TRUE(level.Load(dir / "level.tub", ui));
    EXPECT_EQ(level.Palette()[255], 0x00FCFCFCu);
}

TEST(PHDFileTest, CountTooLargeForTheFileIsRejectedBeforeAllocating) {
    const CLevelBuilder builder = RichLevel();
    const CLevelOffsets at = builder.Offsets(false);
    const test::CLevelRoom& room = builder.m_rooms[0];
    // Finds the sector counts of the first room: 16 bytes, a 4-byte count of geometry words, those
    // words at 2 bytes each, a 2-byte portal count and 32 bytes per portal.
    const std::size_t sectors =
        at.rooms[0] + 16 + 4 + room.geometryWords * 2 + 2 + room.portals * 32;
    static const std::uint32_t kHuge = 0xFFFFFFFF;
    const struct {
        const char* name;
        std::size_t offset;
        // True for a count of 16 bits. Patching 32 bits there would also overwrite the data behind
        // it.
        bool word;
        std::uint32_t value;
    } cases[] = {
        {"tile count", at.tileCount, false, kHuge},
        {"one tile too many", at.tileCount, false, 3},
        {"room count", at.roomCount, true, 0xFFFF},
        {"room geometry", at.rooms[0] + 16, false, kHuge},
        {"sectors", sectors, false, kHuge},  // 0xFFFF by 0xFFFF
        {"floor data", at.floorData, false, kHuge},
        {"object textures", at.objectTextures, false, 0x7FFFFFFF},
        {"sprite textures", at.spriteTextures, false, kHuge},
        {"sprite sequences", at.spriteSequences, false, kHuge},
        {"boxes", at.boxes, false, 0x0FFFFFFF},
    };
    for (const auto& c : cases) {
        std::string bytes = builder.Build(false);
        if (c.word) {
            test::PatchWord(bytes, c.offset, static_cast<std::uint16_t>(c.value));
        } else {
            test::PatchLong(bytes, c.offset, c.value);
        }
        test::CTempDir dir;
        test::WriteBytes(dir / "level.phd", bytes);
        CPHDFile level;
        CRecordingUi ui;
        EXPECT_FALSE(level.Load(dir / "level.phd", ui)) << c.name;
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{kTruncated}) << c.name;
    }
}

TEST(PHDFileTest, CountsBeyondWhatCanBeHeldShowTheMemoryMessages) {
    const CLevelBuilder builder = RichLevel();
    const CLevelOffsets at = builder.Offsets(false);
    // 0x10000 tiles of 65536 bytes make exactly 2 to the 32nd, one more than 32 bits can hold.
    // 0x80000000 textures is one more than a signed 32-bit count can hold.
    const struct {
        const char* name;
        std::size_t offset;
        std::uint32_t value;
        const char* message;
    } cases[] = {
        {"tiles whose size needs 33 bits", at.tileCount, 0x10000,
         "Insufficient memory to hold tiles"},
        {"object textures", at.objectTextures, 0x80000000,
         "Insufficient memory to hold object textures"},
        {"sprite textures", at.spriteTextures, 0x80000000,
         "Insufficient memory to hold sprite textures"},
    };
    for (const auto& c : cases) {
        std::string bytes = builder.Build(false);
        test::PatchLong(bytes, c.offset, c.value);
        // The file claims a terabyte, so only the count itself is at fault.
        CMemoryFileSystem huge(bytes, std::int64_t{1} << 40);
        CScopedFileSystem scoped(huge);
        CPHDFile level;
        CRecordingUi ui;
        EXPECT_FALSE(level.Load("level.phd", ui)) << c.name;
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{c.message}) << c.name;
    }
}

TEST(PHDFileTest, TilesAreReadInOneReadAndSkippedBlocksAreNotRead) {
    CLevelBuilder builder = RichLevel();
    // Inflates blocks that the loader has no use for. The floor data alone is 100000 bytes, so
    // reading it would break the limit checked below.
    builder.m_floorDataWords = 50000;
    builder.m_entities = 5000;
    builder.m_rooms[0].sectorsZ = 100;
    builder.m_rooms[0].sectorsX = 100;
    const std::string bytes = builder.Build(false);
    CMemoryFileSystem memory(bytes, static_cast<std::int64_t>(bytes.size()));
    CScopedFileSystem scoped(memory);
    CPHDFile level;
    CRecordingUi ui;
    ASSERT_TRUE(level.Load("level.phd", ui));

    const std::size_t tileBytes = 2 * CLevelBuilder::kTileSize;
    // The true size is known here, so both tiles are fetched by a single read of 131072 bytes.
    // With an unknown size no read may exceed one tile, as a later test checks.
    EXPECT_EQ(std::count(memory.m_reads.begin(), memory.m_reads.end(), tileBytes), 1);
    const std::size_t read =
        std::accumulate(memory.m_reads.begin(), memory.m_reads.end(), std::size_t{0});
    // Counts, texture records and the palette only.
    EXPECT_LT(read - tileBytes, 2000u);
    // Makes sure that there was plenty to skip, without which the small total above would prove
    // nothing.
    EXPECT_GT(bytes.size() - tileBytes, 200000u);
}

TEST(PHDFileTest, FifoIsRefusedAsNoRegularFileWithoutBlocking) {
#ifndef _WIN32
    test::CTempDir dir;
    // Nothing ever writes to this FIFO, so a plain blocking open would never return and the test
    // would hang instead of failing.
    ASSERT_EQ(mkfifo((dir / "level.phd").c_str(), 0600), 0);
    CPHDFile level;
    CRecordingUi ui;
    EXPECT_FALSE(level.Load(dir / "level.phd", ui));
    EXPECT_EQ(ui.m_messages, std::vector<std::string>{"Level file is not a regular file"});
#else
    GTEST_SKIP() << "needs FIFOs (mkfifo), which Windows does not have";
#endif
}

TEST(PHDFileTest, CountsOfAStreamOfUnknownSizeAllocateOnlyWhatIsRead) {
    static const struct {
        const char* name;
        // An index into the array offsets below, because the table is static and the real offsets
        // are known only once the builder has run.
        std::size_t offset;  // of the count, from the builder's offsets
        std::uint32_t value;
    } cases[] = {
        {"tiles", 0, 0xFFFF},
        {"object textures", 1, 0x7FFFFFFF},
        {"sprite textures", 2, 0x7FFFFFFF},
    };
    const CLevelBuilder builder = RichLevel();
    const CLevelOffsets at = builder.Offsets(false);
    const std::size_t offsets[] = {at.tileCount, at.objectTextures, at.spriteTextures};
    for (const auto& c : cases) {
        std::string bytes = builder.Build(false);
        test::PatchLong(bytes, offsets[c.offset], c.value);
        CMemoryFileSystem unsized(bytes, -1);
        CScopedFileSystem scoped(unsized);
        CPHDFile level;
        CRecordingUi ui;
        EXPECT_FALSE(level.Load("level.phd", ui)) << c.name;
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{kTruncated}) << c.name;
        // No read larger than a tile: nothing was sized by the count alone.
        EXPECT_LE(*std::max_element(unsized.m_reads.begin(), unsized.m_reads.end()),
                  std::size_t{CLevelBuilder::kTileSize})
            << c.name;
    }
}

// Runs only when OSTRAKE_REAL_LEVEL names the game's CUT1.PHD.
TEST(PHDFileTest, RealCutsceneLevelLoads) {
    const char* path = std::getenv("OSTRAKE_REAL_LEVEL");
    // A variable that is set but empty is treated like one that is missing.
    if (path == nullptr || *path == '\0') {
        GTEST_SKIP() << "OSTRAKE_REAL_LEVEL is not set";
    }
    CPHDFile level;
    CRecordingUi ui;
    // The loader's first message is added to the failure, and the check for an empty list keeps
    // that from reading past its end.
    ASSERT_TRUE(level.Load(path, ui)) << (ui.m_messages.empty() ? "" : ui.m_messages[0]);
    EXPECT_EQ(level.NumTiles(), 4);
    EXPECT_EQ(level.NumTextures(), 110 + 324);
    EXPECT_EQ(level.Palette()[0], 0xFFFFu);
    for (int i = 0; i < level.NumTextures(); ++i) {
        // With four tiles the valid numbers are 0 to 3. Loading does not enforce this, so a
        // misread record could show up here.
        EXPECT_LT(level.Texture(i).tile, 4) << "texture " << i;
    }
}

}  // namespace
}  // namespace ostrake
