// A file system for tests that passes every call on to the real one; a test derives from it
// and overrides only the calls it counts, records or makes fail. Below it, the failing file
// systems several tests share.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

namespace ostrake::test {

class CForwardingFileSystem : public CFileSystem {
public:
    COpened<CReadFile> OpenRead(const std::string& path) override { return Real().OpenRead(path); }
    COpened<CWriteFile> OpenWrite(const std::string& path, WriteMode mode) override {
        return Real().OpenWrite(path, mode);
    }
    CFileResult CreateFolder(const std::string& path) override { return Real().CreateFolder(path); }
    bool IsFolder(const std::string& path) override { return Real().IsFolder(path); }
    CFileResult DeleteFile(const std::string& path) override { return Real().DeleteFile(path); }
    CFileResult RenameFile(const std::string& from, const std::string& to) override {
        return Real().RenameFile(from, to);
    }
    CFileResult RenameFolder(const std::string& from, const std::string& to) override {
        return Real().RenameFolder(from, to);
    }
    CFileResult DeleteFolder(const std::string& path) override { return Real().DeleteFolder(path); }
    CFileResult ListFolder(const std::string& path, std::vector<CFolderEntry>& entries) override {
        return Real().ListFolder(path, entries);
    }
    bool IsSameFile(const std::string& a, const std::string& b) override {
        return Real().IsSameFile(a, b);
    }
    bool IsSpecial(const std::string& path) override { return Real().IsSpecial(path); }
    bool IsLink(const std::string& path) override { return Real().IsLink(path); }
    // OpenPending is not forwarded: the default builds it from the calls above, so that a
    // derived file system's faults reach replacement files too.

protected:
    static CFileSystem& Real() { return GetRealFileSystem(); }
};

// The reason the failing file systems below give, as a read-only disk would.
inline const char kTestFailure[] = "Read-only file system";

// The real file system, except that no replacement file can be begun for one path.
class CNoPendingFileSystem : public CForwardingFileSystem {
public:
    explicit CNoPendingFileSystem(std::string path) : m_path(std::move(path)) {}
    COpened<CPendingFile> OpenPending(const std::string& path, WriteMode mode,
                                      PendingTarget target) override {
        if (path == m_path) {
            return CFileResult{FileFailure::Denied, kTestFailure};
        }
        return Real().OpenPending(path, mode, target);
    }

private:
    std::string m_path;
};

// Lists every folder but the one it is told to refuse, as permissions would.
class CUnlistableFolder : public CForwardingFileSystem {
public:
    explicit CUnlistableFolder(std::string folder) : m_folder(std::move(folder)) {}
    CFileResult ListFolder(const std::string& path, std::vector<CFolderEntry>& entries) override {
        if (path == m_folder) {
            entries.clear();
            return {FileFailure::Denied, "Permission denied"};
        }
        return Real().ListFolder(path, entries);
    }

private:
    std::string m_folder;
};

// Opens files for writing that accept nothing, as a full disk does.
class CFullDiskFileSystem : public CForwardingFileSystem {
public:
    static constexpr char kFull[] = "No space left on device";
    class CFullFile : public CWriteFile {
    public:
        bool Write(const void*, std::size_t size) override {
            m_full = m_full || size != 0;
            return !m_full;
        }
        CFileResult Close() override {
            return m_full ? CFileResult{FileFailure::Other, kFull} : CFileResult{};
        }

    private:
        bool m_full = false;
    };
    COpened<CWriteFile> OpenWrite(const std::string&, WriteMode) override {
        return std::make_unique<CFullFile>();
    }
};

}  // namespace ostrake::test
