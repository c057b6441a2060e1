#include "level/CaptureOperation.h"

#include <memory>
#include <set>

#include "capture/TexHandlerOutput.h"
#include "interaction/OperationSupport.h"
#include "level/PHDFile.h"
#include "pack/MappingFile.h"
#include "pack/PackFormat.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "platform/Md5.h"
#include "platform/Path.h"
#include "platform/ReplacementFile.h"

namespace ostrake {
namespace {

constexpr int kTileSize = 256;
// Progress is reported, and a cancel looked for, once per this many textures.
constexpr int kProgressStep = 256;
// Shown, followed by the folder, when another process captures into it.
const std::string kCaptureRunning = "Another capture is running into ";

// What a run has done so far, for its closing message.
struct CRunTotals {
    std::size_t levels = 0;
    std::set<std::string> pages;
    std::size_t regions = 0;
    bool rootMade = false;  // the capture root is known to be there
};

// The checks made before anything is written: there is a level, every level file opens and
// the capture folder is a folder. Shows the failure and returns false.
bool CheckInputs(const std::vector<std::string>& levelFiles, const std::string& captureFolder,
                 CUserInteraction& ui) {
    if (levelFiles.empty()) {
        ui.ShowMessage("No level file to capture", MessageKind::Failure);
        return false;
    }
    CFileSystem& fileSystem = GetFileSystem();
    for (const std::string& levelFile : levelFiles) {
        const COpened<CReadFile> opened = fileSystem.OpenRead(levelFile);
        if (opened.result.failure == FileFailure::Special) {
            ui.ShowMessage("Level file is not a regular file: " + levelFile, MessageKind::Failure);
            return false;
        }
        if (!opened) {
            ui.ShowMessage("Cannot open file " + levelFile + ": " + opened.result.reason,
                           MessageKind::Failure);
            return false;
        }
    }
    if (!fileSystem.IsFolder(captureFolder)) {
        ui.ShowMessage("Capture folder not found: " + captureFolder, MessageKind::Failure);
        return false;
    }
    return true;
}

// Makes the capture root unless it is there. Shows the failure with the system's reason and
// returns false.
bool MakeCaptureRoot(const std::string& root, CUserInteraction& ui) {
    CFileSystem& fileSystem = GetFileSystem();
    const CFileResult made = fileSystem.CreateFolder(root);
    if (made || fileSystem.IsFolder(root)) {
        return true;
    }
    ui.ShowMessage("Cannot create capture root " + root + ": " + made.reason, MessageKind::Failure);
    return false;
}

enum class LevelOutcome { Captured, Failed, Cancelled };

// One level's part of a run's progress: the bar covers the whole run, each level an equal share.
struct CRunStep {
    static constexpr std::size_t kLevelSteps = 1000;

    std::string text;   // "Capturing LEVEL (i/n)"
    std::size_t index;  // of the level, from 0
    std::size_t count;  // levels in the run

    void Report(CUserInteraction& ui, std::size_t done, std::size_t total) const {
        const std::size_t share = total == 0 ? kLevelSteps : done * kLevelSteps / total;
        ui.ReportProgress(text, index * kLevelSteps + share, count * kLevelSteps);
    }
};

// Passes everything on but holds back failures, so that the run can show a level's failure
// together with what it means for the run, in one message.
class CHeldFailureUi : public CForwardingUi {
public:
    using CForwardingUi::CForwardingUi;
    void ShowMessage(const std::string& text, MessageKind kind) override {
        if (kind == MessageKind::Failure) {
            m_failure += (m_failure.empty() ? "" : "\n") + text;
        } else {
            CForwardingUi::ShowMessage(text, kind);
        }
    }

