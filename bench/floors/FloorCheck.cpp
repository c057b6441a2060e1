// Floor of check: reads the folders of a texture pack and writes the sorted list of its files.
//
// usage: ostrake_floor_check PACK OUTPUT
#include <algorithm>
#include <string>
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
    std::string output;
    for (const std::string& file : files) {
        output += file;
        output += '\n';
    }
    WriteAll(argv[2], output);
    return 0;
}
