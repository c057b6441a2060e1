/*
 * Holds a folder's lock through an open descriptor of the folder itself, from a successful Lock
 * until the destructor closes it.
 */
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace ostrake {

CFolderLock::~CFolderLock() {
    if (m_fd >= 0) {
        close(m_fd);  // releases the lock
    }
}

CFolderLock::Result CFolderLock::Lock(const std::string& folder) {
    if (m_fd >= 0) {
        return Result::Locked;
    }
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return Result::Unavailable;
    }
    int result = 0;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Read before close, which may overwrite errno and turn a busy folder into an unavailable
        // one.
        const bool busy = errno == EWOULDBLOCK;
        close(fd);
        return busy ? Result::Busy : Result::Unavailable;
    }
    m_fd = fd;
    return Result::Locked;
}

}  // namespace ostrake
