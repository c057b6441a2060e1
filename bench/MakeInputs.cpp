// Makes the inputs of the benchmarks with the builders of tests/support: synthetic levels,
// capture roots full of region bitmaps, texture packs, and pairs of equivalence files. The
// same arguments always give the same files.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ImageBuilder.h"
#include "support/LevelBuilder.h"
#include "support/PackBuilder.h"
#include "support/TestFiles.h"

namespace ostrake::bench {
namespace {

using test::CBmpLayout;
using test::CLevelBuilder;
using test::CPackBuilder;

constexpr int kPageSize = 256;

// Deterministic draws: the distributions of <random> differ between libraries, these do not.
class CRandom {
public:
    explicit CRandom(std::uint32_t seed) : m_engine(seed) {}
    // lo <= value <= hi.
    int Between(int lo, int hi) {
        const auto span = static_cast<std::uint32_t>(hi - lo) + 1;
        return lo + static_cast<int>(m_engine() % span);
    }
    bool Chance(int percent) { return Between(0, 99) < percent; }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(m_engine() >> 24); }
    template <class T>
    const T& Pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(Between(0, static_cast<int>(items.size()) - 1))];
    }
    template <class T>
    void Shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            std::swap(items[i - 1], items[static_cast<std::size_t>(Between(0, int(i) - 1))]);
        }
    }

private:
    std::mt19937 m_engine;
};

std::string Key(CRandom& random) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string key;
    for (int i = 0; i < 32; ++i) {
        key += kDigits[random.Between(0, 15)];
    }
    return key;
}

std::string Rect(int x0, int x1, int y0, int y1) {
    return "(" + std::to_string(x0) + "--" + std::to_string(x1) + ")(" + std::to_string(y0) + "--" +
           std::to_string(y1) + ")";
}

// A level of tiles random pixels and textures rectangles spread evenly over them. Each page
// is cut into cell x cell squares and every texture lies inside one, so textures of a cell
// overlap and merge while the cells stay apart, as the parts of a real texture page do. One
// texture in ten is a sprite. Levels of different seeds share no page.
void MakeLevel(const std::string& path, int tiles, int textures, std::uint32_t seed, int cell) {
    CRandom random(seed);
    CLevelBuilder level;
    for (int t = 0; t < tiles; ++t) {
        std::vector<std::uint8_t>& tile = level.m_tiles.emplace_back(CLevelBuilder::kTileSize);
        for (std::uint8_t& pixel : tile) {
            pixel = random.Byte();
        }
    }
    for (auto& colour : level.m_palette) {
        for (std::uint8_t& component : colour) {
            component = static_cast<std::uint8_t>(random.Between(0, 63));
        }
    }
    for (int r = 0; r < std::max(1, tiles * 4); ++r) {
        test::CLevelRoom& room = level.m_rooms.emplace_back();
        room.geometryWords = 2000;
        room.portals = 4;
        room.sectorsZ = 10;
        room.sectorsX = 10;
        room.lights = 2;
        room.statics = 3;
    }
    level.m_meshDataWords = 20000;
    level.m_animations = 200;
    level.m_frameWords = 20000;
    for (int i = 0; i < textures; ++i) {
        const int tile = i % std::max(tiles, 1);
        const int cellX = random.Between(0, kPageSize / cell - 1) * cell;
        const int cellY = random.Between(0, kPageSize / cell - 1) * cell;
        const int x0 = cellX + random.Between(0, cell - 9);
        const int y0 = cellY + random.Between(0, cell - 9);
        const int x1 = random.Between(x0 + 7, cellX + cell - 1);
        const int y1 = random.Between(y0 + 7, cellY + cell - 1);
        if (i % 10 == 9) {
            level.AddSpriteTexture(tile, x0, y0, x1, y1);
        } else {
            level.AddObjectTexture(tile, x0, y0, x1, y1);
        }
    }
    level.WriteTo(path, false);
}

