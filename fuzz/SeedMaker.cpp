// Writes the seed corpora of the fuzz targets, made with the builders of the tests: small
// levels, bitmaps and PNG files, equivalence files, packs and capture event streams. Usage:
// ostrake_fuzz_seeds OUTPUT_FOLDER; the seeds of a target go to OUTPUT_FOLDER/<target>/.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CaptureLayout.h"
#include "PackLayout.h"
#include "support/ImageBuilder.h"
#include "support/LevelBuilder.h"
#include "support/PackBuilder.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace ostrake;
using namespace ostrake::test;

// One writer serves one target: the constructor makes the folder, each Add writes one seed into
// it, and Count gives main the number to print. Names must be unique within a target, because a
// second Add under the same name replaces the first file yet is counted again.
class CSeedWriter {
public:
    CSeedWriter(const fs::path& root, const std::string& target) : m_folder(root / target) {
        // Missing parents are made too, and a folder that already exists is accepted, so seeds
        // left by an earlier run stay unless a new one has the same name. A failure throws, and
        // nothing here catches it, so the program ends there.
        fs::create_directories(m_folder);
    }
    void Add(const std::string& name, const std::string& bytes) {
        // Binary mode keeps the bytes exact on systems that translate line ends; without it the CR
        // LF text seeds and the images could change on the way to disk.
        std::ofstream out(m_folder / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ++m_count;
    }
    std::size_t Count() const { return m_count; }

private:
    fs::path m_folder;
    std::size_t m_count = 0;
};

// ---------------------------------------------------------------------------------------------
// Levels

CLevelBuilder TexturedLevel(int tiles) {
    // The textures added below are the same for any number of tiles, so the argument decides which
    // of them refer to a tile that exists: with 0 none do, with 1 those on tile 0 do, with 2 those
    // on tiles 0 and 1 do.
    CLevelBuilder level;
    for (int i = 0; i < tiles; ++i) {
        level.AddTile(static_cast<std::uint8_t>(3 + i));
    }
    for (std::size_t i = 0; i < level.m_palette.size(); ++i) {
        // Components stay within 0 to 63 and the colours repeat every 64 entries. Entry 70, for
        // example, gives v = 6 and the colour {6, 57, 3}.
        const auto v = static_cast<std::uint8_t>(i % 64);
        level.m_palette[i] = {v, static_cast<std::uint8_t>(63 - v),
                              static_cast<std::uint8_t>(v / 2)};
    }
    level.AddObjectTexture(0, 0, 0, 63, 63);
    level.AddObjectTexture(1, 32, 16, 95, 47);
    level.AddObjectTexture(7, 200, 200, 255, 255);  // a tile the level does not have
    // The reference matters: the corner is changed in the texture the level holds, whereas a copy
    // would leave the built file as it was. Zeroing the last of the four corners is what sets this
    // texture apart from the rectangles above.
    CLevelObjectTexture& triangle = level.AddObjectTexture(0, 10, 10, 20, 20);
    triangle.corners[3] = {0, 0};
    level.AddSpriteTexture(0, 128, 128, 159, 191);
    // Tile 2 is past the end even of the largest level made here, which has tiles 0 and 1, so a
    // sprite with a missing tile is in every textured seed.
    level.AddSpriteTexture(2, 250, 250, 255, 255);
    return level;
}

// Build(true) goes with the .tub names and Build(false) with .phd. The names are only labels for
// people: the level target reads every input under both extensions, so each seed also exercises
// the reader with the other layout.
void MakeLevelSeeds(CSeedWriter& seeds) {
    CLevelBuilder bare;
    seeds.Add("bare.tub", bare.Build(true));
    seeds.Add("bare.phd", bare.Build(false));
    seeds.Add("textures.tub", TexturedLevel(0).Build(true));

    CLevelBuilder rooms = TexturedLevel(0);
    // One room has explicit values and the next is left at its defaults, so the reader must get
    // past the first to find the second.
    rooms.m_rooms.push_back({4, 1, 2, 3, 1, 1});
    rooms.m_rooms.push_back({});
    // The counts from here on are small and non-zero, so that the reader has to step over real
    // records in many sections before it reaches what follows. One section skipped by the wrong
    // size would shift everything after it.
    rooms.m_floorDataWords = 3;
    rooms.m_meshDataWords = 2;
    rooms.m_meshPointers = 1;
    rooms.m_animations = 1;
    rooms.m_stateChanges = 1;
    rooms.m_animDispatches = 1;
    rooms.m_animCommandWords = 2;
    rooms.m_meshTrees = 1;
    rooms.m_frameWords = 2;
    rooms.m_models = 1;
    rooms.m_staticMeshes = 1;
    rooms.m_spriteSequences = 1;
    rooms.m_cameras = 1;
    rooms.m_soundSources = 1;
    rooms.m_boxes = 2;
    rooms.m_overlapWords = 2;
    rooms.m_animatedTextureWords = 2;
    rooms.m_entities = 1;
    seeds.Add("rooms.phd", rooms.Build(false));
    seeds.Add("rooms.tub", rooms.Build(true));
    // The level target reckons with 65536 bytes per tile, so these two seeds are at least 64 and
    // 128 KiB long. That is why the other textured seeds are made without tiles.
    seeds.Add("tile.phd", TexturedLevel(1).Build(false));
    seeds.Add("tiles.tub", TexturedLevel(2).Build(true));
}

// ---------------------------------------------------------------------------------------------
// Images

std::vector<std::uint32_t> Pattern(std::size_t count, std::uint32_t step) {
    // Value i is i * step, wrapping at 32 bits; a count of 0 gives an empty vector. With step
    // 0x010203, entry 85 is 0x55AAFF, and from entry 86 (0x56AD02) the low byte carries into the
    // next one.
    std::vector<std::uint32_t> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = static_cast<std::uint32_t>(i) * step;
    }
    return values;
}

