#include "coverage/CoverageOperation.h"

#include <utility>

#include "coverage/CoverageReport.h"
#include "pack/PackOutputs.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "platform/Path.h"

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
    const CCoverageOutputs outputs = CoverageOutputs(textPath, htmlFile);
    // One run at a time writes reports into a folder: two at once could leave the text of
    // one beside the HTML of the other.
    CFolderLock textLock;
    CFolderLock htmlLock;
    const auto lock = [&ui](CFolderLock& folderLock, const std::string& path) {
        std::string folder;
        std::string name;
        SplitPath(path, folder, name);
        if (path.empty() || GetFileSystem().IsSpecial(path) ||
            folderLock.Lock(folder) != CFolderLock::Result::Busy) {
            return true;
        }
        ui.ShowMessage("Another coverage is writing its reports into " + folder,
                       MessageKind::Failure);
        return false;
    };
    if (!lock(textLock, outputs.text) || !lock(htmlLock, outputs.html)) {
        return OperationStatus::Failed;
    }

    std::vector<std::string> files = {outputs.text};
    std::vector<std::string> folders;
    if (!outputs.html.empty()) {
        files.push_back(outputs.html);
        folders.push_back(outputs.pictures);
    }
    CPackOutputs packOutputs(files, folders);
    for (const std::string& file : coverage.packFiles) {
        packOutputs.NotePackFile(file);
    }
    for (const std::string& level : levelFiles) {
        packOutputs.NoteInputFile(level, "level file");
    }
    std::vector<CFolderEntry> packEntries;
    GetFileSystem().ListFolder(packFolder, packEntries);
    const std::string packRefusal = packOutputs.Refusal(packFolder, packEntries);
    if (!packRefusal.empty()) {
        ui.ShowMessage(packRefusal, MessageKind::Failure);
        return OperationStatus::Failed;
    }

    const std::string refusal = CheckCoverageOutputs(outputs);
    if (!refusal.empty()) {
        ui.ShowMessage(refusal, MessageKind::Failure);
        return OperationStatus::Failed;
    }
    const std::string failure = WriteCoverageReports(coverage, outputs);
    if (!failure.empty()) {
        ui.ShowMessage(failure, MessageKind::Failure);
        return OperationStatus::Failed;
    }
    ui.ShowResult(CoverageResultText(coverage), outputs.html.empty() ? outputs.text : outputs.html);
    if (result != nullptr) {
        *result = std::move(coverage);
    }
    return OperationStatus::Succeeded;
}

}  // namespace ostrake
