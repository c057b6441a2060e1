// The List operation: writes "texture.log", every rectangle a pack supplies and its file.
#pragma once

#include <string>

#include "interaction/UserInteraction.h"

namespace ostrake {

// texturesFolder is used exactly as typed. Prompts for the output file ("texture.log").
OperationStatus RunList(const std::string& texturesFolder, CUserInteraction& ui);

}  // namespace ostrake