// The caller works out rowBytes, and it must fit the other arguments: width * channels * bitDepth
// bits, rounded up to whole bytes. Nine 1-bit gray pixels need 2 bytes, five 4-bit palette pixels
// need 3, and two 16-bit RGB pixels need 12.
CPngLayout Png(std::uint32_t width, std::uint32_t height, int colorType, int bitDepth,
               std::size_t rowBytes) {
    CPngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colorType = colorType;
    layout.bitDepth = bitDepth;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row(rowBytes);
        for (std::size_t x = 0; x < rowBytes; ++x) {
            // The sum is cut to its low byte, so byte 7 of row 0 is 259 - 256 = 3. The two factors
            // make neighbouring bytes and neighbouring rows differ, so a shifted row does not look
            // like the right one.
            row[x] = static_cast<std::uint8_t>(x * 37 + y * 11);
        }
        layout.rows.push_back(row);
    }
    return layout;
}

void MakeImageSeeds(CSeedWriter& seeds) {
    // The widths vary the padding of bitmap rows to 4 bytes: 5 pixels of 8 bits take 8 bytes, 3 of
    // 24 bits take 12 instead of 9, and 6 take 20 instead of 18, while 4 of 24 bits and 16 of 8
    // bits need none. The 0x0 entry is an image without pixels.
    const struct {
        const char* name;
        std::int32_t width;
        std::int32_t height;
        std::uint16_t bits;
    } bitmaps[] = {
        {"p8-5x3.bmp", 5, 3, 8},     {"p8-1x1.bmp", 1, 1, 8},   {"p8-0x0.bmp", 0, 0, 8},
        {"rgb-3x2.bmp", 3, 2, 24},   {"rgb-4x1.bmp", 4, 1, 24}, {"rgb-6x5.bmp", 6, 5, 24},
        {"p8-16x16.bmp", 16, 16, 8},
    };
    for (const auto& b : bitmaps) {
        // A fresh layout for each bitmap keeps the palette of an 8-bit entry from leaking into the
        // 24-bit one after it.
        CBmpLayout layout;
        layout.width = b.width;
        layout.height = b.height;
        layout.bitsPerPixel = b.bits;
        const std::size_t count = static_cast<std::size_t>(b.width) * b.height;
        // Eight-bit pixels are palette indices, 0 to 98 in the 5x3 bitmap. The 24-bit step has
        // three different bytes, so pixel 1 is 0x030507 and exchanged colour channels would show.
        layout.pixels = b.bits == 8 ? Pattern(count, 7) : Pattern(count, 0x030507);
        if (b.bits == 8) {
            layout.palette = Pattern(256, 0x010203);
        }
        seeds.Add(b.name, BuildBmp(layout));
    }

    const struct {
        const char* name;
        CPngLayout layout;
    } pngs[] = {
        {"gray8.png", Png(4, 3, kPngGray, 8, 4)},
        {"gray1.png", Png(9, 2, kPngGray, 1, 2)},
        {"gray16.png", Png(2, 2, kPngGray, 16, 4)},
        {"grayalpha.png", Png(3, 3, kPngGrayAlpha, 8, 6)},
        {"rgb8.png", Png(3, 2, kPngRgb, 8, 9)},
        {"rgb16.png", Png(2, 2, kPngRgb, 16, 12)},
        {"rgba8.png", Png(4, 4, kPngRgba, 8, 16)},
        {"palette4.png", Png(5, 2, kPngPalette, 4, 3)},
    };
    for (const auto& p : pngs) {
        CPngLayout layout = p.layout;
        if (layout.colorType == kPngPalette) {
            // Sixteen entries of three bytes cover every index that 4 bits can hold. The largest
            // value is 47 * 5 = 235, so none wraps.
            for (int i = 0; i < 16 * 3; ++i) {
                layout.palette.push_back(static_cast<std::uint8_t>(i * 5));
            }
            // Fewer alpha values than palette entries are allowed in PNG; the entries without one
            // count as opaque.
            layout.paletteAlpha = {0, 128, 255};
        }
        seeds.Add(p.name, BuildPng(layout));
    }
    // An 8x8 image fills one whole Adam7 block, so each of the seven interlace passes has pixels.
    CPngLayout interlaced = Png(8, 8, kPngRgb, 8, 24);
    interlaced.interlaced = true;
    interlaced.hasTransparentColor = true;
    seeds.Add("interlaced.png", BuildPng(interlaced));
}

