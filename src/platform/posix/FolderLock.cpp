/*
 * Locks a folder against other processes with flock on a descriptor of the folder itself, while
 * the CFolderLock objects of one process share that lock. g_held, guarded by g_mutex, counts
 * holders by device and inode, so two paths to one folder meet in one entry.
 */
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

namespace ostrake {
namespace {

// Folders this process holds locked, by device and inode: the locked descriptor and how many
// CFolderLock objects hold it.
using FolderId = std::pair<unsigned long long, unsigned long long>;
struct CHeldFolder {
    int fd = -1;
    int holders = 0;
    pid_t process = 0;  // a child made by fork inherits the table, not the lock
};
std::mutex g_mutex;
std::map<FolderId, CHeldFolder> g_held;

}  // namespace

CFolderLock::~CFolderLock() {
    if (!m_locked) {
        return;
    }
    std::lock_guard<std::mutex> guard(g_mutex);
    const auto held = g_held.find({m_device, m_inode});
    // In a forked child the entry still names the parent's process, so the inherited count is left
    // alone.
    if (held != g_held.end() && held->second.process == getpid() && --held->second.holders == 0) {
        close(held->second.fd);  // ends the lock
        g_held.erase(held);
    }
}

CFolderLock::Result CFolderLock::Lock(const std::string& folder) {
    if (m_locked) {
        return Result::Locked;
    }
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return Result::Unavailable;
    }
    const FolderId id{static_cast<unsigned long long>(info.st_dev),
                      static_cast<unsigned long long>(info.st_ino)};
    std::lock_guard<std::mutex> guard(g_mutex);
    CHeldFolder& held = g_held[id];
    // A new entry has process 0 and is reset here just like an inherited one.
    if (held.process != getpid()) {
        held = CHeldFolder{};
    }
    // flock would refuse a second descriptor even within this process, so a later holder is only
    // counted: two objects make holders 2, and the lock ends when both are destroyed.
    if (held.holders > 0) {
        close(fd);
    } else {
        int result = 0;
        do {
            result = flock(fd, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            // Taken before erase and close, which may change errno.
            const bool busy = errno == EWOULDBLOCK;
            // Removes the entry made above, which has no holder.
            g_held.erase(id);
            close(fd);
            return busy ? Result::Busy : Result::Unavailable;
        }
        held.fd = fd;
        held.process = getpid();
    }
    ++held.holders;
    m_locked = true;
    m_device = id.first;
    m_inode = id.second;
    return Result::Locked;
}

}  // namespace ostrake
