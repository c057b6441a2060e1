// The Coverage operation: how far a texture pack supplies what given levels use, written as a
// text and an HTML report.
#pragma once

#include <string>
#include <vector>

#include "coverage/Coverage.h"
#include "platform/UserInteraction.h"

namespace ostrake {

// Prompts for the text report ("coverage.txt"), works out the coverage (see ComputeCoverage),
// writes the text report and the HTML report (at htmlFile, or CoverageHtmlPath of the text
// report when htmlFile is ""), and shows the total line ("Pack supplies ...") as its result
// naming the HTML report. A coverage below 100% is no failure. Cancelled when the prompt is
// cancelled (nothing shown) or the run is; Failed after a failure message. When result is
// given, it receives the coverage worked out.
OperationStatus RunCoverage(const std::string& packFolder,
                            const std::vector<std::string>& levelFiles, CUserInteraction& ui,
                            const std::string& htmlFile = "", CCoverageResult* result = nullptr);

}  // namespace ostrake
