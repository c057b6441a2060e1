// The Coverage operation: how far a texture pack supplies what given levels use, written as a
// text and an HTML report.
#pragma once

#include <string>
#include <vector>

#include "coverage/Coverage.h"
#include "interaction/UserInteraction.h"

namespace ostrake {

// Works out the coverage (see ComputeCoverage) and prompts for the text report
// ("coverage.txt"), refuses a report, HTML report or pictures folder that is one of the pack's
// files or folders or a level file (CPackOutputs), writes the text report and the HTML report (at
// htmlFile, or CoverageHtmlPath of the text report when htmlFile is ""), and shows
// CoverageResultText ("Pack supplies ...; 3 partly, 9 missing, 1 problem") as its result naming
// the HTML report. A coverage below 100% is no failure. Cancelled when the prompt is cancelled
// (nothing shown) or the run is; Failed after a failure message. The prompt comes once the levels
// are read and the pack is looked up; the pictures are then written while the images are read, so
// that a run cancelled or failing part way may leave pictures of some pages (never a report).
// When result is given, it receives the coverage worked out.
OperationStatus RunCoverage(const std::string& packFolder,
                            const std::vector<std::string>& levelFiles, CUserInteraction& ui,
                            const std::string& htmlFile = "", CCoverageResult* result = nullptr);

}  // namespace ostrake
