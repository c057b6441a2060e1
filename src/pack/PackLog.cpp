/*
 * Carries one log from the prompt to its end, with m_file as the state: it is set while the log
 * can be written and null after a failed opening or any ending. Callers must see IsOpen true
 * before they write, note files or finish. Pack files are noted before RefuseInput, which can only
 * compare the output path with what it has been told by then.
 */
#include "pack/PackLog.h"

#include <memory>

#include "interaction/OperationSupport.h"

namespace ostrake {

CPackLog::CPackLog(CUserInteraction& ui, const std::string& defaultName) : m_ui(ui) {
    m_path = ui.ChooseOutputFile(defaultName);
    if (m_path.empty()) {
        m_openFailure = OperationStatus::Cancelled;
        return;
    }
    m_outputs = std::make_unique<CPackOutputs>(std::vector<std::string>{m_path});
    // A folder at the path gets no replacement file, so m_file stays null and this reason is the
    // one shown.
    std::string reason = kFolderReason;
    if (!GetFileSystem().IsFolder(m_path)) {
        m_file = std::make_unique<CReplacementFile>(m_path, WriteMode::Text);
        reason = m_file->Opened().reason;
    }
    if (!IsOpen()) {
        m_file.reset();
        ui.ShowMessage("Could not open file for output: " + m_path + ": " + reason,
                       MessageKind::Failure);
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
    m_outputs->NotePackFile(path);
}

bool CPackLog::RefuseInput(const std::string& folder,
                           const std::vector<CFolderEntry>& folderEntries) {
    const std::string refusal = m_outputs->Refusal(folder, folderEntries);
    if (!refusal.empty()) {
        // The log is gone once this has run, so a caller that gets true must not write or finish.
        Abandon(refusal);
    }
    return !refusal.empty();
}

OperationStatus CPackLog::Finish(const std::string& result) {
    if (const CFileResult committed = m_file->Commit(); !committed) {
        // A full disk must not pass for a complete log.
        return Abandon("Could not write file for output: " + m_path + ": " + committed.reason);
    }
    m_file.reset();
    m_ui.ShowResult(result, m_path);
    return OperationStatus::Succeeded;
}

}  // namespace ostrake
