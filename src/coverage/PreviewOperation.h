// The Preview operation: every page the given levels use, as the game shows it with a texture
// pack, written as one PNG picture per page.
#pragma once

#include <string>
#include <vector>

#include "interaction/UserInteraction.h"

namespace ostrake {

// Prompts for the output folder ("preview"), works out the coverage (see ComputeCoverage), and
// writes into the folder (made when missing) one picture per used page, KEY.png, at the pack's
// scale for the page (ComposePreview); an existing picture of that name is replaced. Each page
// is written as soon as its images are read, from the pixels the coverage read, so a run that
// is cancelled or fails while reading images keeps the pictures written before. The images are
// not compared with the pages (no likeness: coverage tells unlike images). Shows "Preview
// written: N pages to FOLDER" as its result. Cancelled when the prompt is cancelled (nothing
// shown) or the run is; Failed after a failure message.
OperationStatus RunPreview(const std::string& packFolder,
                           const std::vector<std::string>& levelFiles, CUserInteraction& ui);

}  // namespace ostrake
