#include "pack/ListOperation.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "pack/MappingFile.h"
#include "pack/PackFolder.h"
#include "pack/PackLog.h"
#include "platform/OperationSupport.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace ostrake {
namespace {

// The path below the pack folder (prefix: CollapseSeparators(folder + separator)) when the file
// opened lies there; otherwise (an absolute "ROOT:" or "BASE:" value, a link leading out of the
// pack) the full path as opened, which is the only text that names the file without ambiguity.
std::string PackRelativePath(const std::string& path, const std::string& prefix) {
    std::string whole = CollapseSeparators(path);
    CutPathBelow(whole, prefix);
    return whole;
}

// The pack model of List, which tells the log of every link file it follows: a link file is
// an input that the listing names only by its target.
class CListedMappingFile : public CMappingFile {
public:
    explicit CListedMappingFile(CPackLog& log) : m_log(log) {}

    std::string ResolveLink(CTexFile file, const std::string& root) const override {
        std::string target = CMappingFile::ResolveLink(file, root);
        if (target != file.path) {
            m_log.NotePackFile(file.path);
        }
        return target;
    }

private:
    CPackLog& m_log;
};

}  // namespace

OperationStatus RunList(const std::string& texturesFolder, CUserInteraction& ui) {
    std::vector<CFolderEntry> folderEntries;
    if (!ListPackFolder(texturesFolder, ui, folderEntries)) {
        return OperationStatus::Failed;
    }
    CPackLog log(ui, "texture.log");
    if (!log.IsOpen()) {
        return log.OpenFailure();
    }
    CListedMappingFile mapping(log);
    std::vector<std::string> lines;  // sorted and made unique once complete
    const std::string packPrefix = CollapseSeparators(texturesFolder + kPathSeparator);
    std::vector<std::string> keys;
    try {
        mapping.ReadFolder(texturesFolder);
        keys = mapping.GetPageKeys();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            ui.ReportProgress("Listing", i, keys.size());
            if (ui.IsCancelled()) {
                return log.Cancel();
            }
            for (const CTexEntry& entry : mapping.FindTextures(keys[i])) {
                log.NotePackFile(entry.path);
                std::string line = keys[i];
                line += entry.box.Text();
                line += " \"";
                AppendOneLine(line, PackRelativePath(entry.path, packPrefix));
                line += '"';
                lines.push_back(std::move(line));
            }
        }
    } catch (const CInvalidMappingError& error) {
        return log.Abandon(error.what());
    }
    if (ui.IsCancelled()) {
        return log.Cancel();
    }
    if (log.RefuseInput(texturesFolder, folderEntries)) {
        return OperationStatus::Failed;
    }

    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    // Written a block at a time: the whole text would double the memory the lines take.
    std::string text = OneLine("Textures defined in " + texturesFolder) + "\n\n";
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
        if (text.size() >= 64 * 1024) {
            log.Write(text);
            text.clear();
        }
    }
    text += "\nEnd\n";
    log.Write(text);
    return log.Finish("List file written: " + CountText(lines.size(), "texture", "textures") +
                      " of " + CountText(keys.size(), "page", "pages") + " in " + log.Path());
}

}  // namespace ostrake
