// Floor of check: reads the folders of a texture pack and its mapping and equivalence files, and
// writes the sorted list of its files and of the equivalence entries.
//
// usage: ostrake_floor_check PACK OUTPUT
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Floor.h"

int main(int argc, char** argv) {
    using namespace ostrake::floors;
    if (argc != 3) {
        std::fprintf(stderr, "usage: ostrake_floor_check PACK OUTPUT\n");
        return 2;
    }
    std::vector<std::string> files;
    Walk(argv[1], [&](const std::string& path, bool isFolder) {
        if (!isFolder) {
            files.push_back(path);
        }
    });
    std::sort(files.begin(), files.end());
    std::string texts;
    std::vector<std::string_view> entries;
    ReadPackTexts(argv[1], texts, entries);
    std::string output;
    for (const std::string& file : files) {
        output += file;
        output += '\n';
    }
    for (const std::string_view entry : entries) {
        output += entry;
        output += '\n';
    }
    WriteAll(argv[2], output);
    return 0;
}
