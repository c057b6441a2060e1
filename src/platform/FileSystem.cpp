#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <set>

#include "platform/Path.h"

namespace ostrake {

const char kTemporaryPrefix[] = ".~ostrake.";

namespace {

constexpr std::size_t kFirstFill = 16 * 1024;   // a small image in one read, a magic test cheap
constexpr std::size_t kLaterFill = 256 * 1024;  // the rest of a larger file in few reads
constexpr std::size_t kWriteBuffer = 64 * 1024;

// Closes a descriptor on destruction.
class CFd {
public:
    explicit CFd(int fd = -1) : m_fd(fd) {}
    ~CFd() { Reset(); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    // Gives up ownership: the descriptor is no longer closed here.
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    bool IsOpen() const { return m_fd >= 0; }
    // Closes now; false when the close reported an error (a write that did not reach the disk).
    bool Reset() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || close(fd) == 0;
    }

private:
    int m_fd;
};

// A regular file read through pread on its own position, with a buffer so that the many small
// reads and seeks of the readers cost no system call within it. Its size is asked for only
// when not known (-1) and needed; a read that stops short of what was asked is the end.
class CFdReadFile : public CReadFile {
public:
    CFdReadFile(int fd, std::int64_t size) : m_fd(fd), m_size(size) {}

    std::size_t Read(void* buffer, std::size_t size) override {
        char* out = static_cast<char*>(buffer);
        std::size_t done = 0;
        while (done < size) {
            if (m_position >= m_bufferStart &&
                m_position < m_bufferStart + static_cast<std::int64_t>(m_buffer.size())) {
                const std::size_t offset = static_cast<std::size_t>(m_position - m_bufferStart);
                const std::size_t count = std::min(size - done, m_buffer.size() - offset);
                std::memcpy(out + done, m_buffer.data() + offset, count);
                done += count;
                m_position += static_cast<std::int64_t>(count);
                continue;
            }
            if (m_size >= 0 && m_position >= m_size) {
                break;
            }
            const std::size_t wanted = size - done;
            if (wanted >= kLaterFill) {
                const std::size_t got = ReadAt(out + done, wanted, m_position);
                done += got;
                m_position += static_cast<std::int64_t>(got);
                break;
            }
            if (!Fill()) {
                break;
            }
        }
        return done;
    }
    bool Seek(std::int64_t position) override {
        if (position < 0) {
            return false;
        }
        m_position = position;
        return true;
    }
    std::int64_t Tell() const override { return m_position; }
    std::int64_t Size() const override {
        struct stat info {};
        if (m_size < 0 && fstat(m_fd.Get(), &info) == 0 && S_ISREG(info.st_mode)) {
            m_size = static_cast<std::int64_t>(info.st_size);
        }
        return m_size;
    }

private:
    // Reads up to size bytes at position, as many as there are; 0 at the end or on error.
    std::size_t ReadAt(char* out, std::size_t size, std::int64_t position) {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = pread(m_fd.Get(), out + done, size - done,
                                      static_cast<off_t>(position) + static_cast<off_t>(done));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
            // The end, known or (size unknown) a read that stopped short, which a regular file
            // does only there: no further call to learn it.
            if (m_size >= 0 ? position + static_cast<std::int64_t>(done) >= m_size : done < size) {
                break;
            }
        }
        return done;
    }
    bool Fill() {
        std::size_t fill = m_fills++ == 0 ? kFirstFill : kLaterFill;
        if (m_size >= 0) {
            fill = std::min<std::size_t>(fill, static_cast<std::size_t>(m_size - m_position));
        }
        m_bufferStart = m_position;
        if (m_size < 0 && fill == kFirstFill) {
            // Most files of unknown size are far smaller than a fill: the buffer takes what came.
            char first[kFirstFill];
            m_buffer.assign(first, first + ReadAt(first, fill, m_position));
        } else {
            m_buffer.resize(fill);
            m_buffer.resize(ReadAt(m_buffer.data(), fill, m_position));
        }
        if (m_size < 0 && m_buffer.size() < fill) {
            m_size = m_position + static_cast<std::int64_t>(m_buffer.size());
        }
        return !m_buffer.empty();
    }

    CFd m_fd;
    mutable std::int64_t m_size;
    std::int64_t m_position = 0;
    std::vector<char> m_buffer;
    std::int64_t m_bufferStart = 0;
    int m_fills = 0;
};

// Buffered writing to a descriptor, text mode turning "\n" into "\r\n". A descriptor opened
// without blocking (a FIFO) is waited on when full rather than failed.
class CFdWriter {
public:
    explicit CFdWriter(WriteMode mode) : m_mode(mode) { m_buffer.reserve(kWriteBuffer); }

