#include "pack/CheckOperation.h"

#include <map>
#include <memory>
#include <vector>

#include "pack/MappingFile.h"
#include "pack/PackLog.h"

namespace ostrake {

OperationStatus RunCheck(const std::string& texturesFolder, CUserInteraction& ui) {
    CMappingFileCheck mapping;
    CPackLog log(ui, "repeats.log");
    if (!log.IsOpen()) {
        return log.OpenFailure();
    }
    log.Write("Repeat analysis for " + texturesFolder + "\n");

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
                log.Write(text);
            }
        }
    } catch (const CInvalidMappingError& error) {
        return log.Abandon(error.what());  // the lines written so far stay
    }

    if (!repeatFound) {
        log.Write("\nTexture pack has no repeats\n");
    }
    return log.Finish("Log file written");
}

}  // namespace ostrake
