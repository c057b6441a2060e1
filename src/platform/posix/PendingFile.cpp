#include "platform/posix/PendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/Path.h"
#include "platform/TemporaryFiles.h"
#include "platform/posix/Fd.h"
#include "platform/posix/FdFiles.h"

namespace ostrake {

namespace {

// Why a target, as lstat found it, is not replaced: a folder, or a symbolic link, device or FIFO
// that appeared where a new file was expected.
CFileResult RefusedTarget(const struct stat& target) {
    if (S_ISDIR(target.st_mode)) {
        return SystemFailure(EISDIR);
    }
    if (S_ISLNK(target.st_mode)) {
        return {FileFailure::Other, kSymbolicLinkReason};
    }
    return {FileFailure::Special, kSpecialFileReason};
}

// The replacement of target keeps its permissions and, where allowed, its owner.
void KeepModeAndOwner(int fd, const struct stat& target) {
    fchmod(fd, target.st_mode & 07777);
    if (target.st_uid != geteuid() || target.st_gid != getegid()) {
        // Only root may give a file away: for others the replacement stays theirs.
        if (fchown(fd, target.st_uid, target.st_gid) != 0) {
            return;
        }
    }
}

// A pending file on this platform. An unnamed file (O_TMPFILE) in the target's folder where
// the file system has them: a kill leaves nothing. Otherwise a hidden file of a unique name
// whose leftovers the next run in the folder removes. A target that is a device or FIFO is
// written directly; nothing is renamed then.
class CPosixPendingFile : public CPendingFile {
public:
    // How the bytes reach the target.
    enum class Kind { Unnamed, Named, Direct };

    // unlooked: the target was expected new and not looked at; one found at the commit is
    // looked at then.
    CPosixPendingFile(int fd, Kind kind, std::string path, std::string temporary, bool existed,
                      WriteMode mode, bool unlooked)
        : m_fd(fd),
          m_kind(kind),
          m_path(std::move(path)),
          m_temporary(std::move(temporary)),
          m_existed(existed),
          m_unlooked(unlooked),
          m_writer(fd, mode) {}
    ~CPosixPendingFile() override {
        m_fd.Reset();
        if (!m_committed && m_kind == Kind::Named) {
            unlink(m_temporary.c_str());
        }
    }

    bool Write(const void* data, std::size_t size) override { return m_writer.Write(data, size); }

    CFileResult Commit() override {
        if (!m_writer.Flush()) {
            return m_writer.Result();
        }
        CFileResult result;
        switch (m_kind) {
            case Kind::Direct:
                result = Close();
                break;
            case Kind::Named:
                if (m_existed || access(m_path.c_str(), F_OK) == 0) {
                    result = Sync();
                }
                if (result) {
                    result = Close();
                }
                if (result && rename(m_temporary.c_str(), m_path.c_str()) != 0) {
                    result = SystemFailure(errno);
                }
                break;
            case Kind::Unnamed:
                result = CommitUnnamed();
                if (result) {
                    result = Close();
                }
                break;
        }
        m_committed = static_cast<bool>(result);
        return result;
    }

private:
    CFileResult Close() { return m_fd.Reset() ? CFileResult{} : SystemFailure(errno); }

    // The bytes reach the disk before the file takes the name of one it replaces, so that a
    // crash of the system leaves the old file or the whole new one, never an empty one. A file
    // of a new name replaces nothing and is not waited for: syncing every region bitmap of a
    // capture would make it many times slower.
    CFileResult Sync() {
        // A file system that cannot sync (EINVAL) has nothing more to give.
        return fsync(m_fd.Get()) == 0 || errno == EINVAL ? CFileResult{} : SystemFailure(errno);
    }

