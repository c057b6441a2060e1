#include "platform/ReplacementFile.h"

#include <utility>

namespace ostrake {
namespace {

// A file in a folder nobody sees under its name yet: no reader can meet it half-written, so it
// is written at its own name at once, without the temporary and the rename. A write that fails
// or is not committed deletes it, so that the folder never holds it cut short once named.
class CUnpublishedFile : public CPendingFile {
public:
    CUnpublishedFile(CFileSystem& fileSystem, std::string path, std::unique_ptr<CWriteFile> file)
        : m_fileSystem(fileSystem), m_path(std::move(path)), m_file(std::move(file)) {}
    ~CUnpublishedFile() override {
        if (!m_committed) {
            m_file.reset();
            m_fileSystem.DeleteFile(m_path);
        }
    }
    bool Write(const void* data, std::size_t size) override {
        m_written = m_written && m_file->Write(data, size);
        return m_written;
    }
    CFileResult Commit() override {
        if (!m_file) {
            return {FileFailure::Other, "Already committed"};
        }
        // A failed write is told by the close, with its reason.
        CFileResult result = m_file->Close();
        m_file.reset();
        if (result && !m_written) {
            result = {FileFailure::Other, "Could not write"};
        }
        m_committed = static_cast<bool>(result);
        return result;
    }

private:
    CFileSystem& m_fileSystem;
    std::string m_path;
    std::unique_ptr<CWriteFile> m_file;
    bool m_written = true;
    bool m_committed = false;
};

COpened<CPendingFile> OpenUnpublished(CFileSystem& fileSystem, const std::string& path,
                                      WriteMode mode) {
    COpened<CWriteFile> opened = fileSystem.OpenWrite(path, mode);
    if (!opened) {
        return opened.result;
    }
    return std::make_unique<CUnpublishedFile>(fileSystem, path, std::move(opened.file));
}

}  // namespace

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
