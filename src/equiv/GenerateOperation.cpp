#include "equiv/GenerateOperation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "box/Box.h"
#include "equiv/EquivFile.h"
#include "image/Image.h"
#include "interaction/OperationSupport.h"
#include "pack/MappingFile.h"
#include "pack/PackFormat.h"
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

// Calls piece(pixels, count) for the image's pixels, bottom row first, in pieces of at most
// kPiecePixels.
template <typename Piece>
void ForEachPixelPiece(CImage& image, Piece piece) {
    const std::int32_t width = image.GetWidth();
    const std::int32_t height = image.GetHeight();
    if (width <= 0 || height <= 0) {
        return;
    }
    const std::int32_t size = std::min(width, kPiecePixels);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size));
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; x += size) {
            const std::int32_t count = std::min(size, width - x);
            image.GetPixels(x, y, count, pixels.data());
            piece(pixels.data(), static_cast<std::size_t>(count));
        }
    }
}

// The content key of an image: the MD5 of its pixels, bottom row first, each pixel as four
// little-endian bytes (blue, green, red, alpha). An image without pixels gives the key of empty
// input. Groups are written in the order of their keys.
std::string DigestImage(CImage& image) {
    CMd5 md5;
    std::vector<std::uint8_t> bytes;
    ForEachPixelPiece(image, [&](const std::uint32_t* pixels, std::size_t count) {
        bytes.resize(count * 4);
        std::uint8_t* out = bytes.data();
        for (std::size_t k = 0; k < count; ++k, out += 4) {
            out[0] = static_cast<std::uint8_t>(pixels[k]);
            out[1] = static_cast<std::uint8_t>(pixels[k] >> 8);
            out[2] = static_cast<std::uint8_t>(pixels[k] >> 16);
            out[3] = static_cast<std::uint8_t>(pixels[k] >> 24);
        }
        md5.Update(bytes.data(), bytes.size());
    });
    return CMappingFile::KeyFromDigest(md5.Final());
}

// A quick hash of the same pixel sequence, whatever the image's shape: images with equal
// content keys have equal hashes, so only an image whose hash was met before needs its key.
std::uint64_t HashPixels(CImage& image) {
    std::uint64_t hash = 0;
    const auto mix = [&hash](std::uint64_t value) {
        hash = (hash ^ value) * 0x9E3779B97F4A7C15u;
        hash ^= hash >> 29;
    };
    // Two pixels a step, the odd one of a piece carried to the next.
    bool held = false;
    std::uint32_t heldPixel = 0;
    ForEachPixelPiece(image, [&](const std::uint32_t* pixels, std::size_t count) {
        std::size_t k = 0;
        if (held && count > 0) {
            mix(std::uint64_t{heldPixel} << 32 | pixels[k++]);
            held = false;
        }
        for (; k + 1 < count; k += 2) {
            mix(std::uint64_t{pixels[k]} << 32 | pixels[k + 1]);
        }
        if (k < count) {
            held = true;
            heldPixel = pixels[k];
        }
    });
    if (held) {
        mix(heldPixel);
    }
    mix(static_cast<std::uint64_t>(image.GetWidth()) *
        static_cast<std::uint64_t>(image.GetHeight()));
    return hash;
}

// The regions showing one content, in the order met. The content key is made only when a second
// image of the same quick hash is met: most regions are unique and never need it.
struct CContent {
    std::string key;        // empty until made
    std::string firstPath;  // the first image, read again to make its key
    std::vector<std::string> entries;
    bool lost = false;  // the first image could not be read again: it matches nothing
};

// A folder whose name can begin an entry: a name with a line end would split the entry lines
// written.
bool IsPageFolder(const CFolderEntry& item) {
    return item.isDirectory && item.name.find_first_of("\r\n") == std::string::npos;
}

// The folders of the capture root to scan, found from the folder as typed. A folder that holds
// no page folder but a "Capture" folder is the capture folder itself, a step above its root:
// captureRoot becomes that root and usedCapture tells so. False after showing a failure when
// the folder is missing or unreadable, or holds no folder at all.
bool FindPageFolders(const std::string& folder, CUserInteraction& ui, std::string& captureRoot,
                     bool& usedCapture, std::vector<std::string>& pages) {
    std::vector<CFolderEntry> items;
    if (!ListInputFolder(folder, "Capture root", ui, items)) {
        return false;
    }
    captureRoot = folder;
    usedCapture = false;
    bool pageKeyFound = false;
    bool captureFound = false;
    for (const CFolderEntry& item : items) {
        if (IsPageFolder(item)) {
            pages.push_back(item.name);
            pageKeyFound = pageKeyFound || IsPageKey(item.name);
            captureFound = captureFound || item.name == "Capture";
        }
    }
    if (!pageKeyFound && captureFound) {
        captureRoot = JoinPath(folder, "Capture");
        usedCapture = true;
        pages.clear();
        if (!ListInputFolder(captureRoot, "Capture root", ui, items)) {
            return false;
        }
        for (const CFolderEntry& item : items) {
            if (IsPageFolder(item)) {
                pages.push_back(item.name);
            }
        }
    }
    if (pages.empty() && !usedCapture) {
        ui.ShowMessage("Not a capture root: " + folder +
                           " holds no page folder and no Capture folder; choose the capture "
                           "root, the capture folder followed by " +
                           std::string(1, kPathSeparator) + "Capture",
                       MessageKind::Failure);
        return false;
    }
    return true;
}

}  // namespace

