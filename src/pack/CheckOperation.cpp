#include "pack/CheckOperation.h"

#include <map>
#include <memory>
#include <vector>

#include "pack/MappingFile.h"
#include "platform/FileSystem.h"

namespace ostrake {

OperationStatus RunCheck(const std::string& texturesFolder, CUserInteraction& ui) {
    CMappingFileCheck mapping;
    const std::string outputPath = ui.ChooseOutputFile("repeats.log");
    if (outputPath.empty()) {
        return OperationStatus::Cancelled;
    }
    std::unique_ptr<CWriteFile> log = GetFileSystem().OpenWrite(outputPath, WriteMode::Text);
    if (!log) {
        ui.ShowMessage("Could not open file for output", MessageKind::Failure);
        return OperationStatus::Failed;
    }
    bool written = log->Write("Repeat analysis for " + texturesFolder + "\n");

    bool repeatFound = false;
    try {
        mapping.ReadFolder(texturesFolder);
        const std::vector<std::string> keys = mapping.GetPageKeys();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            ui.ReportProgress("Checking", i, keys.size());
            std::map<CBox, std::vector<std::string>> paths;
            for (CTexEntry& entry : mapping.FindTextures(keys[i])) {
                paths[entry.box].push_back(std::move(entry.path));
            }
            for (const auto& rect : paths) {
                if (rect.second.size() < 2) {
                    continue;
                }
                repeatFound = true;
                std::string text = "\n" + keys[i] + "\\" + rect.first.Text() + "\n";
                for (const std::string& path : rect.second) {
                    text += "    -> " + path + "\n";
                }
                written = log->Write(text) && written;
            }
        }
    } catch (const CInvalidMappingError& error) {
        log->Close();  // the partial log stays, ending after the lines written so far
        ui.ShowMessage(error.what(), MessageKind::Failure);
        return OperationStatus::Failed;
    }

    if (!repeatFound) {
        written = log->Write("\nTexture pack has no repeats\n") && written;
    }
    written = log->Close() && written;
    if (!written) {
        // A full disk must not pass for a complete log.
        ui.ShowMessage("Could not write file for output", MessageKind::Failure);
        return OperationStatus::Failed;
    }
    ui.ShowMessage("Log file written", MessageKind::Result);
    return OperationStatus::Succeeded;
}

}  // namespace ostrake
