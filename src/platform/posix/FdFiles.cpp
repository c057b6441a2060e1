#include "platform/posix/FdFiles.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ostrake {

std::int64_t CFdReadFile::ReadSome(char* out, std::size_t size, std::int64_t position) {
    while (true) {
        const ssize_t got = pread(m_fd.Get(), out, size, static_cast<off_t>(position));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return static_cast<std::int64_t>(got);
    }
}

std::int64_t CFdReadFile::QuerySize() const {
    struct stat info {};
    if (fstat(m_fd.Get(), &info) == 0 && S_ISREG(info.st_mode)) {
        return static_cast<std::int64_t>(info.st_size);
    }
    return -1;
}

bool CFdWriter::Put(const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t put = write(m_fd, bytes, size);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wait{m_fd, POLLOUT, 0};
            if (poll(&wait, 1, -1) < 0 && errno != EINTR) {
                return false;
            }
            continue;
        }
        if (put <= 0) {
            return false;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool CFdWriteFile::Close() {
    if (m_fd.IsOpen()) {
        m_writer.Flush();
        m_closed = m_fd.Reset();
    }
    return m_writer.IsOk() && m_closed;
}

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

}  // namespace ostrake
