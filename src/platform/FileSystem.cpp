/*
 * Supplies the behaviour a file system gets when it overrides only the basic calls. OpenPending
 * writes under a temporary name through OpenWrite, and the object it returns closes, then renames
 * on Commit, or deletes the temporary when destroyed uncommitted. OpenFolder lists through
 * ListFolder and later opens files by joined path. The objects returned keep a reference to the
 * file system, which must outlive them.
 */
#include "platform/FileSystem.h"

#include <utility>

#include "platform/Path.h"
#include "platform/TemporaryFiles.h"

namespace ostrake {

const char kSpecialFileReason[] = "Is not a regular file";
const char kFolderReason[] = "Is a directory";
const char kSymbolicLinkReason[] = "Is a symbolic link, which is never written through";

namespace {

const char kNotSupportedReason[] = "Operation not supported";

// The default pending file, made of a file system's own calls: written at temporary and renamed
// to path, or written at path itself when temporary is path.
class CComposedPendingFile : public CPendingFile {
public:
    CComposedPendingFile(CFileSystem& fileSystem, std::string path, std::string temporary,
                         std::unique_ptr<CWriteFile> file)
        : m_fileSystem(fileSystem),
          m_path(std::move(path)),
          m_temporary(std::move(temporary)),
          m_file(std::move(file)) {}
    ~CComposedPendingFile() override {
        // Also runs after a Commit that failed, since m_committed is then still false. The file is
        // closed before its name is deleted, as some systems refuse to delete an open file.
        if (!m_committed) {
            m_file.reset();
            m_fileSystem.DeleteFile(m_temporary);
        }
    }
    bool Write(const void* data, std::size_t size) override {
        // After one failure nothing more is written, so a later success cannot hide a gap in the
        // data. Not to be called after Commit, which lets go of m_file.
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
        // Covers a file whose Close reports success although a Write returned false: without this
        // the incomplete file would be renamed over the target.
        if (result && !m_written) {
            result = {FileFailure::Other, "Could not write"};
        }
        // Renamed only after a successful close, so the target never receives data that failed to
        // be written. With equal names the file is already in place.
        if (result && m_temporary != m_path) {
            result = m_fileSystem.RenameFile(m_temporary, m_path);
        }
        m_committed = static_cast<bool>(result);
        return result;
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
    COpened<CReadFile> OpenRead(const CFolderEntry& entry) override {
        // Decided from the entry alone, without asking the file system again, so the entry should
        // come from a recent listing.
        if (entry.isDirectory) {
            return CFileResult{FileFailure::WrongType, kFolderReason};
        }
        if (entry.isSpecial) {
            return CFileResult{FileFailure::Special, kSpecialFileReason};
        }
        return m_fileSystem.OpenRead(JoinPath(m_path, entry.name));
    }

private:
    CFileSystem& m_fileSystem;
    std::string m_path;
};

}  // namespace

COpened<CPendingFile> CFileSystem::OpenPending(const std::string& path, WriteMode mode,
                                               PendingTarget) {
    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    if (path.empty() || name.empty()) {
        return CFileResult{FileFailure::Missing, "No file name"};
    }
    // Cuts only the name off, keeping the folder part as spelt: for "out/a.png", 9 - 5 leaves the
    // 4 characters "out/". The temporary thus lies in the target's folder, as RenameFile requires.
    const std::string temporary = path.substr(0, path.size() - name.size()) + TemporaryName();
    COpened<CWriteFile> opened = OpenWrite(temporary, mode);
    if (!opened) {
        return opened.result;
    }
    return std::make_unique<CComposedPendingFile>(*this, path, temporary, std::move(opened.file));
}

COpened<CPendingFile> OpenUnpublished(CFileSystem& fileSystem, const std::string& path,
                                      WriteMode mode) {
    COpened<CWriteFile> opened = fileSystem.OpenWrite(path, mode);
    if (!opened) {
        return opened.result;
    }
    // The same path given twice makes Commit skip the rename and makes the destructor delete path
    // itself when uncommitted.
    return std::make_unique<CComposedPendingFile>(fileSystem, path, path, std::move(opened.file));
}

COpened<CFolder> CFileSystem::OpenFolder(const std::string& path,
                                         std::vector<CFolderEntry>* entries) {
    // Without entries nothing is checked here: a missing folder shows only when one of its files
    // is opened.
    if (entries) {
        CFileResult listed = ListFolder(path, *entries);
        if (!listed) {
            return listed;
        }
    }
    return std::make_unique<CPathFolder>(*this, path);
}

CFileResult CFileSystem::RenameFolder(const std::string&, const std::string&) {
    return {FileFailure::Other, kNotSupportedReason};
}

CFileResult CFileSystem::DeleteFolder(const std::string&) {
    return {FileFailure::Other, kNotSupportedReason};
}

bool CFileSystem::IsSpecial(const std::string&) {
    return false;
}

bool CFileSystem::IsLink(const std::string&) {
    return false;
}

std::string DescribeUnreadable(const std::string& path, const CFileResult& result) {
    return result || result.IsSkipped() ? "" : "Cannot read " + path + ": " + result.reason;
}

}  // namespace ostrake
