// The pack folder of the pack fuzz target, shared with the seed maker so that seeds name its
// pages and files: the three fuzzed files and a fixed set of page folders around them.
#pragma once

#include <string>

#include "FuzzSupport.h"

namespace ostrake::fuzz {

// Between the mapping file, the equivalence file and the link file in an input.
constexpr char kPartSeparator[] = "@@@@";

constexpr char kPackFolder[] = "/pack";
// Two page folders named by keys, one named in lower case (no page folder), and a folder that
// only a mapping file can name.
const std::string kKeyA(32, 'A');
const std::string kKeyB = "0123456789ABCDEF0123456789ABCDEF";
const std::string kLowerKey(32, 'c');
constexpr char kMappedFolder[] = "pages/D1";
// Where the fuzzed link file lies, and an image that seeds point it to.
const std::string kLinkFile = kKeyA + "/(16--32)(0--16).lnk";
constexpr char kLinkTarget[] = "images/tex.bmp";

inline void AddPackLayout(CMemoryFileSystem& files, const std::string& mapping,
                          const std::string& equiv, const std::string& link) {
    const std::string pack = std::string(kPackFolder) + "/";
    files.AddFile(pack + "map.txt", mapping);
    files.AddFile(pack + "equiv.txt", equiv);
    files.AddFile(pack + kLinkFile, link);
    files.AddFile(pack + kKeyA + "/(0--16)(0--16).bmp", "BM image");
    files.AddFile(pack + kKeyA + "/(0--16)(0--16).png", "PNG image");
    files.AddFile(pack + kKeyA + "/Complete.bmp", "BM page");
    files.AddFile(pack + kKeyB + "/(0--8)(0--8).bmp", "BM image");
    files.AddFile(pack + kKeyB + "/(8--24)(8--24)", "BM image");
    files.AddFile(pack + kKeyB + "/(32--64)(0--32).txt", "TLNK:" + std::string(kLinkTarget));
    files.AddFile(pack + kLowerKey + "/(0--8)(0--8).bmp", "BM image");
    files.AddFile(pack + kMappedFolder + "/(0--16)(0--16).bmp", "BM image");
    files.AddFile(pack + kMappedFolder + "/(64--128)(64--128).bmp", "BM image");
    files.AddFile(pack + kLinkTarget, "BM target");
    files.AddFile(pack + "notes.txt", "my notes\r\n");
}

}  // namespace ostrake::fuzz
