#include "coverage/CoverageOperation.h"

#include <utility>

#include "coverage/CoverageReport.h"

namespace ostrake {

OperationStatus RunCoverage(const std::string& packFolder,
                            const std::vector<std::string>& levelFiles, CUserInteraction& ui,
                            const std::string& htmlFile, CCoverageResult* result) {
    const std::string textPath = ui.ChooseOutputFile("coverage.txt");
    if (textPath.empty()) {
        return OperationStatus::Cancelled;
    }
    const std::string htmlPath = htmlFile.empty() ? CoverageHtmlPath(textPath) : htmlFile;

    CCoverageResult coverage;
    const OperationStatus status = ComputeCoverage(packFolder, levelFiles, ui, coverage);
    if (status != OperationStatus::Succeeded) {
        return status;
    }
    if (!WriteCoverageText(coverage, textPath)) {
        ui.ShowMessage("Could not write file for output: " + textPath, MessageKind::Failure);
        return OperationStatus::Failed;
    }
    std::string failedPath;
    if (!WriteCoverageHtml(coverage, htmlPath, failedPath)) {
        ui.ShowMessage("Could not write file for output: " + failedPath, MessageKind::Failure);
        return OperationStatus::Failed;
    }
    ui.ShowResult(CoverageTotalLine(coverage), htmlPath);
    if (result != nullptr) {
        *result = std::move(coverage);
    }
    return OperationStatus::Succeeded;
}

}  // namespace ostrake