// ---------------------------------------------------------------------------------------------
// Equivalence files

void MakeEquivSeeds(CSeedWriter& seeds) {
    const std::string a(32, 'A');
    const std::string b(32, 'B');
    // The last member has blanks before it and a tab after it, and blank lines stand between the
    // groups, so this well-formed seed also covers white space.
    seeds.Add("groups.txt",
              CrLfLines({"ORVELT TEXTURE EQUIV", "", "BeginEquiv", a + "\\(0--16)(0--16)",
                         b + "\\(16--32)(0--16)", "EndEquiv", "", "BeginEquiv",
                         b + "\\(0--8)(0--8)", "  " + a + "\\(8--16)(8--16)\t", "EndEquiv"}));
    // The third group names q and s, which already belong to two earlier groups, and lists t
    // twice. Then come a group with the single member u and one where an empty line precedes r,
    // itself already grouped.
    seeds.Add("shared.txt", CrLfLines({"ORVELT TEXTURE EQUIV",
                                       "BeginEquiv",
                                       "p",
                                       "q",
                                       "EndEquiv",
                                       "BeginEquiv",
                                       "r",
                                       "s",
                                       "EndEquiv",
                                       "BeginEquiv",
                                       "q",
                                       "s",
                                       "t",
                                       "t",
                                       "EndEquiv",
                                       "BeginEquiv",
                                       "u",
                                       "EndEquiv",
                                       "BeginEquiv",
                                       "",
                                       "r",
                                       "EndEquiv"}));
    // Built by hand because the lines end in LF alone. A group is opened and never closed before
    // the next BeginEquiv, one member is 300 characters long, an EndEquiv has text after it, and a
    // last line stands outside any group.
    seeds.Add("open.txt", "ORVELT TEXTURE EQUIV\nBeginEquiv\nx\ny\n" + std::string(300, 'z') +
                              "\nBeginEquiv\nEndEquiv junk\nstray\n");
    seeds.Add("foreign.txt", "ORVELT TEXTURE MAPPING\r\nROOT: x\r\n");
}

