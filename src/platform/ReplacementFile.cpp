#include "platform/ReplacementFile.h"

#include "platform/Path.h"

namespace ostrake {
namespace {

std::string TemporaryPath(const std::string& path) {
    const std::size_t separator = path.rfind(kPathSeparator);
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    return path.substr(0, nameStart) + ".~" + path.substr(nameStart);
}

}  // namespace

CReplacementFile::CReplacementFile(const std::string& path, WriteMode mode)
    : m_path(path), m_temporary(TemporaryPath(path)) {
    m_file = GetFileSystem().OpenWrite(m_temporary, mode);
    m_created = m_file != nullptr;
}

CReplacementFile::~CReplacementFile() {
    if (m_created && !m_committed) {
        m_file.reset();
        GetFileSystem().DeleteFile(m_temporary);
    }
}

bool CReplacementFile::Write(const void* data, std::size_t size) {
    m_written = m_written && m_file->Write(data, size);
    return m_written;
}

bool CReplacementFile::Commit() {
    m_written = m_file->Close() && m_written;
    m_file.reset();
    m_committed = m_written && GetFileSystem().RenameFile(m_temporary, m_path);
    return m_committed;
}

}  // namespace ostrake
