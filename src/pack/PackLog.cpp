#include "pack/PackLog.h"

#include <memory>
#include <string_view>

#include "platform/LineReader.h"
#include "platform/OperationSupport.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace ostrake {
namespace {

// The first lines by which ReadFolder takes a file of the pack folder for its input.
bool IsPackTextFile(const std::string& path) {
    std::unique_ptr<CLineReader> reader = CLineReader::Open(path);
    std::string line;
    return reader && reader->ReadLine(line) &&
           (StartsWith(line, "ORVELT TEXTURE MAPPING") || StartsWith(line, "ORVELT TEXTURE EQUIV"));
}

std::string_view NameOf(std::string_view path) {
    const std::size_t separator = path.rfind(kPathSeparator);
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

CPackLog::CPackLog(CUserInteraction& ui, const std::string& defaultName) : m_ui(ui) {
    m_path = ui.ChooseOutputFile(defaultName);
    if (m_path.empty()) {
        m_openFailure = OperationStatus::Cancelled;
        return;
    }
    m_name = NameOf(m_path);
    if (!GetFileSystem().IsFolder(m_path)) {
        m_file = std::make_unique<CReplacementFile>(m_path, WriteMode::Text);
    }
    if (!IsOpen()) {
        m_file.reset();
        ui.ShowMessage("Could not open file for output: " + m_path, MessageKind::Failure);
    }
}

void CPackLog::Write(const std::string& text) {
    m_file->Write(text);
}

OperationStatus CPackLog::Abandon(const std::string& failure) {
    m_file.reset();
    m_ui.ShowMessage(failure, MessageKind::Failure);
    return OperationStatus::Failed;
}

OperationStatus CPackLog::Cancel() {
    m_file.reset();
    return EndCancelled(m_ui);
}

void CPackLog::NotePackFile(const std::string& path) {
    // A file is one of the pack's under its own name or, short of a link to it, not at all:
    // comparing names first spares a large pack a look-up per file.
    if (NameOf(path) == m_name) {
        m_namesakes.push_back(path);
    }
}

bool CPackLog::RefuseInput(const std::string& folder,
                           const std::vector<CFolderEntry>& folderEntries) {
    CFileSystem& fileSystem = GetFileSystem();
    bool input = false;
    for (const CFolderEntry& entry : folderEntries) {
        const std::string path = JoinPath(folder, entry.name);
        if (!entry.isDirectory && fileSystem.IsSameFile(m_path, path) && IsPackTextFile(path)) {
            input = true;
            break;
        }
    }
    for (std::size_t i = 0; !input && i < m_namesakes.size(); ++i) {
        input = fileSystem.IsSameFile(m_path, m_namesakes[i]);
    }
    if (input) {
        Abandon("Output file is one of the texture pack's files: " + m_path +
                "; choose another output file");
    }
    return input;
}

OperationStatus CPackLog::Finish(const std::string& result) {
    if (!m_file->Commit()) {
        // A full disk must not pass for a complete log.
        return Abandon("Could not write file for output: " + m_path);
    }
    m_file.reset();
    m_ui.ShowResult(result, m_path);
    return OperationStatus::Succeeded;
}

}  // namespace ostrake
