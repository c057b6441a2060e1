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

    bool Commit() override {
        if (!m_writer.Flush()) {
            return false;
        }
        switch (m_kind) {
            case Kind::Direct:
                m_committed = m_fd.Reset();
                return m_committed;
            case Kind::Named:
                if (!m_fd.Reset()) {
                    return false;
                }
                m_committed = rename(m_temporary.c_str(), m_path.c_str()) == 0;
                return m_committed;
            case Kind::Unnamed:
                m_committed = CommitUnnamed() && m_fd.Reset();
                return m_committed;
        }
        return false;
    }

private:
    // Gives the unnamed file a name: the target's at once when there was none, else a hidden
    // one that is then renamed over the target.
    bool CommitUnnamed() {
        if (!m_existed && Link(m_path)) {
            return true;
        }
        if (m_unlooked) {
            // One appeared after all: replaced as any existing target is, or refused.
            struct stat target {};
            if (errno != EEXIST || lstat(m_path.c_str(), &target) != 0) {
                return false;
            }
            if (!S_ISREG(target.st_mode)) {
                errno = S_ISDIR(target.st_mode) ? EISDIR : ELOOP;
                return false;  // a link, folder, device or FIFO is left as it is
            }
            KeepModeAndOwner(m_fd.Get(), target);
        }
        std::string folder;
        std::string name;
        SplitPath(m_path, folder, name);
        for (int attempt = 0; attempt < 16; ++attempt) {
            const std::string temporary = JoinPath(folder, TemporaryName());
            if (!Link(temporary)) {
                if (errno == EEXIST) {
                    continue;
                }
                return false;
            }
            if (rename(temporary.c_str(), m_path.c_str()) == 0) {
                return true;
            }
            unlink(temporary.c_str());
            return false;
        }
        return false;
    }
    bool Link(const std::string& name) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd.Get());
        if (linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return true;
        }
        const int error = errno;
        if (error == EEXIST) {
            return false;
        }
        // Without /proc mounted: the direct form, which needs more privilege.
        const bool linked = linkat(m_fd.Get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
        if (!linked) {
            errno = error;
        }
        return linked;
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

std::unique_ptr<CPendingFile> OpenPosixPending(const std::string& path, WriteMode mode,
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
    struct stat target {};
    const bool existed = !path.empty() && lstat(path.c_str(), &target) == 0;
    if (path.empty() || (!existed && errno != ENOENT)) {
        return nullptr;
    }
    if (existed && (S_ISLNK(target.st_mode) || S_ISDIR(target.st_mode))) {
        errno = S_ISDIR(target.st_mode) ? EISDIR : ELOOP;
        return nullptr;  // a symbolic link is never written through
    }
    if (existed && !S_ISREG(target.st_mode)) {
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return nullptr;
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
            return nullptr;
        }
        kind = Kind::Named;
        for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
            temporary = JoinPath(folder, TemporaryName());
            fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) {
                return nullptr;
            }
        }
        if (fd < 0) {
            return nullptr;
        }
    }
    if (existed) {
        KeepModeAndOwner(fd, target);
    }
    return std::make_unique<CPosixPendingFile>(fd, kind, path, temporary, existed, mode, false);
}

}  // namespace ostrake