// A 256-entry colour table of random colours, entry 0 cyan as a capture writes it.
std::vector<std::uint32_t> Palette(CRandom& random) {
    std::vector<std::uint32_t> palette(256);
    for (std::uint32_t& entry : palette) {
        entry = static_cast<std::uint32_t>(random.Byte()) << 16 |
                static_cast<std::uint32_t>(random.Byte()) << 8 | random.Byte();
    }
    palette[0] = 0x00FFFF;
    return palette;
}

// A capture root of regions 8-bit region bitmaps, fifty per page folder beside its
// Complete.bmp. Sizes are mixed (2 to 128 pixels a side, mostly 16 to 64); one region in four
// repeats the pixels of an earlier one, on another page or the same.
void MakeRegions(const std::string& root, int regions) {
    CRandom random(2);
    const std::vector<std::uint32_t> palette = Palette(random);
    const std::vector<int> sides{2, 4, 8, 16, 16, 24, 32, 32, 32, 48, 64, 64, 96, 128};
    constexpr int kPerPage = 50;
    // Duplicates are drawn from the last kWindow new regions, which bounds this program's memory.
    constexpr std::size_t kWindow = 2000;
    std::vector<CBmpLayout> made;
    std::size_t madeCount = 0;
    std::string folder;
    std::set<std::string> names;
    for (int i = 0; i < regions; ++i) {
        if (i % kPerPage == 0) {
            folder = root + "/" + Key(random);
            CBmpLayout complete;
            complete.width = kPageSize;
            complete.height = kPageSize;
            complete.bitsPerPixel = 8;
            complete.palette = palette;
            complete.pixels.resize(std::size_t{kPageSize} * kPageSize);
            for (std::uint32_t& pixel : complete.pixels) {
                pixel = random.Byte();
            }
            test::WriteBytes(folder + "/Complete.bmp", test::BuildBmp(complete));
            names.clear();
        }
        CBmpLayout layout;
        if (!made.empty() && random.Chance(25)) {
            layout = random.Pick(made);
        } else {
            layout.width = random.Pick(sides);
            layout.height = random.Pick(sides);
            layout.bitsPerPixel = 8;
            layout.palette = palette;
            layout.pixels.resize(static_cast<std::size_t>(layout.width) * layout.height);
            for (std::uint32_t& pixel : layout.pixels) {
                pixel = random.Byte();
            }
            if (made.size() < kWindow) {
                made.push_back(layout);
            } else {
                made[madeCount % kWindow] = layout;
            }
            ++madeCount;
        }
        std::string name;
        do {
            const int x0 = random.Between(0, kPageSize - layout.width);
            const int y0 = random.Between(0, kPageSize - layout.height);
            name = Rect(x0, x0 + layout.width, y0, y0 + layout.height);
        } while (!names.insert(name).second);
        test::WriteBytes(folder + "/" + name + ".bmp", test::BuildBmp(layout));
    }
}

// A pack of the region bitmaps of a capture root at factor times their size: every 8-bit
// "(...).bmp" of every page folder, each pixel repeated factor times across and down, same
// name, same colour table. The pages' Complete.bmp stay behind.
void MakeEnlargedPack(const std::string& root, const std::string& pack, int factor) {
    namespace fs = std::filesystem;
    const auto number = [](const std::string& bytes, std::size_t at, std::size_t size) {
        std::uint32_t value = 0;
        for (std::size_t i = size; i > 0; --i) {
            value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + i - 1));
        }
        return value;
    };
    for (const fs::directory_entry& page : fs::directory_iterator(root)) {
        if (!page.is_directory()) {
            continue;
        }
        for (const fs::directory_entry& file : fs::directory_iterator(page.path())) {
            const std::string name = file.path().filename().string();
            if (name.front() != '(' || file.path().extension() != ".bmp") {
                continue;
            }
            const std::string bytes = test::ReadBytes(file.path().string());
            if (number(bytes, 28, 2) != 8 || number(bytes, 30, 4) != 0) {
                throw std::runtime_error(file.path().string() + ": not an 8-bit bitmap");
            }
            const auto width = static_cast<std::int32_t>(number(bytes, 18, 4));
            const auto height = static_cast<std::int32_t>(number(bytes, 22, 4));
            const std::uint32_t pixelsAt = number(bytes, 10, 4);
            const std::uint32_t headerEnd = 14 + number(bytes, 14, 4);
            CBmpLayout layout;
            layout.width = width * factor;
            layout.bitsPerPixel = 8;
            for (std::uint32_t at = headerEnd; at + 4 <= pixelsAt; at += 4) {
                layout.palette.push_back(number(bytes, at, 4));
            }
            const std::size_t rowSize = (static_cast<std::size_t>(width) + 3) / 4 * 4;
            const auto rows = static_cast<std::size_t>(height < 0 ? -height : height);
            layout.height = static_cast<std::int32_t>(rows) * factor * (height < 0 ? -1 : 1);
            for (std::size_t row = 0; row < rows; ++row) {
                for (int v = 0; v < factor; ++v) {
                    for (std::int32_t x = 0; x < width; ++x) {
                        const auto index = static_cast<std::uint8_t>(
                            bytes.at(pixelsAt + row * rowSize + static_cast<std::size_t>(x)));
                        layout.pixels.insert(layout.pixels.end(), static_cast<std::size_t>(factor),
                                             index);
                    }
                }
            }
            test::WriteBytes(pack + "/" + page.path().filename().string() + "/" + name,
                             test::BuildBmp(layout));
        }
    }
}

