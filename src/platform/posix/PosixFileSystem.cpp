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

// Carries out the program's file operations with POSIX calls on paths. The class has no fields, so
// calls share nothing but the disk and what is checked by path may have changed by the next call.
// Failed operations turn errno into a result, while the yes/no questions answer false when the
// path cannot be examined. Opened files and folders are handed back as objects built on
// descriptors.
class CPosixFileSystem : public CFileSystem {
public:
    COpened<CReadFile> OpenRead(const std::string& path) override {
        return OpenReadAt(AT_FDCWD, path);
    }

    COpened<CWriteFile> OpenWrite(const std::string& path, WriteMode mode) override {
        // Without blocking: a FIFO with no reader fails at once instead of waiting for one.
        const int fd =
            open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) {
            return WriteOpenFailure(path, errno);
        }
        // An existing file is already emptied by now, so a later write failure cannot bring its
        // old contents back.
        return std::make_unique<CFdWriteFile>(fd, mode);
    }

    COpened<CPendingFile> OpenPending(const std::string& path, WriteMode mode,
                                      PendingTarget expected) override {
        return OpenPosixPending(path, mode, expected);
    }

    CFileResult CreateFolder(const std::string& path) override {
        if (path.empty()) {
            return SystemFailure(ENOENT);
        }
        // Only the last component is made: a missing parent gives ENOENT, an existing name EEXIST.
        // The umask narrows the mode, so 0777 under 022 becomes 0755.
        return mkdir(path.c_str(), 0777) == 0 ? CFileResult{} : SystemFailure(errno);
    }

    bool IsFolder(const std::string& path) override {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    CFileResult DeleteFile(const std::string& path) override {
        // A folder is refused (EISDIR).
        return unlink(path.c_str()) == 0 ? CFileResult{} : SystemFailure(errno);
    }

    CFileResult RenameFile(const std::string& from, const std::string& to) override {
        // An existing file at the target is replaced in one step; a target on another file system
        // fails with EXDEV.
        return std::rename(from.c_str(), to.c_str()) == 0 ? CFileResult{} : SystemFailure(errno);
    }

    CFileResult RenameFolder(const std::string& from, const std::string& to) override {
        // An existing target folder is replaced only if it is empty.
        return std::rename(from.c_str(), to.c_str()) == 0 ? CFileResult{} : SystemFailure(errno);
    }

    CFileResult DeleteFolder(const std::string& path) override {
        return rmdir(path.c_str()) == 0 ? CFileResult{} : SystemFailure(errno);
    }

    CFileResult ListFolder(const std::string& path, std::vector<CFolderEntry>& entries) override {
        const CFd fd(OpenFolderAt(path));
        if (!fd.IsOpen()) {
            entries.clear();
            return FolderOpenFailure(errno);
        }
        return ListOpenFolder(fd.Get(), entries);
    }

    COpened<CFolder> OpenFolder(const std::string& path,
                                std::vector<CFolderEntry>* entries) override {
        CFd fd(OpenFolderAt(path));
        if (!fd.IsOpen()) {
            if (entries) {
                entries->clear();
            }
            return FolderOpenFailure(errno);
        }
        if (entries) {
            CFileResult listed = ListOpenFolder(fd.Get(), *entries);
            if (!listed) {
                return listed;
            }
        }
        // Release passes the descriptor on, so the folder returned is the very one listed, even if
        // its path was renamed meanwhile.
        return MakePosixFolder(fd.Release());
    }

    bool IsSameFile(const std::string& a, const std::string& b) override {
        struct stat infoA {};
        struct stat infoB {};
        // Inode numbers are unique only within a device: inode 12 on two disks is two files. Hard
        // links and followed symbolic links match; a missing path matches nothing, not even
        // itself.
        return stat(a.c_str(), &infoA) == 0 && stat(b.c_str(), &infoB) == 0 &&
               infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
    }

    bool IsSpecial(const std::string& path) override {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
    }

    bool IsLink(const std::string& path) override {
        struct stat info {};
        // lstat looks at the link itself, so a dangling link still counts here.
        return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    }
};

}  // namespace

CFileSystem& GetRealFileSystem() {
    // Built on the first call, which C++ makes thread-safe; callers borrow it.
    static CPosixFileSystem real;
    return real;
}

}  // namespace ostrake
