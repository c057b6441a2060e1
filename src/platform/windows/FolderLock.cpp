#include "platform/FolderLock.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/Path.h"
#include "platform/windows/Win32.h"

namespace ostrake {
namespace {

// A folder's lock is a byte range locked in a hidden file inside it, which the system deletes
// when the last handle on it closes (also when the process is killed): nothing is left behind.
constexpr char kLockName[] = ".~ostrake.lock";

// Folders this process holds locked, by volume and file index: the locked handle and how many
// CFolderLock objects hold it.
using FolderId = std::pair<unsigned long long, unsigned long long>;
struct CHeldFolder {
    HANDLE handle = INVALID_HANDLE_VALUE;
    int holders = 0;
};
std::mutex g_mutex;
std::map<FolderId, CHeldFolder> g_held;

bool IdentifyFolder(const std::string& folder, FolderId& id) {
    const CHandle handle(CreateFileW(Win32Path(folder).c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle.IsOpen() || !GetFileInformationByHandle(handle.Get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return false;
    }
    id = {info.dwVolumeSerialNumber,
          static_cast<unsigned long long>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
    return true;
}

}  // namespace

CFolderLock::~CFolderLock() {
    if (!m_locked) {
        return;
    }
    std::lock_guard<std::mutex> guard(g_mutex);
    const auto held = g_held.find({m_device, m_inode});
    if (held != g_held.end() && --held->second.holders == 0) {
        CloseHandle(held->second.handle);  // ends the lock and deletes the file
        g_held.erase(held);
    }
}

CFolderLock::Result CFolderLock::Lock(const std::string& folder) {
    if (m_locked) {
        return Result::Locked;
    }
    FolderId id;
    if (!IdentifyFolder(folder, id)) {
        return Result::Unavailable;
    }
    std::lock_guard<std::mutex> guard(g_mutex);
    CHeldFolder& held = g_held[id];
    if (held.holders == 0) {
        CHandle handle(CreateFileW(
            Win32Path(JoinPath(folder, kLockName)).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
            FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (!handle.IsOpen()) {
            g_held.erase(id);
            return Result::Unavailable;
        }
        OVERLAPPED range{};
        if (!LockFileEx(handle.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                        &range)) {
            const bool busy =
                GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING;
            g_held.erase(id);
            return busy ? Result::Busy : Result::Unavailable;
        }
        held.handle = handle.Release();
    }
    ++held.holders;
    m_locked = true;
    m_device = id.first;
    m_inode = id.second;
    return Result::Locked;
}

}  // namespace ostrake