// A texture pack of about files texture files, twenty per page: nine pages in ten in key
// folders, the others in folders named by a mapping file; one texture in twenty a link file
// into a shared folder, one rectangle in fifty supplied twice (.png and .bmp); and two
// equivalence files of files / 10 groups, each lending an existing texture to two or three
// rectangles of other pages, some of which have their own file.
void MakePack(const std::string& folder, int files) {
    CRandom random(3);
    CPackBuilder pack(folder);
    constexpr int kPerPage = 20;
    const int pages = std::max(1, files / kPerPage);
    std::string image(96, '\0');
    image.replace(0, 8, "\x89PNG\r\n\x1A\n");
    std::vector<std::string> entries;  // every rectangle supplied, as an equivalence entry
    std::vector<std::string> mapping{"ROOT: textures\\"};
    int shared = 0;
    for (int p = 0; p < pages; ++p) {
        const std::string key = Key(random);
        std::string pageFolder = key;
        if (p % 10 == 9) {
            if (p % 1000 == 9) {
                mapping.push_back("BASE: level" + std::to_string(p / 1000) + "\\");
            }
            const std::string name = "page" + std::to_string(p);
            mapping.push_back(key + " " + name + "    // page " + std::to_string(p));
            pageFolder = "textures/level" + std::to_string(p / 1000) + "/" + name;
        }
        pack.AddFolder(pageFolder);
        for (int t = 0; t < kPerPage; ++t) {
            const int x0 = (t % 4) * 64;
            const int y0 = (t / 4) * 48;
            const std::string rect = Rect(x0, x0 + 64, y0, y0 + 48);
            entries.push_back(key + "\\" + rect);
            if (random.Chance(5)) {
                const std::string target = "shared\\tex" + std::to_string(shared++) + ".png";
                pack.AddFile("shared/tex" + std::to_string(shared - 1) + ".png", image);
                pack.AddLink(pageFolder + "/" + rect + ".png", target);
            } else {
                pack.AddFile(pageFolder + "/" + rect + ".png", image);
            }
            if (random.Chance(2)) {
                pack.AddFile(pageFolder + "/" + rect + ".bmp", image);
            }
        }
    }
    pack.AddMapping("mapping.txt", mapping);

    // Lenders are supplied rectangles; borrowers are rectangles of pages known only to the
    // equivalence files, or (one in four) supplied ones, which Check reports.
    std::vector<std::vector<std::string>> groups[2];
    const int groupCount = std::max(2, files / 10);
    for (int g = 0; g < groupCount; ++g) {
        std::vector<std::string> group{random.Pick(entries)};
        const int members = random.Between(2, 3);
        for (int m = 0; m < members; ++m) {
            if (random.Chance(25)) {
                group.push_back(random.Pick(entries));
            } else {
                group.push_back(Key(random) + "\\" +
                                Rect(0, 8 * random.Between(1, 32), 0, 8 * random.Between(1, 32)));
            }
        }
        groups[g % 2].push_back(std::move(group));
    }
    pack.AddEquiv("equiv1.txt", groups[0]);
    pack.AddEquiv("equiv2.txt", groups[1]);
    pack.AddFile("readme.txt", test::CrLfLines({"Benchmark pack", "made by ostrake_bench_inputs"}));
}

