#include "equiv/GenerateOperation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "box/Box.h"
#include "equiv/EquivFile.h"
#include "image/Image.h"
#include "pack/MappingFile.h"
#include "platform/FileSystem.h"
#include "platform/Md5.h"
#include "platform/OperationSupport.h"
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

// Whether a folder name is a page key, as the page folders that Capture writes are named.
bool IsPageKeyName(const std::string& name) {
    return name.size() == 32 && name.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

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
            pageKeyFound = pageKeyFound || IsPageKeyName(item.name);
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
    const auto unreadable = [&ui](const std::string& path) {
        const std::string message = DescribeUnreadable(path);
        if (!message.empty()) {
            ui.ShowMessage(message, MessageKind::Failure);
        }
        return !message.empty();
    };
    // Content key to the entries of the regions showing those pixels, in the order met.
    std::map<std::string, std::vector<std::string>> contents;
    std::vector<CFolderEntry> files;
    for (std::size_t done = 0; done < pages.size(); ++done) {
        const std::string& page = pages[done];
        const std::string pageFolder = JoinPath(captureRoot, page);
        // Held open: every region file is opened by its name in it.
        const std::unique_ptr<CFolder> folder = fileSystem.OpenFolder(pageFolder, files);
        if (!folder && unreadable(pageFolder)) {
            return OperationStatus::Failed;
        }
        // Names that differ only by an extension, or its absence, make one entry: the first
        // readable image of the page that makes it stands for it.
        std::set<std::string> pageEntries;
        for (const CFolderEntry& file : files) {
            if (ui.IsCancelled()) {
                return EndCancelled(ui);
            }
            CBox box;
            if (file.isSpecial || !ParseBoxName(file.name, box)) {
                continue;
            }
            std::string entry = page + "\\" + RemoveExtension(file.name);
            if (pageEntries.count(entry) != 0) {
                continue;
            }
            // Only one image is open at a time; files that are not images are skipped.
            std::string key;
            {
                std::unique_ptr<CImage> image = ReadImage(folder->OpenRead(file.name));
                if (!image) {
                    if (unreadable(JoinPath(pageFolder, file.name))) {
                        return OperationStatus::Failed;
                    }
                    continue;
                }
                key = DigestImage(*image);
            }
            // Entries keep the backslash on every platform: equivalence files travel.
            pageEntries.insert(entry);
            contents[key].push_back(std::move(entry));
        }
        ui.ReportProgress("Generating", done + 1, pages.size());
        if (ui.IsCancelled()) {
            return EndCancelled(ui);
        }
    }

    const std::string output = ui.ChooseOutputFile("equiv.txt");
    if (output.empty()) {
        ui.ShowMessage("File generation failed: no output file chosen", MessageKind::Failure);
        return OperationStatus::Cancelled;
    }
    std::vector<const std::vector<std::string>*> groups;
    groups.reserve(contents.size());
    std::size_t groupCount = 0;
    std::size_t regionCount = 0;
    for (const auto& content : contents) {
        groups.push_back(&content.second);
        if (content.second.size() >= 2) {
            ++groupCount;
            regionCount += content.second.size();
        }
    }
    if (ui.IsCancelled()) {
        return EndCancelled(ui);
    }
    if (!WriteEquivFile(output, groups)) {
        ui.ShowMessage("File generation failed: could not write " + output, MessageKind::Failure);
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