OperationStatus RunGenerate(const std::string& captureFolder, CUserInteraction& ui) {
    std::string captureRoot;
    bool usedCapture = false;
    std::vector<std::string> pages;
    if (!FindPageFolders(captureFolder, ui, captureRoot, usedCapture, pages)) {
        return OperationStatus::Failed;
    }

    CFileSystem& fileSystem = GetFileSystem();
    // A page folder or region file that exists but cannot be read fails the operation, naming
    // it; one that is missing, or not of the form of a region file, contributes nothing.
    const auto unreadable = [&ui](const std::string& path, const CFileResult& result) {
        const std::string message = DescribeUnreadable(path, result);
        if (!message.empty()) {
            ui.ShowMessage(message, MessageKind::Failure);
        }
        return !message.empty();
    };
    std::vector<CContent> contents;
    std::unordered_multimap<std::uint64_t, std::size_t> byHash;  // quick hash -> content
    // The content that an image of this path and quick hash shows; made when new.
    const auto contentOf = [&](CImage& image, const std::string& path) -> CContent& {
        const std::uint64_t hash = HashPixels(image);
        const auto range = byHash.equal_range(hash);
        if (range.first == range.second) {
            byHash.emplace(hash, contents.size());
            return contents.emplace_back(CContent{"", path, {}, false});
        }
        const std::string key = DigestImage(image);
        for (auto it = range.first; it != range.second; ++it) {
            CContent& content = contents[it->second];
            if (content.key.empty() && !content.lost) {
                const std::unique_ptr<CImage> first = ReadImage(content.firstPath);
                content.lost = !first;
                if (first) {
                    content.key = DigestImage(*first);
                }
            }
            if (content.key == key) {
                return content;
            }
        }
        byHash.emplace(hash, contents.size());
        return contents.emplace_back(CContent{key, path, {}, false});
    };
    std::vector<CFolderEntry> files;
    std::vector<const CFolderEntry*> regionFiles;  // of files, those named as region files
    std::vector<std::string_view> expected;
    for (std::size_t done = 0; done < pages.size(); ++done) {
        const std::string& page = pages[done];
        const std::string pageFolder = JoinPath(captureRoot, page);
        // Held open: every region file is opened by its name in it.
        const COpened<CFolder> opened = fileSystem.OpenFolder(pageFolder, &files);
        if (!opened && unreadable(pageFolder, opened.result)) {
            return OperationStatus::Failed;
        }
        CFolder* folder = opened.file.get();
        regionFiles.clear();
        expected.clear();
        for (const CFolderEntry& file : files) {
            CBox box;
            if (!file.isSpecial && !file.isDirectory && ParseBoxName(file.name, box)) {
                regionFiles.push_back(&file);
                expected.emplace_back(file.name);
            }
        }
        if (folder) {
            folder->ExpectReads(expected);
        }
        // Names that differ only by an extension, or its absence, make one entry: the first
        // readable image of the page that makes it stands for it.
        std::set<std::string> pageEntries;
        for (const CFolderEntry* listed : regionFiles) {
            if (ui.IsCancelled()) {
                return EndCancelled(ui);
            }
            const CFolderEntry& file = *listed;
            std::string entry = page + "\\" + RemoveExtension(file.name);
            if (pageEntries.count(entry) != 0) {
                continue;
            }
            // One image is open at a time (two while the first of its content is read again);
            // files that are not images are skipped.
            const std::string path = JoinPath(pageFolder, file.name);
            COpened<CReadFile> regionFile = folder->OpenRead(file);
            if (!regionFile) {
                if (unreadable(path, regionFile.result)) {
                    return OperationStatus::Failed;
                }
                continue;
            }
            const std::unique_ptr<CImage> image = ReadImage(std::move(regionFile.file));
            if (!image) {
                continue;
            }
            // Entries keep the backslash on every platform: equivalence files travel.
            pageEntries.insert(entry);
            contentOf(*image, path).entries.push_back(std::move(entry));
        }
        ui.ReportProgress("Generating", done + 1, pages.size());
        if (ui.IsCancelled()) {
            return EndCancelled(ui);
        }
    }

    const std::string output = ChooseEquivOutput(ui, "equiv.txt");
    if (output.empty()) {
        return OperationStatus::Cancelled;
    }
    // Groups in the order of their content keys; an image alone needs none.
    std::vector<const CContent*> shared;
    std::size_t regionCount = 0;
    for (const CContent& content : contents) {
        if (content.entries.size() >= 2) {
            shared.push_back(&content);
            regionCount += content.entries.size();
        }
    }
    std::sort(shared.begin(), shared.end(),
              [](const CContent* a, const CContent* b) { return a->key < b->key; });
    std::vector<const std::vector<std::string>*> groups;
    groups.reserve(shared.size());
    for (const CContent* content : shared) {
        groups.push_back(&content->entries);
    }
    const std::size_t groupCount = groups.size();
    if (ui.IsCancelled()) {
        return EndCancelled(ui);
    }
    if (const CFileResult written = WriteEquivFile(output, groups); !written) {
        ui.ShowMessage("File generation failed: could not write " + output + ": " + written.reason,
                       MessageKind::Failure);
        return OperationStatus::Failed;
    }
    std::string result = "File generated: " + CountText(groupCount, "group", "groups") + " of " +
                         CountText(regionCount, "region", "regions") + " in " + output;
    if (usedCapture) {
        result += "; from the capture root " + captureRoot + ", as " + captureFolder +
                  " holds no page folder";
    }
    ui.ShowResult(result, output);
    return OperationStatus::Succeeded;
}

}  // namespace ostrake
