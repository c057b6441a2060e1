// Floor of join: reads two equivalence files whole, puts every entry (a line holding a
// backslash) into one hash set, and writes the distinct entries in the order first seen.
//
// usage: ostrake_floor_join FILE1 FILE2 OUTPUT
#include <string>
#include <string_view>
#include <unordered_set>

#include "Floor.h"

int main(int argc, char** argv) {
    using namespace ostrake::floors;
    if (argc != 4) {
        std::fprintf(stderr, "usage: ostrake_floor_join FILE1 FILE2 OUTPUT\n");
        return 2;
    }
    std::string files[2];
    ReadAll(argv[1], files[0]);
    ReadAll(argv[2], files[1]);
    std::unordered_set<std::string_view> entries;
    // An entry line is at least 32 key digits, a backslash and a rectangle.
    entries.reserve((files[0].size() + files[1].size()) / 48);
    std::string output;
    for (const std::string& text : files) {
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end;
            std::string_view line(text.data() + at, end - at);
            at = end + 1;
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            if (line.find('\\') != std::string_view::npos && entries.insert(line).second) {
                output.append(line);
                output += '\n';
            }
        }
    }
    WriteAll(argv[3], output);
    return 0;
}
