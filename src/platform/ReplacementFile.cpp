/*
 * Holds a pending file from the constructor to Commit and remembers whether each step worked. When
 * the file could not be begun, Write returns false and Commit returns the reason. Once Commit has
 * succeeded, calling it again does nothing and succeeds.
 */
#include "platform/ReplacementFile.h"

#include <utility>

namespace ostrake {

CReplacementFile::CReplacementFile(const std::string& path, WriteMode mode, PendingTarget target) {
    CFileSystem& fileSystem = GetFileSystem();
    COpened<CPendingFile> opened = target == PendingTarget::Unpublished
                                       ? OpenUnpublished(fileSystem, path, mode)
                                       : fileSystem.OpenPending(path, mode, target);
    m_file = std::move(opened.file);
    m_opened = std::move(opened.result);
}

CReplacementFile::~CReplacementFile() = default;

bool CReplacementFile::Write(const void* data, std::size_t size) {
    // After one failure no later bytes reach the file, so it cannot go on behind a gap.
    m_written = m_written && m_file && m_file->Write(data, size);
    return m_written;
}

CFileResult CReplacementFile::Commit() {
    if (m_committed) {
        return {};
    }
    if (!m_file) {
        return m_opened;
    }
    // A failed write is told by the commit, with its reason.
    CFileResult result = m_file->Commit();
    m_file.reset();
    if (result && !m_written) {
        result = {FileFailure::Other, "Could not write"};
    }
    m_committed = static_cast<bool>(result);
    return result;
}

}  // namespace ostrake
