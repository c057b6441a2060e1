// The Check operation: writes "repeats.log", every rectangle that a pack supplies more than
// once.
#pragma once

#include <string>

#include "interaction/UserInteraction.h"

namespace ostrake {

// texturesFolder is used exactly as typed. Prompts for the output file ("repeats.log").
OperationStatus RunCheck(const std::string& texturesFolder, CUserInteraction& ui);

}  // namespace ostrake
