// The real file system on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/FileSystem.h"
#include "platform/posix/Fd.h"
#include "platform/posix/FdFiles.h"
#include "platform/posix/FolderListing.h"
#include "platform/posix/PendingFile.h"

namespace ostrake {

namespace {

class CPosixFileSystem : public CFileSystem {
public:
    std::unique_ptr<CReadFile> OpenRead(const std::string& path) override {
        return OpenReadAt(AT_FDCWD, path);
    }

    std::unique_ptr<CWriteFile> OpenWrite(const std::string& path, WriteMode mode) override {
        // Without blocking: a FIFO with no reader fails at once instead of waiting for one.
        const int fd =
            open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) {
            return nullptr;
        }
        return std::make_unique<CFdWriteFile>(fd, mode);
    }

    std::unique_ptr<CPendingFile> OpenPending(const std::string& path, WriteMode mode,
                                              PendingTarget expected) override {
        return OpenPosixPending(path, mode, expected);
    }

    bool CreateFolder(const std::string& path) override {
        return !path.empty() && mkdir(path.c_str(), 0777) == 0;
    }

    bool IsFolder(const std::string& path) override {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    bool DeleteFile(const std::string& path) override {
        return unlink(path.c_str()) == 0;  // a folder is refused (EISDIR)
    }

    bool RenameFile(const std::string& from, const std::string& to) override {
        return std::rename(from.c_str(), to.c_str()) == 0;
    }

    bool ListFolder(const std::string& path, std::vector<CFolderEntry>& entries) override {
        const CFd fd(OpenFolderAt(path));
        return ListOpenFolder(fd.Get(), entries);
    }

    std::unique_ptr<CFolder> OpenFolder(const std::string& path,
                                        std::vector<CFolderEntry>* entries) override {
        CFd fd(OpenFolderAt(path));
        if (entries ? !ListOpenFolder(fd.Get(), *entries) : !fd.IsOpen()) {
            return nullptr;
        }
        return MakePosixFolder(fd.Release());
    }

    bool IsSameFile(const std::string& a, const std::string& b) override {
        struct stat infoA {};
        struct stat infoB {};
        return stat(a.c_str(), &infoA) == 0 && stat(b.c_str(), &infoB) == 0 &&
               infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
    }

    bool IsSpecial(const std::string& path) override {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
    }

    bool IsLink(const std::string& path) override {
        struct stat info {};
        return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    }

    std::string UnreadableReason(const std::string& path) override {
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) {
            return errno == ENOENT || errno == ENOTDIR ? "" : std::strerror(errno);
        }
        if (S_ISDIR(info.st_mode)) {
            const CFd folder(OpenFolderAt(path));
            return folder.IsOpen() ? "" : std::strerror(errno);
        }
        if (S_ISREG(info.st_mode)) {
            CFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
            return fd.IsOpen() ? "" : std::strerror(errno);
        }
        return "";
    }
};

}  // namespace

CFileSystem& GetRealFileSystem() {
    static CPosixFileSystem real;
    return real;
}

}  // namespace ostrake
