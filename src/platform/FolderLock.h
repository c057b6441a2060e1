// CFolderLock: an exclusive lock on a folder held for the lifetime of the object, so that two
// processes never work in the same folder at once (two captures into one capture folder).
#pragma once

#include <string>

namespace ostrake {

class CFolderLock {
public:
    enum class Result {
        Locked,       // this object holds the lock until destroyed
        Busy,         // another process holds it
        Unavailable,  // the folder cannot be opened or its file system has no locks
    };

    CFolderLock() = default;
    // Releases the lock (when no other CFolderLock of this process holds it as well).
    ~CFolderLock();
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    // Takes the lock on folder without waiting. The lock is the folder's own (flock on it), so
    // that no lock file is left in it. Within one process a second CFolderLock on the same
    // folder shares the lock instead of finding it busy; the lock ends with the last of them.
    Result Lock(const std::string& folder);

private:
    bool m_locked = false;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
};

}  // namespace ostrake
