// The Capture operation: turns level files into page folders, bitmaps and keys files below
// captureFolder + separator + "Capture".
#pragma once

#include <string>
#include <vector>

#include "box/Box.h"
#include "level/PHDFile.h"
#include "platform/UserInteraction.h"

namespace ostrake {

// The level file's name after its last separator, cut before its first ".": what names the
// level's keys file.
std::string LevelName(const std::string& levelFile);

// The two vertices, at its corners, with which a capture draws a texture area.
struct CAreaVertices {
    TexVertex vertices[2];
};
CAreaVertices AreaVertices(const TexArea& area);

// Captures one level; the same as the list form with one level. Both texts are used exactly
// as typed.
OperationStatus RunCapture(const std::string& levelFile, const std::string& captureFolder,
                           CUserInteraction& ui);

// Captures several level files into one folder, in the order given, each reading what the ones
// before it wrote, and stops at the first that fails. Before anything is written every level
// file must open and the capture folder must exist, and after a level is read the capture root
// must exist or be made and be writable; otherwise one failure naming the file or folder (with
// the system's reason) is shown and nothing more is written. Each level's region bitmaps are worked
// out in memory and written once, and the files they replace are deleted only after every bitmap of
// their page folder was written. Ends with one message: the result for the whole run ("Capture
// complete: ..."), the failure, or "Cancelled" when ui asked to stop (checked between levels and
// while a level is worked out, never while its files are written).
OperationStatus RunCapture(const std::vector<std::string>& levelFiles,
                           const std::string& captureFolder, CUserInteraction& ui);

}  // namespace ostrake