    // Gives the unnamed file a name: the target's at once when there was none, else a hidden
    // one that is then renamed over the target.
    CFileResult CommitUnnamed() {
        int error = 0;
        if (!m_existed) {
            error = Link(m_path);
            if (error == 0) {
                return {};
            }
        }
        if (m_unlooked) {
            // One appeared after all: replaced as any existing target is, or refused.
            struct stat target {};
            if (error != EEXIST) {
                return SystemFailure(error);
            }
            if (lstat(m_path.c_str(), &target) != 0) {
                return SystemFailure(errno);
            }
            if (!S_ISREG(target.st_mode)) {
                return RefusedTarget(target);  // a link, folder, device or FIFO is left as it is
            }
            KeepModeAndOwner(m_fd.Get(), target);
        }
        if (const CFileResult synced = Sync(); !synced) {
            return synced;
        }
        std::string folder;
        std::string name;
        SplitPath(m_path, folder, name);
        for (int attempt = 0; attempt < 16; ++attempt) {
            const std::string temporary = JoinPath(folder, TemporaryName());
            error = Link(temporary);
            if (error == EEXIST) {
                continue;
            }
            if (error != 0) {
                return SystemFailure(error);
            }
            if (rename(temporary.c_str(), m_path.c_str()) == 0) {
                return {};
            }
            const CFileResult failure = SystemFailure(errno);
            unlink(temporary.c_str());
            return failure;
        }
        return SystemFailure(EEXIST);
    }
    // Gives the file the name; 0, or the errno value of the failure.
    int Link(const std::string& name) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd.Get());
        if (linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return 0;
        }
        const int error = errno;
        if (error == EEXIST) {
            return error;
        }
        // Without /proc mounted: the direct form, which needs more privilege.
        return linkat(m_fd.Get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : error;
    }

    CFd m_fd;
    Kind m_kind;
    std::string m_path;
    std::string m_temporary;
    bool m_existed;
    bool m_unlooked;
    CFdWriter m_writer;
    bool m_committed = false;
};

}  // namespace

COpened<CPendingFile> OpenPosixPending(const std::string& path, WriteMode mode,
                                       PendingTarget expected) {
    using Kind = CPosixPendingFile::Kind;
    // An unnamed file is named through /proc; without it, a hidden file is used at once.
    static const bool canName = access("/proc/self/fd", X_OK) == 0;
    if (expected == PendingTarget::New && canName && !path.empty()) {
        // Not looked at now: the file takes the name only where none has appeared since.
        std::string folder;
        std::string name;
        SplitPath(path, folder, name);
        RemoveLeftovers(folder);
        const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return std::make_unique<CPosixPendingFile>(fd, Kind::Unnamed, path, "", false, mode,
                                                       true);
        }
    }
    if (path.empty()) {
        return SystemFailure(ENOENT);
    }
    struct stat target {};
    const bool existed = lstat(path.c_str(), &target) == 0;
    if (!existed && errno != ENOENT) {
        return SystemFailure(errno);
    }
    if (existed && (S_ISLNK(target.st_mode) || S_ISDIR(target.st_mode))) {
        return RefusedTarget(target);  // a symbolic link is never written through
    }
    if (existed && !S_ISREG(target.st_mode)) {
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return WriteOpenFailure(path, errno);
        }
        return std::make_unique<CPosixPendingFile>(fd, Kind::Direct, path, "", existed, mode,
                                                   false);
    }
    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    RemoveLeftovers(folder);
    Kind kind = Kind::Unnamed;
    std::string temporary;
    int fd = canName ? open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
    if (fd < 0) {
        if (canName && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return SystemFailure(errno);
        }
        kind = Kind::Named;
        for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
            temporary = JoinPath(folder, TemporaryName());
            fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) {
                return SystemFailure(errno);
            }
        }
        if (fd < 0) {
            return SystemFailure(EEXIST);
        }
    }
    if (existed) {
        KeepModeAndOwner(fd, target);
    }
    return std::make_unique<CPosixPendingFile>(fd, kind, path, temporary, existed, mode, false);
}

}  // namespace ostrake
