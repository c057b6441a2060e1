#include "pack/ListOperation.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "interaction/OperationSupport.h"
#include "pack/MappingFile.h"
#include "pack/PackFolder.h"
#include "pack/PackLog.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace ostrake {
namespace {

// Appends the path below the pack folder (prefix: CollapseSeparators(folder + separator)) when
// the file opened lies there; otherwise (an absolute "ROOT:" or "BASE:" value, a link leading out
// of the pack) the full path as opened, which is the only text that names the file without
// ambiguity. Either on one line.
void AppendPackRelativePath(std::string& line, const std::string& path, const std::string& prefix) {
    if (HasSeparatorRun(path)) {
        std::string whole = CollapseSeparators(path);
        CutPathBelow(whole, prefix);
        AppendOneLine(line, whole);
        return;
    }
    const std::size_t below = IsPathBelow(path, prefix) ? prefix.size() : 0;
    AppendOneLine(line, std::string_view(path).substr(below));
}

// The pack model of List, which tells the log of every link file it follows: a link file is
// an input that the listing names only by its target.
class CListedMappingFile : public CMappingFile {
public:
    explicit CListedMappingFile(CPackLog& log) : m_log(log) {}

    void FollowedLink(const std::string& path) const override { m_log.NotePackFile(path); }

private:
    CPackLog& m_log;
};

// True when the lines of the pages, each page's sorted, follow each other in the order of the
// keys, which are sorted: a line is its key followed by "(", so this holds unless a key is
// another followed by "(" or a character below it.
bool PagesInLineOrder(const std::vector<CPackPage>& pages) {
    for (std::size_t i = 1; i < pages.size(); ++i) {
        const std::string& before = pages[i - 1].key;
        const std::string& key = pages[i].key;
        if (key.size() > before.size() && StartsWith(key, before) &&
            static_cast<unsigned char>(key[before.size()]) <= static_cast<unsigned char>('(')) {
            return false;
        }
    }
    return true;
}

// The log's lines, written a block at a time: the whole text would double the memory the lines
// take.
class CLinesOut {
public:
    explicit CLinesOut(CPackLog& log) : m_log(log) {}
    void Add(const std::string& line) {
        m_text += line;
        m_text += '\n';
        ++m_count;
        if (m_text.size() >= 64 * 1024) {
            Flush();
        }
    }
    void Flush() {
        m_log.Write(m_text);
        m_text.clear();
    }
    std::size_t Count() const { return m_count; }

private:
    CPackLog& m_log;
    std::string m_text;
    std::size_t m_count = 0;
};

void SortUnique(std::vector<std::string>& lines) {
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
}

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
    log.Write(OneLine("Textures defined in " + texturesFolder) + "\n\n");
    CLinesOut out(log);
    // Each page's lines sorted and written at once when that is their order in the whole;
    // otherwise gathered here and sorted together.
    std::vector<std::string> lines;
    std::vector<std::string> pageLines;
    const std::string packPrefix = CollapseSeparators(texturesFolder + kPathSeparator);
    std::vector<CPackPage> pages;
    std::vector<CTexEntry> entries;
    try {
        mapping.ReadFolder(texturesFolder);
        pages = mapping.GetPages();
        const bool byPage = PagesInLineOrder(pages);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            ui.ReportProgress("Listing", i, pages.size());
            const std::string& key = pages[i].key;
            if (ui.IsCancelled()) {
                return log.Cancel();
            }
            pageLines.clear();
            mapping.FindTextures(pages[i], entries);
            for (const CTexEntry& entry : entries) {
                log.NotePackFile(entry.path);
                std::string line;
                line.reserve(key.size() + entry.path.size() + 32);
                line += key;
                entry.box.AppendText(line);
                line += " \"";
                AppendPackRelativePath(line, entry.path, packPrefix);
                line += '"';
                pageLines.push_back(std::move(line));
            }
            if (byPage) {
                SortUnique(pageLines);
                for (const std::string& line : pageLines) {
                    out.Add(line);
                }
            } else {
                std::move(pageLines.begin(), pageLines.end(), std::back_inserter(lines));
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

    SortUnique(lines);
    for (const std::string& line : lines) {
        out.Add(line);
    }
    out.Flush();
    log.Write("\nEnd\n");
    return log.Finish("List file written: " + CountText(out.Count(), "texture", "textures") +
                      " of " + CountText(pages.size(), "page", "pages") + " in " + log.Path());
}

}  // namespace ostrake