    std::string m_failure;
};

// Defines and downloads every tile and writes the keys file, one line per tile. A keys file
// that the system refuses to create for lack of permission ends the level at once (false,
// failure shown): the capture root is not writable, and every other file would fail too.
// Other failures of the keys file are recorded and the capture goes on.
bool DownloadTiles(const CPHDFile& level, const std::string& levelName, CTexHandlerOutput& handler,
                   CUserInteraction& ui) {
    const std::string keysPath = JoinPath(handler.GetFolder(), levelName + "keys.txt");
    CFileFailures& failures = handler.GetFailures();
    // The keys file replaces an earlier one only when complete, and a link in its place is not
    // written through.
    CReplacementFile keys(keysPath, WriteMode::Binary);
    if (keys.Opened().failure == FileFailure::Denied) {
        ui.ShowMessage(
            "Cannot write in capture root " + handler.GetFolder() + ": " + keys.Opened().reason,
            MessageKind::Failure);
        return false;
    }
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
    if (const CFileResult committed = keys.Commit(); !committed) {
        failures.Record(keysPath, committed.reason);
    }
    return true;
}

// Captures one level into root. Failures are shown here; a cancelled level has written no
// region bitmap and deleted nothing.
LevelOutcome CaptureLevel(const std::string& levelFile, const std::string& root,
                          const CRunStep& step, CUserInteraction& ui, CRunTotals& totals) {
    CPHDFile level;
    CLevelFailureUi levelUi(ui, levelFile);
    if (!level.Load(levelFile, levelUi)) {
        return LevelOutcome::Failed;
    }
    if (!totals.rootMade && !MakeCaptureRoot(root, ui)) {
        return LevelOutcome::Failed;
    }
    totals.rootMade = true;
    CTexHandlerOutput handler(root);
    try {
        // The pack model is read before the keys file is opened, so that an invalid mapping
        // file ends the capture without emptying the keys file of an earlier capture.
        if (level.NumTiles() > 0) {
            handler.GetMappingFile();
        }
        if (!DownloadTiles(level, LevelName(levelFile), handler, ui)) {
            return LevelOutcome::Failed;
        }
    } catch (const CInvalidMappingError& error) {
        ui.ShowMessage(error.what(), MessageKind::Failure);
        return LevelOutcome::Failed;
    }

    const int total = level.NumTextures();
    for (int j = 0; j < total; ++j) {
        if (j % kProgressStep == 0) {
            if (ui.IsCancelled()) {
                return LevelOutcome::Cancelled;
            }
            step.Report(ui, static_cast<std::size_t>(j), static_cast<std::size_t>(total));
        }
        const TexArea& area = level.Texture(j);
        handler.Select(static_cast<unsigned>(area.tile));
        handler.DrawPrimitive(2, AreaVertices(area).vertices);
    }
    step.Report(ui, static_cast<std::size_t>(total), static_cast<std::size_t>(total));
    if (ui.IsCancelled()) {
        return LevelOutcome::Cancelled;
    }
    handler.Flush();

    const CFileFailures& failures = handler.GetFailures();
    if (failures.Count() != 0) {
        ui.ShowMessage("Capture incomplete: " + CountText(failures.Count(), "file", "files") +
                           " could not be written (first: " + failures.First() + ": " +
                           failures.FirstReason() + ")",
                       MessageKind::Failure);
        return LevelOutcome::Failed;
    }
    ++totals.levels;
    totals.regions += handler.RegionCount();
    const std::vector<std::string> pages = handler.PageFolders();
    totals.pages.insert(pages.begin(), pages.end());
    return LevelOutcome::Captured;
}

}  // namespace

OperationStatus RunCapture(const std::string& levelFile, const std::string& captureFolder,
                           CUserInteraction& ui) {
    return RunCapture(std::vector<std::string>{levelFile}, captureFolder, ui);
}

bool IsCaptureRoot(const std::string& folder) {
    std::vector<CFolderEntry> entries;
    if (!GetFileSystem().ListFolder(folder, entries)) {
        return false;
    }
    bool captured = false;
    for (const CFolderEntry& entry : entries) {
        if (entry.isDirectory && entry.name == "Capture") {
            return false;
        }
        const bool pageFolder = entry.isDirectory && IsPageKey(entry.name);
        const bool keysFile = !entry.isDirectory && entry.name.size() > 8 &&
                              entry.name.compare(entry.name.size() - 8, 8, "keys.txt") == 0;
        captured = captured || pageFolder || keysFile;
    }
    return captured;
}

OperationStatus RunCapture(const std::vector<std::string>& levelFiles,
                           const std::string& captureFolder, CUserInteraction& ui,
                           IntoCaptureRoot intoRoot) {
    const std::string root = JoinPath(captureFolder, "Capture");
    if (!CheckInputs(levelFiles, captureFolder, ui)) {
        return OperationStatus::Failed;
    }
    if (intoRoot == IntoCaptureRoot::Refuse && IsCaptureRoot(captureFolder)) {
        ui.ShowMessage(captureFolder + " already is a capture root; capture into its parent",
                       MessageKind::Failure);
        return OperationStatus::Failed;
    }
    // One capture at a time into a folder: two at once could both keep overlapping regions.
    CFolderLock lock;
    if (lock.Lock(captureFolder) == CFolderLock::Result::Busy) {
        ui.ShowMessage(kCaptureRunning + captureFolder, MessageKind::Failure);
        return OperationStatus::Failed;
    }
    CRunTotals totals;
    const std::size_t count = levelFiles.size();
    const auto cancelled = [&] {
        ui.ShowMessage(std::string(kCancelledMessage) + ": " + std::to_string(totals.levels) +
                           " of " + CountText(count, "level", "levels") + " captured",
                       MessageKind::Failure);
        return OperationStatus::Cancelled;
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (ui.IsCancelled()) {
            return cancelled();
        }
        const std::string& levelFile = levelFiles[i];
        const std::string position = std::to_string(i + 1) + "/" + std::to_string(count);
        CHeldFailureUi levelUi(ui);
        const LevelOutcome outcome = CaptureLevel(
            levelFile, root, {"Capturing " + levelFile + " (" + position + ")", i, count}, levelUi,
            totals);
        if (outcome == LevelOutcome::Cancelled) {
            return cancelled();
        }
        if (outcome == LevelOutcome::Failed) {
            if (count > 1) {
                std::string text = levelUi.m_failure + (levelUi.m_failure.empty() ? "" : "\n") +
                                   "Capture failed for " + levelFile + " (" + position + ")";
                if (i > 0 && i + 1 < count) {
                    text += "; the levels before it were captured, the levels after it were not";
                } else if (i > 0) {
                    text += "; the levels before it were captured";
                } else if (i + 1 < count) {
                    text += "; the levels after it were not captured";
                }
                ui.ShowMessage(text, MessageKind::Failure);
            } else if (!levelUi.m_failure.empty()) {
                ui.ShowMessage(levelUi.m_failure, MessageKind::Failure);
            }
            return OperationStatus::Failed;
        }
    }
    ui.ShowResult("Capture complete: " + CountText(totals.levels, "level", "levels") + ", " +
                      CountText(totals.pages.size(), "page", "pages") + ", " +
                      CountText(totals.regions, "region bitmap", "region bitmaps") +
                      " written to " + root,
                  root);
    return OperationStatus::Succeeded;
}

}  // namespace ostrake
