#include "pack/ListOperation.h"

#include <memory>
#include <set>
#include <vector>

#include "pack/MappingFile.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace ostrake {
namespace {

// The path below the pack folder when it lies there as the folder text names it; otherwise
// (an absolute "ROOT:" or "BASE:" value, a link leading out of the pack) the full path, which
// is the only text that names the file without ambiguity.
std::string PackRelativePath(const std::string& path, const std::string& folder) {
    const std::string prefix = JoinPath(folder, "");
    return StartsWith(path, prefix) ? path.substr(prefix.size()) : path;
}

}  // namespace

OperationStatus RunList(const std::string& texturesFolder, CUserInteraction& ui) {
    CMappingFile mapping;
    std::set<std::string> lines;
    const std::string outputPath = ui.ChooseOutputFile("texture.log");
    if (outputPath.empty()) {
        return OperationStatus::Cancelled;
    }
    std::unique_ptr<CWriteFile> log = GetFileSystem().OpenWrite(outputPath, WriteMode::Text);
    if (!log) {
        ui.ShowMessage("Could not open file for output", MessageKind::Failure);
        return OperationStatus::Failed;
    }
    bool written = log->Write("Textures defined in " + texturesFolder + "\n\n");

    try {
        mapping.ReadFolder(texturesFolder);
        const std::vector<std::string> keys = mapping.GetPageKeys();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            ui.ReportProgress("Listing", i, keys.size());
            for (const CTexEntry& entry : mapping.FindTextures(keys[i])) {
                lines.insert(keys[i] + entry.box.Text() + " \"" +
                             PackRelativePath(entry.path, texturesFolder) + "\"");
            }
        }
    } catch (const CInvalidMappingError& error) {
        log->Close();  // the partial log keeps its heading
        ui.ShowMessage(error.what(), MessageKind::Failure);
        return OperationStatus::Failed;
    }

    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    text += "\nEnd\n";
    written = log->Write(text) && written;
    written = log->Close() && written;
    if (!written) {
        // A full disk must not pass for a complete log.
        ui.ShowMessage("Could not write file for output", MessageKind::Failure);
        return OperationStatus::Failed;
    }
    ui.ShowMessage("List file written", MessageKind::Result);
    return OperationStatus::Succeeded;
}

}  // namespace ostrake
