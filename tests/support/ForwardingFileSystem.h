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
    std::unique_ptr<CReadFile> OpenRead(const std::string& path) override {
        return Real().OpenRead(path);
    }
    std::unique_ptr<CWriteFile> OpenWrite(const std::string& path, WriteMode mode) override {
        return Real().OpenWrite(path, mode);
    }
    bool CreateFolder(const std::string& path) override { return Real().CreateFolder(path); }
    bool IsFolder(const std::string& path) override { return Real().IsFolder(path); }
    bool DeleteFile(const std::string& path) override { return Real().DeleteFile(path); }
    bool RenameFile(const std::string& from, const std::string& to) override {
        return Real().RenameFile(from, to);
    }
    bool ListFolder(const std::string& path, std::vector<CFolderEntry>& entries) override {
        return Real().ListFolder(path, entries);
    }
    bool IsSameFile(const std::string& a, const std::string& b) override {
        return Real().IsSameFile(a, b);
    }
    bool IsSpecial(const std::string& path) override { return Real().IsSpecial(path); }
    bool IsLink(const std::string& path) override { return Real().IsLink(path); }
    std::string UnreadableReason(const std::string& path) override {
        return Real().UnreadableReason(path);
    }
    // OpenPending is not forwarded: the default builds it from the calls above, so that a
    // derived file system's faults reach replacement files too.

protected:
    static CFileSystem& Real() { return GetRealFileSystem(); }
};

// The real file system, except that no replacement file can be begun for one path.
class CNoPendingFileSystem : public CForwardingFileSystem {
public:
    explicit CNoPendingFileSystem(std::string path) : m_path(std::move(path)) {}
    std::unique_ptr<CPendingFile> OpenPending(const std::string& path, WriteMode mode,
                                              PendingTarget target) override {
        return path == m_path ? nullptr : Real().OpenPending(path, mode, target);
    }

private:
    std::string m_path;
};

// Lists every folder but the one it is told to refuse, as permissions would.
class CUnlistableFolder : public CForwardingFileSystem {
public:
    explicit CUnlistableFolder(std::string folder) : m_folder(std::move(folder)) {}
    bool ListFolder(const std::string& path, std::vector<CFolderEntry>& entries) override {
        if (path == m_folder) {
            entries.clear();
            return false;
        }
        return Real().ListFolder(path, entries);
    }

private:
    std::string m_folder;
};

// Opens files for writing that accept nothing, as a full disk does.
class CFullDiskFileSystem : public CForwardingFileSystem {
public:
    class CFullFile : public CWriteFile {
    public:
        bool Write(const void*, std::size_t size) override { return size == 0; }
        bool Close() override { return true; }
    };
    std::unique_ptr<CWriteFile> OpenWrite(const std::string&, WriteMode) override {
        return std::make_unique<CFullFile>();
    }
};

}  // namespace ostrake::test
