// Floor of capture: creates the folders and writes the final files of a capture, whose names
// and bytes it reads from one bundle file (read in one go, as a level file is). "bundle"
// makes that file from a finished capture folder beforehand; "write" is what bench/run times.
//
// usage: ostrake_floor_capture bundle CAPTURE_FOLDER BUNDLE
//        ostrake_floor_capture write BUNDLE CAPTURE_FOLDER
// Bundle records: relative path, NUL, size as 8 bytes of the machine's order, the bytes;
// folders have the size ~0 and no bytes. The capture folder itself is made by "write".
#include <cstdint>
#include <string>

#include "Floor.h"

namespace ostrake::floors {
namespace {

constexpr std::uint64_t kFolder = ~std::uint64_t{0};

void Bundle(const std::string& root, const std::string& bundlePath) {
    std::string bundle;
    const auto add = [&](const std::string& path, std::uint64_t size) {
        bundle += path.substr(root.size() + 1);
        bundle += '\0';
        bundle.append(reinterpret_cast<const char*>(&size), sizeof size);
    };
    Walk(root, [&](const std::string& path, bool isFolder) {
        if (isFolder) {
            add(path, kFolder);
            return;
        }
        std::string bytes;
        ReadAll(path, bytes);
        add(path, bytes.size());
        bundle += bytes;
    });
    WriteAll(bundlePath, bundle);
}

void Write(const std::string& bundlePath, const std::string& root) {
    std::string bundle;
    ReadAll(bundlePath, bundle);
    if (::mkdir(root.c_str(), 0755) != 0) {
        Fail(root);
    }
    std::size_t at = 0;
    while (at < bundle.size()) {
        const std::size_t nameEnd = bundle.find('\0', at);
        const std::string path = root + "/" + bundle.substr(at, nameEnd - at);
        std::uint64_t size = 0;
        std::memcpy(&size, bundle.data() + nameEnd + 1, sizeof size);
        at = nameEnd + 1 + sizeof size;
        if (size == kFolder) {
            if (::mkdir(path.c_str(), 0755) != 0) {
                Fail(path);
            }
            continue;
        }
        WriteAll(path, bundle.data() + at, size);
        at += size;
    }
}

}  // namespace
}  // namespace ostrake::floors

int main(int argc, char** argv) {
    const std::string mode = argc == 4 ? argv[1] : "";
    if (mode == "bundle") {
        ostrake::floors::Bundle(argv[2], argv[3]);
    } else if (mode == "write") {
        ostrake::floors::Write(argv[2], argv[3]);
    } else {
        std::fprintf(stderr,
                     "usage: ostrake_floor_capture bundle CAPTURE_FOLDER BUNDLE\n"
                     "       ostrake_floor_capture write BUNDLE CAPTURE_FOLDER\n");
        return 2;
    }
    return 0;
}
