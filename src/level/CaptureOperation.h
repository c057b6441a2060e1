// The Capture operation: turns one level file into page folders, bitmaps and a keys file
// below captureFolder + separator + "Capture".
#pragma once

#include <string>
#include <vector>

#include "platform/UserInteraction.h"

namespace ostrake {

// Both texts are used exactly as typed.
OperationStatus RunCapture(const std::string& levelFile, const std::string& captureFolder,
                           CUserInteraction& ui);

// Captures several level files into one folder, in the order given, each reading what the ones
// before it wrote, and stops at the first that fails.
OperationStatus RunCapture(const std::vector<std::string>& levelFiles,
                           const std::string& captureFolder, CUserInteraction& ui);

}  // namespace ostrake
