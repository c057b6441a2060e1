#include "pack/ListOperation.h"

#include <memory>
#include <set>
#include <vector>

#include "pack/MappingFile.h"
#include "pack/PackLog.h"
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
    CPackLog log(ui, "texture.log");
    if (!log.IsOpen()) {
        return log.OpenFailure();
    }
    log.Write("Textures defined in " + texturesFolder + "\n\n");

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
        return log.Abandon(error.what());  // the partial log keeps its heading
    }

    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    text += "\nEnd\n";
    log.Write(text);
    return log.Finish("List file written");
}

}  // namespace ostrake
