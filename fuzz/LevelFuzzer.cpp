// Fuzz target: the level reader, CPHDFile::Load, on a file holding the input, read once as a
// .phd and once as a .tub level. A level that loads must hand out tiles and texture areas that
// lie within what it holds.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "level/PHDFile.h"

namespace ostrake::fuzz {
namespace {

void LoadLevel(CMemoryFileSystem& files, const std::string& path) {
    CQuietUi ui;
    CPHDFile level;
    if (!level.Load(path, ui)) {
        Check(ui.m_failures == 1 && ui.m_results == 0, "a rejected level shows one failure");
        return;
    }
    Check(ui.m_failures == 0 && ui.m_results == 0, "a loaded level shows no message");
    const std::string* bytes = files.Find(path);
    Check(level.NumTiles() >= 0 && level.NumTextures() >= 0, "counts are not negative");
    Check(static_cast<std::uint64_t>(level.NumTiles()) * 65536 <= bytes->size(),
          "the tiles fit in the file");
    unsigned sum = 0;
    for (int i = 0; i < level.NumTiles(); ++i) {
        sum += level.Tile(i)[0] + level.Tile(i)[65535];
    }
    for (int j = 0; j < level.NumTextures(); ++j) {
        const TexArea& area = level.Texture(j);
        sum += static_cast<unsigned>(area.tile + area.x0 + area.x1 + area.y0 + area.y1);
    }
    sum += level.Palette()[255];
    // Keeps the reads above from being optimised away.
    volatile unsigned sink = sum;
    (void)sink;
}

}  // namespace
}  // namespace ostrake::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostrake;
    fuzz::CMemoryFileSystem files;
    CScopedFileSystem scoped(files);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    files.AddFile("/levels/LEVEL1.PHD", bytes);
    files.AddFile("/levels/LEVEL1.TUB", bytes);
    fuzz::LoadLevel(files, "/levels/LEVEL1.PHD");
    fuzz::LoadLevel(files, "/levels/LEVEL1.TUB");
    return 0;
}
