#include "pack/CheckOperation.h"

#include <map>
#include <memory>
#include <vector>

#include "pack/MappingFile.h"
#include "pack/PackLog.h"
#include "platform/OperationSupport.h"

namespace ostrake {

OperationStatus RunCheck(const std::string& texturesFolder, CUserInteraction& ui) {
    std::vector<CFolderEntry> folderEntries;
    if (!ListInputFolder(texturesFolder, "Texture pack folder", ui, folderEntries)) {
        return OperationStatus::Failed;
    }
    CMappingFileCheck mapping;
    CPackLog log(ui, "repeats.log");
    if (!log.IsOpen()) {
        return log.OpenFailure();
    }
    log.Write("Repeat analysis for " + texturesFolder + "\n");

    std::size_t repeats = 0;
    std::vector<std::string> keys;
    try {
        mapping.ReadFolder(texturesFolder);
        keys = mapping.GetPageKeys();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            ui.ReportProgress("Checking", i, keys.size());
            if (ui.IsCancelled()) {
                return log.Cancel();
            }
            std::map<CBox, std::vector<std::string>> paths;
            for (CTexEntry& entry : mapping.FindTextures(keys[i])) {
                log.NotePackFile(entry.path);
                paths[entry.box].push_back(std::move(entry.path));
            }
            for (const auto& rect : paths) {
                if (rect.second.size() < 2) {
                    continue;
                }
                ++repeats;
                std::string text = "\n" + keys[i] + "\\" + rect.first.Text() + "\n";
                for (const std::string& path : rect.second) {
                    text += "    -> " + path + "\n";
                }
                log.Write(text);
            }
        }
    } catch (const CInvalidMappingError& error) {
        return log.Abandon(error.what());
    }

    if (repeats == 0) {
        log.Write("\nTexture pack has no repeats\n");
    }
    if (ui.IsCancelled()) {
        return log.Cancel();
    }
    if (log.RefuseInput(texturesFolder, folderEntries)) {
        return OperationStatus::Failed;
    }
    const std::string found = repeats == 0 ? std::string("texture pack has no repeats")
                                           : CountText(repeats, "rectangle is", "rectangles are") +
                                                 " supplied more than once";
    return log.Finish("Log file written: " + found + "; " +
                      CountText(keys.size(), "page", "pages") + " checked, log in " + log.Path());
}

}  // namespace ostrake
