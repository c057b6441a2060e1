#include "level/CaptureOperation.h"

#include <memory>

#include "capture/TexHandlerOutput.h"
#include "level/PHDFile.h"
#include "pack/MappingFile.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "platform/Md5.h"
#include "platform/Path.h"
#include "platform/ReplacementFile.h"

namespace ostrake {
namespace {

constexpr int kTileSize = 256;
// Progress is reported once per this many textures.
constexpr int kProgressStep = 256;
// Shown, followed by the folder, when another process captures into it.
const std::string kCaptureRunning = "Another capture is running into ";

// The level file's name after its last separator, cut before its first ".".
std::string LevelName(const std::string& levelFile) {
    const std::size_t slash = levelFile.rfind(kPathSeparator);
    std::string name = slash == std::string::npos ? levelFile : levelFile.substr(slash + 1);
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

// Defines and downloads every tile and writes the keys file, one line per tile. The keys file
// replaces an earlier one only when complete, and a link in its place is not written through.
void DownloadTiles(const CPHDFile& level, const std::string& levelName,
                   CTexHandlerOutput& handler) {
    const std::string keysPath = JoinPath(handler.GetFolder(), levelName + "keys.txt");
    CFileFailures& failures = handler.GetFailures();
    CReplacementFile keys(keysPath, WriteMode::Binary);
    bool keysWritten = keys.IsOpen();
    for (int i = 0; i < level.NumTiles(); ++i) {
        const std::uint8_t* tile = level.Tile(i);
        const Md5Digest digest = ComputeMd5(tile, std::size_t{kTileSize} * kTileSize);
        const auto slot = static_cast<unsigned>(i);
        handler.SetPalette(level.Palette());
        handler.CreateTexture(slot, TEX_FORMAT_P8, kTileSize, kTileSize, 0);
        handler.Download(slot, digest, tile);
        if (keysWritten) {
            const std::string line = CMappingFile::KeyFromDigest(digest) + " " + levelName + "_" +
                                     std::to_string(i) + "\n";
            keysWritten = keys.Write(line);
        }
    }
    if (!(keysWritten && keys.Commit())) {
        failures.Record(keysPath);
    }
}

}  // namespace

OperationStatus RunCapture(const std::string& levelFile, const std::string& captureFolder,
                           CUserInteraction& ui) {
    CFolderLock lock;
    if (lock.Lock(captureFolder) == CFolderLock::Result::Busy) {
        ui.ShowMessage(kCaptureRunning + captureFolder, MessageKind::Failure);
        return OperationStatus::Failed;
    }
    CPHDFile level;
    if (!level.Load(levelFile, ui)) {
        return OperationStatus::Failed;
    }
    const std::string root = JoinPath(captureFolder, "Capture");
    CTexHandlerOutput handler(root);
    try {
        // The pack model is read before the keys file is opened, so that an invalid mapping
        // file ends the capture without emptying the keys file of an earlier capture.
        if (level.NumTiles() > 0) {
            handler.GetMappingFile();
        }
        DownloadTiles(level, LevelName(levelFile), handler);
    } catch (const CInvalidMappingError& error) {
        ui.ShowMessage(error.what(), MessageKind::Failure);
        return OperationStatus::Failed;
    }

    const int total = level.NumTextures();
    for (int j = 0; j < total; ++j) {
        if (j % kProgressStep == 0) {
            ui.ReportProgress("Capturing", static_cast<std::size_t>(j),
                              static_cast<std::size_t>(total));
        }
        const TexArea& area = level.Texture(j);
        handler.Select(static_cast<unsigned>(area.tile));
        TexVertex vertices[2];
        vertices[0].oneOverW = 1.0f;
        vertices[0].sOverW = static_cast<float>(area.x0);
        vertices[0].tOverW = static_cast<float>(area.y0);
        vertices[1].oneOverW = 1.0f;
        vertices[1].sOverW = static_cast<float>(area.x1);
        vertices[1].tOverW = static_cast<float>(area.y1);
        handler.DrawPrimitive(2, vertices);
    }
    ui.ReportProgress("Capturing", static_cast<std::size_t>(total),
                      static_cast<std::size_t>(total));

    const CFileFailures& failures = handler.GetFailures();
    if (failures.Count() == 0) {
        ui.ShowMessage("Capture complete", MessageKind::Result);
        return OperationStatus::Succeeded;
    }
    ui.ShowMessage("Capture incomplete: " + std::to_string(failures.Count()) +
                       " files could not be written (first: " + failures.First() + ")",
                   MessageKind::Failure);
    return OperationStatus::Failed;
}

OperationStatus RunCapture(const std::vector<std::string>& levelFiles,
                           const std::string& captureFolder, CUserInteraction& ui) {
    // One capture at a time into a folder: two at once could both keep overlapping regions.
    CFolderLock lock;
    if (lock.Lock(captureFolder) == CFolderLock::Result::Busy) {
        ui.ShowMessage(kCaptureRunning + captureFolder, MessageKind::Failure);
        return OperationStatus::Failed;
    }
    for (const std::string& levelFile : levelFiles) {
        const OperationStatus status = RunCapture(levelFile, captureFolder, ui);
        if (status != OperationStatus::Succeeded) {
            return status;
        }
    }
    return OperationStatus::Succeeded;
}

}  // namespace ostrake