// ---------------------------------------------------------------------------------------------
// Packs: mapping file, equivalence file and link file, made by the pack builder

std::string PackInput(const std::vector<std::string>& mapping,
                      const std::vector<std::vector<std::string>>& groups,
                      const std::string& linkTarget) {
    // The builder writes real files, which are read back and joined. The order of mapping,
    // equivalence and link must stay as it is, since the pack target takes its parts by position,
    // and no part may contain the separator, or the later ones would move.
    CTempDir dir;
    CPackBuilder pack(dir.Path());
    const std::string separator = fuzz::kPartSeparator;
    return ReadBytes(pack.AddMapping("map.txt", mapping)) + separator +
           ReadBytes(pack.AddEquiv("equiv.txt", groups)) + separator +
           ReadBytes(pack.AddLink("link.lnk", linkTarget));
}

void MakePackSeeds(CSeedWriter& seeds) {
    using fuzz::kKeyA;
    using fuzz::kKeyB;
    // The pack layout has no folder for these two keys, so only a mapping line can lead to their
    // files.
    const std::string mapped(32, 'D');
    const std::string other(32, 'E');
    // The first BASE leads D1 to pages\D1, which the layout holds, and D2 to a folder it lacks;
    // the second BASE then returns to the pack folder for a key mapped to itself. The groups mix
    // regions with a file, the region of the fuzzed link and regions with nothing behind them.
    seeds.Add(
        "mapped.txt",
        PackInput(
            {"// a mapping file", "ROOT: .\\", "BASE: pages\\", mapped + " D1 // comment",
             other + " D2", "BASE: .\\", kKeyB + " " + kKeyB},
            {{kKeyA + "\\(0--16)(0--16)", mapped + "\\(64--128)(64--128)",
              kKeyB + "\\(100--110)(0--10)"},
             {kKeyB + "\\(8--24)(8--24)", kKeyA + "\\(16--32)(0--16)", other + "\\(0--4)(0--4)"}},
            "images\\tex.bmp"));
    // The two keys share the folder name D1 but fall under different absolute bases, one with a
    // drive letter. Two steps up from the link's own folder reach the root, from where the rest of
    // the target names the layout's image.
    seeds.Add("absolute.txt", PackInput({"ROOT: /pack/", "BASE: C:\\pack\\pages\\", mapped + " D1",
                                         "BASE: /pack/pages/", other + " D1"},
                                        {{mapped + "\\(0--16)(0--16)", other + "\\(0--16)(0--16)"}},
                                        "..\\..\\pack\\images\\tex.bmp"));
    // A key is mapped before any BASE, the only BASE holds just blanks, and the link target is
    // empty. The pack target goes on to its lookups even when ReadFolder throws.
    seeds.Add("invalid.txt",
              PackInput({"ROOT: x\\", mapped + " pages\\D1", "BASE:   "},
                        {{kKeyA + "\\(0--16)(0--16)", kKeyB + "\\(0--8)(0--8)"}}, ""));
    // Covers a lower-case key that does have a folder, mapping lines with too few and too many
    // words, and members with an empty key, no backslash, a repeat or a trailing character. The
    // link points to a PNG file that the layout holds.
    seeds.Add("odd-entries.txt",
              PackInput({"ROOT: .\\", fuzz::kLowerKey + " " + fuzz::kLowerKey, "one token",
                         "three tokens here"},
                        {{"\\(0--8)(0--8)", "no backslash", fuzz::kLowerKey + "\\(0--8)(0--8)",
                          kKeyA + "\\(0--16)(0--16)", kKeyA + "\\(0--16)(0--16)"},
                         {kKeyA + "\\(16--32)(0--16)x", kKeyB + "\\(32--64)(0--32)"}},
                        std::string(kKeyA) + "\\(0--16)(0--16).png"));
}

