// The Join operation: merges two equivalence files into one.
#pragma once

#include <string>

#include "interaction/UserInteraction.h"

namespace ostrake {

// Reads file1, then file2, then prompts for the output file ("newequiv.txt").
OperationStatus RunJoin(const std::string& file1, const std::string& file2, CUserInteraction& ui);

}  // namespace ostrake
