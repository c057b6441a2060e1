// The Generate operation: groups the region bitmaps of a capture root whose pixels are
// identical into an equivalence file.
#pragma once

#include <string>

#include "interaction/UserInteraction.h"

namespace ostrake {

// captureFolder is used exactly as typed. Prompts for the output file ("equiv.txt") after the
// scan.
OperationStatus RunGenerate(const std::string& captureFolder, CUserInteraction& ui);

}  // namespace ostrake
