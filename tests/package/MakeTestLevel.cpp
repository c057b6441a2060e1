// Writes a small made-up Tomb Raider 1 level for trying an installed ostrake (CI captures it
// with the packaged program): two tiles, a few object and sprite textures. A second kind
// ("MakeTestLevel LEVEL.PHD 2") shares one page with the first and has textures of equal pixels.
#include <cstdio>
#include <cstring>
#include <exception>

#include "support/LevelBuilder.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "2") != 0)) {
        std::fprintf(stderr, "usage: %s LEVEL.PHD [2]\n", argv[0]);
        return 2;
    }
    try {
        ostrake::test::CLevelBuilder level;
        if (argc == 3) {
            const int shared = level.AddTile(0x22);
            const int third = level.AddTile(0x33);
            level.AddObjectTexture(shared, 32, 32, 63, 63);
            level.AddObjectTexture(third, 0, 0, 31, 31);
            level.AddObjectTexture(third, 64, 64, 95, 95);
            level.AddSpriteTexture(third, 128, 0, 255, 15);
            level.WriteTo(argv[1], false);
            return 0;
        }
        const int first = level.AddTile(0x11);
        const int second = level.AddTile(0x22);
        level.AddObjectTexture(first, 0, 0, 63, 63);
        level.AddObjectTexture(first, 64, 0, 127, 31);
        level.AddObjectTexture(second, 0, 0, 255, 255);
        level.AddSpriteTexture(second, 16, 16, 47, 31);
        level.WriteTo(argv[1], false);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