    bool Write(int fd, const void* data, std::size_t size) {
        const char* bytes = static_cast<const char*>(data);
        if (m_mode == WriteMode::Binary) {
            if (m_buffer.size() + size > kWriteBuffer) {
                Flush(fd);
                if (size >= kWriteBuffer) {
                    return Put(fd, bytes, size);
                }
            }
            m_buffer.append(bytes, size);
            return m_ok;
        }
        // A line at a time: the text up to its "\n", then "\r\n".
        while (size > 0) {
            const char* end = static_cast<const char*>(std::memchr(bytes, '\n', size));
            const std::size_t run = end ? static_cast<std::size_t>(end - bytes) : size;
            m_buffer.append(bytes, run);
            if (end) {
                m_buffer += "\r\n";
            }
            const std::size_t used = end ? run + 1 : run;
            bytes += used;
            size -= used;
            if (m_buffer.size() >= kWriteBuffer) {
                Flush(fd);
            }
        }
        return m_ok;
    }
    bool Flush(int fd) {
        if (!m_buffer.empty()) {
            Put(fd, m_buffer.data(), m_buffer.size());
            m_buffer.clear();
        }
        return m_ok;
    }
    bool IsOk() const { return m_ok; }

private:
    bool Put(int fd, const char* bytes, std::size_t size) {
        while (m_ok && size > 0) {
            const ssize_t put = write(fd, bytes, size);
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd wait{fd, POLLOUT, 0};
                if (poll(&wait, 1, -1) < 0 && errno != EINTR) {
                    m_ok = false;
                }
                continue;
            }
            if (put <= 0) {
                m_ok = false;
                break;
            }
            bytes += put;
            size -= static_cast<std::size_t>(put);
        }
        return m_ok;
    }

    WriteMode m_mode;
    std::string m_buffer;
    bool m_ok = true;
};

class CFdWriteFile : public CWriteFile {
public:
    CFdWriteFile(int fd, WriteMode mode) : m_fd(fd), m_writer(mode) {}
    ~CFdWriteFile() override { Close(); }

    bool Write(const void* data, std::size_t size) override {
        return m_fd.IsOpen() && m_writer.Write(m_fd.Get(), data, size);
    }
    bool Close() override {
        if (m_fd.IsOpen()) {
            m_writer.Flush(m_fd.Get());
            m_closed = m_fd.Reset();
        }
        return m_writer.IsOk() && m_closed;
    }

private:
    CFd m_fd;
    CFdWriter m_writer;
    bool m_closed = true;
};

// The folder part of path (".": none) and the name after it.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t separator = path.rfind(kPathSeparator);
    if (separator == std::string::npos) {
        folder = ".";
        name = path;
        return;
    }
    folder = separator == 0 ? std::string(1, kPathSeparator) : path.substr(0, separator);
    name = path.substr(separator + 1);
}

// A fresh hidden name ".~ostrake.PID.XXXXXX", short whatever the target's name.
std::string TemporaryName() {
    static const char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static std::mutex mutex;
    static std::mt19937 random{std::random_device{}()};
    std::string name = kTemporaryPrefix + std::to_string(getpid()) + ".";
    std::lock_guard<std::mutex> lock(mutex);
    for (int i = 0; i < 6; ++i) {
        name += kLetters[random() % (sizeof kLetters - 1)];
    }
    return name;
}

// The process that made a temporary file of this name, or 0 when it is no such name.
pid_t TemporaryOwner(const std::string& name) {
    const std::size_t prefix = sizeof kTemporaryPrefix - 1;
    if (name.compare(0, prefix, kTemporaryPrefix) != 0) {
        return 0;
    }
    const std::size_t dot = name.find('.', prefix);
    if (dot == std::string::npos || dot == prefix || dot - prefix > 10 ||
        name.find_first_not_of("0123456789", prefix) != dot) {
        return 0;
    }
    return static_cast<pid_t>(std::strtol(name.c_str() + prefix, nullptr, 10));
}

// Removes the temporary files of runs that have ended (killed ones) from folder, once per
// folder and process: the hidden files of systems without unnamed files, and the one a kill
// between naming an unnamed file and renaming it over its target leaves. Files of running
// processes are left alone.
void RemoveLeftovers(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> done;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!done.insert(folder).second) {
            return;
        }
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
    if (!dir) {
        return;
    }
    while (const dirent* item = readdir(dir.get())) {
        const pid_t owner = TemporaryOwner(item->d_name);
        if (owner > 0 && owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH) {
            unlinkat(dirfd(dir.get()), item->d_name, 0);
        }
    }
}

