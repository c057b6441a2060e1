#include "equiv/GenerateOperation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "box/Box.h"
#include "equiv/EquivFile.h"
#include "image/Image.h"
#include "pack/MappingFile.h"
#include "platform/FileSystem.h"
#include "platform/Md5.h"
#include "platform/Path.h"

namespace ostrake {
namespace {

// Pixels fed to the digest in one piece: a whole row of any region bitmap, and a bounded
// buffer however wide an image claims to be.
constexpr std::int32_t kPiecePixels = 4096;

// The name up to its last ".", or the whole name when it has none. No character of a
// multi-byte encoding in use (UTF-8) holds a "." byte, so the byte search suffices.
std::string RemoveExtension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The content key of an image: the MD5 of its pixels, bottom row first, each pixel as four
// little-endian bytes (blue, green, red, alpha). Fed a row at a time; the digest is the same
// as that of four bytes at a time. An image without pixels gives the key of empty input.
std::string DigestImage(CImage& image) {
    CMd5 md5;
    const std::int32_t width = image.GetWidth();
    const std::int32_t height = image.GetHeight();
    if (width > 0 && height > 0) {
        const std::int32_t piece = std::min(width, kPiecePixels);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(piece));
        std::vector<std::uint8_t> bytes(pixels.size() * 4);
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; x += piece) {
                const std::int32_t count = std::min(piece, width - x);
                image.GetPixels(x, y, count, pixels.data());
                std::uint8_t* out = bytes.data();
                for (std::int32_t k = 0; k < count; ++k, out += 4) {
                    const std::uint32_t pixel = pixels[static_cast<std::size_t>(k)];
                    out[0] = static_cast<std::uint8_t>(pixel);
                    out[1] = static_cast<std::uint8_t>(pixel >> 8);
                    out[2] = static_cast<std::uint8_t>(pixel >> 16);
                    out[3] = static_cast<std::uint8_t>(pixel >> 24);
                }
                md5.Update(bytes.data(), static_cast<std::size_t>(count) * 4);
            }
        }
    }
    return CMappingFile::KeyFromDigest(md5.Final());
}

}  // namespace

OperationStatus RunGenerate(const std::string& captureFolder, CUserInteraction& ui) {
    CFileSystem& fileSystem = GetFileSystem();
    // Content key to the entries of the regions showing those pixels, in the order met.
    std::map<std::string, std::vector<std::string>> contents;

    // A folder that cannot be listed contributes nothing.
    std::vector<CFolderEntry> items;
    fileSystem.ListFolder(captureFolder, items);
    std::vector<std::string> pages;
    for (const CFolderEntry& item : items) {
        if (item.isDirectory) {
            pages.push_back(item.name);
        }
    }

    std::vector<CFolderEntry> files;
    for (std::size_t done = 0; done < pages.size(); ++done) {
        const std::string& page = pages[done];
        const std::string pageFolder = JoinPath(captureFolder, page);
        fileSystem.ListFolder(pageFolder, files);
        for (const CFolderEntry& file : files) {
            CBox box;
            if (!ParseBoxName(file.name, box)) {
                continue;
            }
            // Only one image is open at a time; files that are not images are skipped.
            std::string key;
            {
                std::unique_ptr<CImage> image = ReadImage(JoinPath(pageFolder, file.name));
                if (!image) {
                    continue;
                }
                key = DigestImage(*image);
            }
            // Entries keep the backslash on every platform: equivalence files travel.
            contents[key].push_back(page + "\\" + RemoveExtension(file.name));
        }
        ui.ReportProgress("Generating", done + 1, pages.size());
    }

    const std::string output = ui.ChooseOutputFile("equiv.txt");
    if (output.empty()) {
        ui.ShowMessage("File generation failed", MessageKind::Failure);
        return OperationStatus::Cancelled;
    }
    std::vector<const std::vector<std::string>*> groups;
    groups.reserve(contents.size());
    for (const auto& content : contents) {
        groups.push_back(&content.second);
    }
    if (!WriteEquivFile(output, groups)) {
        ui.ShowMessage("File generation failed", MessageKind::Failure);
        return OperationStatus::Failed;
    }
    ui.ShowMessage("File generated", MessageKind::Result);
    return OperationStatus::Succeeded;
}

}  // namespace ostrake
