#include "coverage/CoverageOperation.h"

#include <utility>

#include "coverage/CoverageReport.h"
#include "pack/PackOutputs.h"
#include "platform/FileSystem.h"

namespace ostrake {

OperationStatus RunCoverage(const std::string& packFolder,
                            const std::vector<std::string>& levelFiles, CUserInteraction& ui,
                            const std::string& htmlFile, CCoverageResult* result) {
    // The pack and every level are read first: a failure of either needs no output file.
    CCoverageResult coverage;
    const OperationStatus status = ComputeCoverage(packFolder, levelFiles, ui, coverage);
    if (status != OperationStatus::Succeeded) {
        return status;
    }
    const std::string textPath = ui.ChooseOutputFile("coverage.txt");
    if (textPath.empty()) {
        return OperationStatus::Cancelled;
    }
    const std::string htmlPath = htmlFile.empty() ? CoverageHtmlPath(textPath) : htmlFile;

    CPackOutputs outputs({textPath, htmlPath}, {CoverageFilesFolder(htmlPath)});
    for (const std::string& file : coverage.packFiles) {
        outputs.NotePackFile(file);
    }
    for (const std::string& level : levelFiles) {
        outputs.NoteInputFile(level, "level file");
    }
    std::vector<CFolderEntry> packEntries;
    GetFileSystem().ListFolder(packFolder, packEntries);
    const std::string refusal = outputs.Refusal(packFolder, packEntries);
    if (!refusal.empty()) {
        ui.ShowMessage(refusal, MessageKind::Failure);
        return OperationStatus::Failed;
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
    ui.ShowResult(CoverageResultText(coverage), htmlPath);
    if (result != nullptr) {
        *result = std::move(coverage);
    }
    return OperationStatus::Succeeded;
}

}  // namespace ostrake