// The replacement of target keeps its permissions and, where allowed, its owner.
void KeepModeAndOwner(int fd, const struct stat& target) {
    fchmod(fd, target.st_mode & 07777);
    if (target.st_uid != geteuid() || target.st_gid != getegid()) {
        static_cast<void>(fchown(fd, target.st_uid, target.st_gid));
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
          m_writer(mode) {}
    ~CPosixPendingFile() override {
        m_fd.Reset();
        if (!m_committed && m_kind == Kind::Named) {
            unlink(m_temporary.c_str());
        }
    }

    bool Write(const void* data, std::size_t size) override {
        return m_writer.Write(m_fd.Get(), data, size);
    }

    bool Commit() override {
        if (!m_writer.Flush(m_fd.Get())) {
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

// Opens a file below folder (a descriptor, or AT_FDCWD) for reading; null unless it is a
// regular file. Without blocking: a FIFO opens at once and is then refused.
std::unique_ptr<CReadFile> OpenReadAt(int folder, const std::string& path) {
    CFd fd(openat(folder, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd.IsOpen() || fstat(fd.Get(), &info) != 0) {
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    return std::make_unique<CFdReadFile>(fd.Release(), static_cast<std::int64_t>(info.st_size));
}

int OpenFolderAt(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
}

// The entries of an open folder (a descriptor that may be -1), sorted byte-wise by name,
// without "." and "..". Read straight from the kernel's records: the directory stream of the C
// library would first look the folder up once more. A link, or an entry of a type the file
// system does not record, is looked at through the folder.
bool ListOpenFolder(int folder, std::vector<CFolderEntry>& entries) {
    entries.clear();
    if (folder < 0) {
        return false;
    }
    alignas(8) char records[32 * 1024];
    while (true) {
        const ssize_t got = getdents64(folder, records, sizeof records);
        if (got < 0) {
            entries.clear();
            return false;
        }
        if (got == 0) {
            break;
        }
        // Room for exactly the records read: a guess too large costs more than it saves.
        std::size_t count = 0;
        for (std::size_t offset = 0; offset < static_cast<std::size_t>(got); ++count) {
            unsigned short length = 0;
            std::memcpy(&length, records + offset + offsetof(dirent64, d_reclen), sizeof length);
            offset += length;
        }
        entries.reserve(entries.size() + count);
        for (std::size_t offset = 0; offset < static_cast<std::size_t>(got);) {
            const char* record = records + offset;
            unsigned short length = 0;
            std::memcpy(&length, record + offsetof(dirent64, d_reclen), sizeof length);
            unsigned char type = static_cast<unsigned char>(record[offsetof(dirent64, d_type)]);
            const char* name = record + offsetof(dirent64, d_name);
            offset += length;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                continue;
            }
            if (type == DT_UNKNOWN || type == DT_LNK) {
                struct stat info {};
                type = fstatat(folder, name, &info, 0) != 0 ? DT_UNKNOWN
                       : S_ISDIR(info.st_mode)              ? DT_DIR
                       : S_ISREG(info.st_mode)              ? DT_REG
                                                            : DT_FIFO;
            }
            CFolderEntry entry;
            entry.name = name;
            entry.isDirectory = type == DT_DIR;
            entry.isSpecial =
                type == DT_FIFO || type == DT_CHR || type == DT_BLK || type == DT_SOCK;
            entries.push_back(std::move(entry));
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const CFolderEntry& a, const CFolderEntry& b) { return a.name < b.name; });
    return true;
}

class CPosixFolder : public CFolder {
public:
    explicit CPosixFolder(int fd) : m_fd(fd) {}
    std::unique_ptr<CReadFile> OpenRead(const CFolderEntry& entry) override {
        if (entry.isDirectory || entry.isSpecial) {
            return nullptr;
        }
        // The listing said regular file: no second look at the type. Without blocking, and read
        // by position, anything else that stands there now reads as empty.
        const int fd = openat(m_fd.Get(), entry.name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return nullptr;
        }
        return std::make_unique<CFdReadFile>(fd, -1);
    }

private:
    CFd m_fd;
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
        return std::make_unique<CPosixFolder>(fd.Release());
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

CFileSystem* g_pCurrent = nullptr;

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

CFileSystem& GetRealFileSystem() {
    static CPosixFileSystem real;
    return real;
}

CFileSystem& GetFileSystem() {
    return g_pCurrent ? *g_pCurrent : GetRealFileSystem();
}

CScopedFileSystem::CScopedFileSystem(CFileSystem& fileSystem) : m_pPrevious(g_pCurrent) {
    g_pCurrent = &fileSystem;
}

CScopedFileSystem::~CScopedFileSystem() {
    g_pCurrent = m_pPrevious;
}

std::string DescribeUnreadable(const std::string& path) {
    const std::string reason = GetFileSystem().UnreadableReason(path);
    return reason.empty() ? reason : "Cannot read " + path + ": " + reason;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, WriteMode mode) {
    std::unique_ptr<CWriteFile> file = GetFileSystem().OpenWrite(path, mode);
    if (!file) {
        return false;
    }
    const bool written = file->Write(bytes);
    return file->Close() && written;
}

}  // namespace ostrake
