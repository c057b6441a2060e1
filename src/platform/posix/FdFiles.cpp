/*
 * Carries file reads, writes and failures over POSIX descriptors. OpenReadAt admits only regular
 * files and hands the descriptor to a CFdReadFile; a CFdWriteFile sends bytes through a CFdWriter
 * that borrows its descriptor, so the flush must come before the close. Failures travel as errno
 * values to SystemFailure, which sorts them into a FileFailure.
 */
#include "platform/posix/FdFiles.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ostrake {

CFileResult SystemFailure(int error) {
    switch (error) {
        // Answered apart, since strerror(0) would give a text that reads as success.
        case 0:
            return {FileFailure::Other, "Unknown error"};
        case ENOENT:
        case ENOTDIR:
            return {FileFailure::Missing, std::strerror(error)};
        case EISDIR:
            return {FileFailure::WrongType, std::strerror(error)};
        case EACCES:
        case EPERM:
        case EROFS:
            return {FileFailure::Denied, std::strerror(error)};
        default:
            return {FileFailure::Other, std::strerror(error)};
    }
}

// Returns what one pread gave: possibly fewer bytes than size, 0 at the end of the file, -1 on
// failure. Only an interrupted call is repeated.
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

// Loops because write may take only a part: of 10 bytes with 4 taken, bytes moves on by 4 and 6
// remain.
CFileResult CFdWriter::Put(const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t put = write(m_fd, bytes, size);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Waits without a time limit, then writes again; an error on the descriptor also ends
            // the wait, and that write reports it.
            pollfd wait{m_fd, POLLOUT, 0};
            if (poll(&wait, 1, -1) < 0 && errno != EINTR) {
                return SystemFailure(errno);
            }
            continue;
        }
        if (put < 0) {
            return SystemFailure(errno);
        }
        if (put == 0) {
            return SystemFailure(ENOSPC);  // nothing taken, nothing said: the disk is full
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return {};
}

// A second call flushes and closes nothing and returns the same result. A failed write outranks a
// failed close.
CFileResult CFdWriteFile::Close() {
    if (m_fd.IsOpen()) {
        m_writer.Flush();
        if (!m_fd.Reset()) {
            m_closed = SystemFailure(errno);
        }
    }
    return !m_writer.IsOk() ? m_writer.Result() : m_closed;
}

CFileResult OpenFailure(int folder, const std::string& path, int error) {
    struct stat info {};
    // error is a parameter because fstatat may overwrite errno.
    if (error != ENOENT && error != ENOTDIR && fstatat(folder, path.c_str(), &info, 0) == 0 &&
        !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        return {FileFailure::Special, kSpecialFileReason};
    }
    return SystemFailure(error);
}

CFileResult WriteOpenFailure(const std::string& path, int error) {
    struct stat info {};
    if (error == ENXIO && stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
        return {FileFailure::Other, "No process is reading the FIFO"};
    }
    return SystemFailure(error);
}

COpened<CReadFile> OpenReadAt(int folder, const std::string& path) {
    CFd fd(openat(folder, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsOpen()) {
        return OpenFailure(folder, path, errno);
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the file checked is the file read.
    if (fstat(fd.Get(), &info) != 0) {
        return SystemFailure(errno);
    }
    // Opening a folder read-only succeeds, so its error is supplied here.
    if (S_ISDIR(info.st_mode)) {
        return SystemFailure(EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        return CFileResult{FileFailure::Special, kSpecialFileReason};
    }
    return std::make_unique<CFdReadFile>(fd.Release(), static_cast<std::int64_t>(info.st_size));
}

}  // namespace ostrake
