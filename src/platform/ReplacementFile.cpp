#include "platform/ReplacementFile.h"

namespace ostrake {

CReplacementFile::CReplacementFile(const std::string& path, WriteMode mode, PendingTarget target)
    : m_file(GetFileSystem().OpenPending(path, mode, target)) {}

CReplacementFile::~CReplacementFile() = default;

bool CReplacementFile::Write(const void* data, std::size_t size) {
    m_written = m_written && m_file && m_file->Write(data, size);
    return m_written;
}

bool CReplacementFile::Commit() {
    if (m_committed) {
        return true;
    }
    m_committed = m_written && m_file && m_file->Commit();
    m_file.reset();
    return m_committed;
}

}  // namespace ostrake
