#include "pack/PackLog.h"

namespace ostrake {

CPackLog::CPackLog(CUserInteraction& ui, const std::string& defaultName) : m_ui(ui) {
    const std::string path = ui.ChooseOutputFile(defaultName);
    if (path.empty()) {
        m_openFailure = OperationStatus::Cancelled;
        return;
    }
    m_file = GetFileSystem().OpenWrite(path, WriteMode::Text);
    if (!m_file) {
        ui.ShowMessage("Could not open file for output", MessageKind::Failure);
    }
}

void CPackLog::Write(const std::string& text) {
    m_written = m_file->Write(text) && m_written;
}

OperationStatus CPackLog::Abandon(const std::string& failure) {
    m_file->Close();
    m_ui.ShowMessage(failure, MessageKind::Failure);
    return OperationStatus::Failed;
}

OperationStatus CPackLog::Finish(const std::string& doneMessage) {
    m_written = m_file->Close() && m_written;
    if (!m_written) {
        // A full disk must not pass for a complete log.
        m_ui.ShowMessage("Could not write file for output", MessageKind::Failure);
        return OperationStatus::Failed;
    }
    m_ui.ShowMessage(doneMessage, MessageKind::Result);
    return OperationStatus::Succeeded;
}

}  // namespace ostrake
