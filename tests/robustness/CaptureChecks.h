// Checks shared by the robustness tests: snapshots of a folder tree, page keys of builder
// tiles, and the rule that a capture loses nothing (a region file that was there is still there,
// byte-identical, unless a complete bitmap of a rectangle containing it was written beside it).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "box/Box.h"
#include "image/Image.h"
#include "pack/MappingFile.h"
#include "platform/FileSystem.h"
#include "platform/Md5.h"
#include "support/LevelBuilder.h"
#include "support/TestFiles.h"

namespace ostrake::test {

// Every file below a folder, by path relative to it, with its bytes.
using CSnapshot = std::map<std::string, std::string>;

inline CSnapshot Snapshot(const std::string& folder) {
    CSnapshot files;
    for (const std::string& path : ListFilesRecursive(folder)) {
        files[path] = ReadBytes(folder + "/" + path);
    }
    return files;
}

// The page key of a builder tile.
inline std::string TileKey(const CLevelBuilder& level, int tile) {
    const std::vector<std::uint8_t>& pixels = level.m_tiles[static_cast<std::size_t>(tile)];
    return CMappingFile::KeyFromDigest(ComputeMd5(pixels.data(), pixels.size()));
}

inline std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

inline std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// The rectangle of a region bitmap's path: its name is exactly the rectangle and ".bmp".
inline bool RegionOf(const std::string& path, CBox& box) {
    const std::string name = NameOf(path);
    return ParseBoxName(name, box) && name == box.Text() + ".bmp";
}

// True when the file at path is a bitmap that ReadImage reads with the width and height of box.
inline bool IsBitmapOf(const std::string& path, const CBox& box) {
    // Read through the real file system: a test's faulty one may be in place.
    CScopedFileSystem real(GetRealFileSystem());
    std::unique_ptr<CImage> image = ReadImage(path);
    return image && image->GetWidth() == box.Width() && image->GetHeight() == box.Height();
}

// Compares the files below folder with a snapshot taken before an operation: every file is
// still there with the same bytes, or it was a region bitmap and a bitmap of a rectangle that
// contains it now lies in the same folder. No temporary file or folder of a writer is left.
inline void ExpectNothingLost(const CSnapshot& before, const std::string& folder,
                              const std::string& what) {
    const CSnapshot after = Snapshot(folder);
    for (const auto& file : before) {
        const auto now = after.find(file.first);
        if (now != after.end()) {
            // Compared as a whole; a mismatch would print kilobytes.
            EXPECT_TRUE(now->second == file.second) << what << ": " << file.first << " changed";
            continue;
        }
        CBox gone;
        ASSERT_TRUE(RegionOf(file.first, gone)) << what << ": " << file.first << " was deleted";
        bool replaced = false;
        for (const auto& other : after) {
            CBox box;
            if (FolderOf(other.first) == FolderOf(file.first) && RegionOf(other.first, box) &&
                gone.IsInside(box) && IsBitmapOf(folder + "/" + other.first, box)) {
                replaced = true;
            }
        }
        EXPECT_TRUE(replaced) << what << ": " << file.first << " went without a replacement";
    }
    // Nor a hidden folder a page was written into before it was named.
    for (const auto& file : after) {
        EXPECT_EQ(("/" + file.first).find("/.~"), std::string::npos)
            << what << ": temporary file " << file.first << " left";
    }
}

}  // namespace ostrake::test