// Two equivalence files of entries entries each over pages of fifty rectangles, half of the
// entries of the second also in the first (grouped otherwise, so groups of both files unite),
// groups of two to five entries, and one group in a hundred repeating an entry of an earlier
// group of its own file.
void MakeEquivPair(const std::string& file1, const std::string& file2, int entries) {
    CRandom random(4);
    std::vector<std::string> all;
    const int total = entries + entries / 2;
    std::string key;
    for (int i = 0; i < total; ++i) {
        if (i % 50 == 0) {
            key = Key(random);
        }
        const int x0 = (i % 50) % 8 * 32;
        const int y0 = (i % 50) / 8 * 32;
        all.push_back(key + "\\" + Rect(x0, x0 + 32, y0, y0 + 32));
    }
    const auto makeFile = [&random](const std::string& path, std::vector<std::string> chosen) {
        random.Shuffle(chosen);
        std::vector<std::vector<std::string>> groups;
        for (std::size_t i = 0; i < chosen.size();) {
            std::vector<std::string>& group = groups.emplace_back();
            const auto size = static_cast<std::size_t>(random.Between(2, 5));
            for (std::size_t k = 0; k < size && i < chosen.size(); ++k) {
                group.push_back(chosen[i++]);
            }
            if (groups.size() > 1 && random.Chance(1)) {
                group.push_back(random.Pick(groups[groups.size() - 2]));
            }
        }
        const std::filesystem::path file(path);
        CPackBuilder(file.parent_path().string()).AddEquiv(file.filename().string(), groups);
    };
    const auto half = static_cast<std::ptrdiff_t>(entries / 2);
    makeFile(file1, std::vector<std::string>(all.begin(), all.begin() + entries));
    makeFile(file2, std::vector<std::string>(all.begin() + half, all.end()));
}

int Usage() {
    std::fprintf(stderr,
                 "usage: ostrake_bench_inputs level FILE TILES TEXTURES [SEED [CELL]]\n"
                 "       ostrake_bench_inputs regions CAPTURE_ROOT REGIONS\n"
                 "       ostrake_bench_inputs pack FOLDER FILES\n"
                 "       ostrake_bench_inputs equiv FILE1 FILE2 ENTRIES\n"
                 "       ostrake_bench_inputs enlarge CAPTURE_ROOT PACK FACTOR\n");
    return 2;
}

int Run(const std::vector<std::string>& args) {
    if (args.size() >= 4 && args.size() <= 6 && args[0] == "level") {
        const auto seed = static_cast<std::uint32_t>(args.size() > 4 ? std::stoul(args[4]) : 1);
        const int cell = args.size() > 5 ? std::stoi(args[5]) : 32;
        if (cell < 16 || cell > kPageSize || kPageSize % cell != 0) {
            return Usage();
        }
        MakeLevel(args[1], std::stoi(args[2]), std::stoi(args[3]), seed, cell);
    } else if (args.size() == 3 && args[0] == "regions") {
        MakeRegions(args[1], std::stoi(args[2]));
    } else if (args.size() == 3 && args[0] == "pack") {
        MakePack(args[1], std::stoi(args[2]));
    } else if (args.size() == 4 && args[0] == "equiv") {
        MakeEquivPair(args[1], args[2], std::stoi(args[3]));
    } else if (args.size() == 4 && args[0] == "enlarge") {
        MakeEnlargedPack(args[1], args[2], std::stoi(args[3]));
    } else {
        return Usage();
    }
    return 0;
}

}  // namespace
}  // namespace ostrake::bench

int main(int argc, char** argv) {
    try {
        return ostrake::bench::Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostrake_bench_inputs: %s\n", e.what());
        return 1;
    }
}
