// The Capture operation: turns one level file into page folders, bitmaps and a keys file
// below captureFolder + separator + "Capture".
#pragma once

#include <string>

#include "platform/UserInteraction.h"

namespace ostrake {

// Both texts are used exactly as typed.
OperationStatus RunCapture(const std::string& levelFile, const std::string& captureFolder,
                           CUserInteraction& ui);

}  // namespace ostrake
