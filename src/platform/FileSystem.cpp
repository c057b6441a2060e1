#include "platform/FileSystem.h"

#include <utility>

#include "platform/Path.h"
#include "platform/TemporaryFiles.h"

namespace ostrake {

namespace {

// The default pending file, made of a file system's own calls.
class CComposedPendingFile : public CPendingFile {
public:
    CComposedPendingFile(CFileSystem& fileSystem, std::string path, std::string temporary,
                         std::unique_ptr<CWriteFile> file)
        : m_fileSystem(fileSystem),
          m_path(std::move(path)),
          m_temporary(std::move(temporary)),
          m_file(std::move(file)) {}
    ~CComposedPendingFile() override {
        if (!m_committed) {
            m_file.reset();
            m_fileSystem.DeleteFile(m_temporary);
        }
    }
    bool Write(const void* data, std::size_t size) override {
        m_written = m_written && m_file->Write(data, size);
        return m_written;
    }
    bool Commit() override {
        m_written = m_file && m_file->Close() && m_written;
        m_file.reset();
        m_committed = m_written && m_fileSystem.RenameFile(m_temporary, m_path);
        return m_committed;
    }

private:
    CFileSystem& m_fileSystem;
    std::string m_path;
    std::string m_temporary;
    std::unique_ptr<CWriteFile> m_file;
    bool m_written = true;
    bool m_committed = false;
};

// A folder of a file system that has no descriptors: its files are opened by path.
class CPathFolder : public CFolder {
public:
    CPathFolder(CFileSystem& fileSystem, std::string path)
        : m_fileSystem(fileSystem), m_path(std::move(path)) {}
    std::unique_ptr<CReadFile> OpenRead(const CFolderEntry& entry) override {
        if (entry.isDirectory || entry.isSpecial) {
            return nullptr;
        }
        return m_fileSystem.OpenRead(JoinPath(m_path, entry.name));
    }

private:
    CFileSystem& m_fileSystem;
    std::string m_path;
};

}  // namespace

std::unique_ptr<CPendingFile> CFileSystem::OpenPending(const std::string& path, WriteMode mode,
                                                       PendingTarget) {
    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    if (path.empty() || name.empty()) {
        return nullptr;
    }
    const std::string temporary = path.substr(0, path.size() - name.size()) + TemporaryName();
    std::unique_ptr<CWriteFile> file = OpenWrite(temporary, mode);
    if (!file) {
        return nullptr;
    }
    return std::make_unique<CComposedPendingFile>(*this, path, temporary, std::move(file));
}

std::unique_ptr<CFolder> CFileSystem::OpenFolder(const std::string& path,
                                                 std::vector<CFolderEntry>* entries) {
    if (entries && !ListFolder(path, *entries)) {
        return nullptr;
    }
    return std::make_unique<CPathFolder>(*this, path);
}

std::string CFileSystem::UnreadableReason(const std::string&) {
    return "";
}

bool CFileSystem::IsSpecial(const std::string&) {
    return false;
}

bool CFileSystem::IsLink(const std::string&) {
    return false;
}

std::string DescribeUnreadable(const std::string& path) {
    const std::string reason = GetFileSystem().UnreadableReason(path);
    return reason.empty() ? reason : "Cannot read " + path + ": " + reason;
}

}  // namespace ostrake