// ---------------------------------------------------------------------------------------------
// Capture event streams

class CEvents {
public:
    // Each method appends one operation code and its operands, then returns the object so that
    // calls can be chained. The stream holds no lengths or markers, so the number and order of the
    // bytes must match what the capture target reads; one byte too many would shift every later
    // event.
    CEvents& Create(std::uint8_t slot, std::uint8_t format = 0, std::uint8_t width = 0,
                    std::uint8_t height = 0) {
        // Appending a braced list keeps zero bytes, which are common here (slot 0, default format
        // and size); appending a C string would stop at the first one.
        m_bytes += {static_cast<char>(fuzz::kOpCreate), static_cast<char>(slot),
                    static_cast<char>(format), static_cast<char>(width), static_cast<char>(height)};
        return *this;
    }
    CEvents& Download(std::uint8_t slot, std::uint8_t page, std::uint8_t seed = 1) {
        m_bytes += {static_cast<char>(fuzz::kOpDownload), static_cast<char>(slot),
                    static_cast<char>(page), static_cast<char>(seed)};
        return *this;
    }
    CEvents& Select(std::uint8_t slot) {
        m_bytes += {static_cast<char>(fuzz::kOpSelect), static_cast<char>(slot)};
        return *this;
    }
    CEvents& Palette(std::uint8_t seed) {
        m_bytes += {static_cast<char>(fuzz::kOpPalette), static_cast<char>(seed)};
        return *this;
    }
    // A two-vertex primitive from (x0, y0) to (x1, y1), in page pixels.
    CEvents& Draw(int x0, int y0, int x1, int y1) {
        m_bytes += {static_cast<char>(fuzz::kOpDraw), 2};
        for (const int v : {x0, y0, x1, y1}) {
            // Coordinates are stored in quarter pixels above kMinCoordinate, low byte first: a
            // point 65 pixels above the minimum becomes 260 and is written as 4, 1. The word must
            // not be negative and must stay below kFirstExtremeWord, where the values of
            // DrawExtreme begin.
            const int word = static_cast<int>((static_cast<float>(v) - fuzz::kMinCoordinate) * 4);
            m_bytes += {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
        }
        return *this;
    }
    // A two-vertex primitive whose coordinates are extreme values (kExtremeCoordinates).
    CEvents& DrawExtreme(int x0, int y0, int x1, int y1) {
        m_bytes += {static_cast<char>(fuzz::kOpDraw), 2};
        for (const int v : {x0, y0, x1, y1}) {
            // The arguments are positions in the list of extreme values, not pixels; adding them
            // to kFirstExtremeWord puts the words in the range set aside for that list.
            const int word = fuzz::kFirstExtremeWord + v;
            m_bytes += {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
        }
        return *this;
    }
    // An empty file in the page folder of page, named by four name number codes.
    CEvents& Name(std::uint8_t page, std::uint8_t x0, std::uint8_t x1, std::uint8_t y0,
                  std::uint8_t y1) {
        // The order is x0, x1, y0, y1, as in a texture file's name, while Draw takes x0, y0, x1,
        // y1.
        m_bytes += {static_cast<char>(fuzz::kOpName),
                    static_cast<char>(page),
                    static_cast<char>(x0),
                    static_cast<char>(x1),
                    static_cast<char>(y0),
                    static_cast<char>(y1)};
        return *this;
    }
    // A reference into the object, so after a chain on a temporary it is valid only until the end
    // of that full expression. Passing it straight to Add, as the seeds do, is fine; keeping it is
    // not.
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

void MakeCaptureSeeds(CSeedWriter& seeds) {
    seeds.Add("existing-page.bin", CEvents()
                                       .Palette(3)
                                       .Create(0)
                                       .Download(0, 0)
                                       .Select(0)
                                       .Draw(8, 8, 40, 20)
                                       .Draw(0, 0, 15, 15)
                                       .Draw(60, 0, 100, 31)
                                       .Draw(100, 100, 119, 109)
                                       .Bytes());
    // Both slots are filled with different pages and seeds before the first Select, so the draws
    // show whether a primitive goes to the selected slot and not to the one filled last. The final
    // primitive starts at negative coordinates.
    seeds.Add("two-slots.bin", CEvents()
                                   .Create(0)
                                   .Create(1)
                                   .Download(0, 1, 5)
                                   .Download(1, 2, 9)
                                   .Select(1)
                                   .Draw(0, 0, 63, 63)
                                   .Draw(32, 32, 127, 127)
                                   .Select(0)
                                   .Draw(16, 16, 47, 47)
                                   .Draw(-10, -10, 300, 5)
                                   .Bytes());
    // Slot 2 is created again while selected, then refilled with the same page number but another
    // seed, and drawn from both before and after a new Select. Of the two high slots one is drawn
    // from without any Download, and slot 3 gets another format but is never selected.
    seeds.Add("redefined.bin", CEvents()
                                   .Create(2)
                                   .Download(2, 3)
                                   .Select(2)
                                   .Draw(0, 0, 31, 31)
                                   .Create(2, 0, 3, 4)
                                   .Download(2, 3, 2)
                                   .Draw(0, 0, 31, 31)
                                   .Select(2)
                                   .Draw(8, 8, 40, 40)
                                   .Create(fuzz::kFirstHighSlot + 3)
                                   .Download(fuzz::kFirstHighSlot + 3, 0)
                                   .Select(fuzz::kFirstHighSlot + 3)
                                   .Draw(1, 1, 2, 2)
                                   .Create(fuzz::kFirstHighSlot + 5)
                                   .Select(fuzz::kFirstHighSlot + 5)
                                   .Draw(1, 1, 2, 2)
                                   .Create(3, fuzz::kFirstOtherFormat)
                                   .Download(3, 1)
                                   .Bytes());
    // Names beyond int and a region named before its page is read. (Primitives far off the
    // page, DrawExtreme, are left to the fuzzer.)
    const std::uint8_t beyondInt = fuzz::kFirstExtremeName + 7;
    // The Name events come first so that the files exist before the page is created and drawn
    // from. The second name has a number beyond int as its x0.
    seeds.Add("named.bin", CEvents()
                               .Name(0, 0, 8, 0, 8)
                               .Name(0, beyondInt, 4, 16, 32)
                               .Create(0)
                               .Download(0, 0)
                               .Select(0)
                               .Draw(0, 0, 15, 7)
                               .Draw(4, 4, 20, 9)
                               .Bytes());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path root(argv[1]);
    // The target names become folder names below the output folder, so renaming one moves its
    // seeds.
    const struct {
        const char* target;
        void (*make)(CSeedWriter&);
    } targets[] = {
        {"level", MakeLevelSeeds}, {"image", MakeImageSeeds},     {"equiv", MakeEquivSeeds},
        {"pack", MakePackSeeds},   {"capture", MakeCaptureSeeds},
    };
    for (const auto& t : targets) {
        // A new writer for each target makes its folder and starts its count at zero.
        CSeedWriter seeds(root, t.target);
        t.make(seeds);
        std::printf("%s: %zu seeds\n", t.target, seeds.Count());
    }
    return 0;
}
