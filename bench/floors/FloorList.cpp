// Floor of list: reads the folders of a texture pack, the first 5 bytes of every file (a link
// file starts with "TLNK:") and its mapping and equivalence files, and writes the sorted list of
// the files, links marked, and of the equivalence entries.
//
// usage: ostrake_floor_list PACK OUTPUT
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Floor.h"

int main(int argc, char** argv) {
    using namespace ostrake::floors;
    if (argc != 3) {
        std::fprintf(stderr, "usage: ostrake_floor_list PACK OUTPUT\n");
        return 2;
    }
    std::vector<std::string> files;
    Walk(argv[1], [&](const std::string& path, bool isFolder) {
        if (isFolder) {
            return;
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            Fail(path);
        }
        char head[5];
        const ssize_t got = ::read(fd, head, sizeof head);
        ::close(fd);
        const bool link = got == 5 && std::memcmp(head, "TLNK:", 5) == 0;
        files.push_back(link ? path + " (link)" : path);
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
