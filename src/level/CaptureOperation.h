// The Capture operation: turns level files into page folders, bitmaps and keys files below
// captureFolder + separator + "Capture".
#pragma once

#include <string>
#include <vector>

#include "interaction/UserInteraction.h"
#include "level/PHDFile.h"

namespace ostrake {

// True when folder already is a capture root rather than the folder to capture into: it holds a
// page folder or a keys file and no "Capture" folder. A capture into it would make FOLDER/Capture.
bool IsCaptureRoot(const std::string& folder);

// Whether a capture into a folder that already is a capture root is meant.
enum class IntoCaptureRoot {
    Refuse,  // fail with "FOLDER already is a capture root; capture into its parent"
    Allow,   // capture into FOLDER/Capture as asked
};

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
// their page folder was written. Progress covers the whole run, each level an equal share. Ends
// with one message: the result for the whole run ("Capture complete: ..."), the failure (for a
// run of several levels followed on its next line by "Capture failed for LEVEL (i/n); ..."), or
// "Cancelled: N of M levels captured" when ui asked to stop (checked between levels and while a
// level is worked out, never while its files are written).
// A capture folder that IsCaptureRoot is refused before anything is read, unless allowed.
OperationStatus RunCapture(const std::vector<std::string>& levelFiles,
                           const std::string& captureFolder, CUserInteraction& ui,
                           IntoCaptureRoot intoRoot = IntoCaptureRoot::Refuse);

}  // namespace ostrake
