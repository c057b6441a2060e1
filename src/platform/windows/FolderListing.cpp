#include "platform/windows/FolderListing.h"

#include <algorithm>
#include <cwchar>

#include "platform/Process.h"
#include "platform/TemporaryFiles.h"
#include "platform/windows/Win32.h"

namespace ostrake {

namespace {

class CFindHandle {
public:
    explicit CFindHandle(HANDLE handle) : m_handle(handle) {}
    ~CFindHandle() {
        if (m_handle != INVALID_HANDLE_VALUE) {
            FindClose(m_handle);
        }
    }
    CFindHandle(const CFindHandle&) = delete;
    CFindHandle& operator=(const CFindHandle&) = delete;
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

}  // namespace

CFileResult ListWindowsFolder(const std::string& path, std::vector<CFolderEntry>& entries) {
    entries.clear();
    if (path.empty()) {
        return Win32Failure(ERROR_PATH_NOT_FOUND);
    }
    std::wstring pattern = Win32Path(path);
    if (pattern.back() != L'\\' && pattern.back() != L'/') {
        pattern += L'\\';
    }
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const CFindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                            FindExSearchNameMatch, nullptr,
                                            FIND_FIRST_EX_LARGE_FETCH));
    if (find.Get() == INVALID_HANDLE_VALUE) {
        // A folder with nothing in it at all (a drive's root) says so; anything else failed.
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(Win32Path(path).c_str());
        if (error == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return {};
        }
        // A file where the folder was wanted.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return Win32Failure(ERROR_DIRECTORY);
        }
        return Win32Failure(error);
    }
    const unsigned long self = CurrentProcessId();
    do {
        if (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0) {
            continue;
        }
        CFolderEntry entry;
        entry.name = Utf8FromWide(found.cFileName, std::wcslen(found.cFileName));
        // A file this process is still writing is not yet one of the folder's files (on Linux
        // it has no name until it is complete).
        if (TemporaryOwner(entry.name) == self) {
            continue;
        }
        // A link to a folder (symbolic link or junction) counts as the folder, as on Linux.
        entry.isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.isSpecial = (found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0;
        entries.push_back(std::move(entry));
    } while (FindNextFileW(find.Get(), &found));
    if (const DWORD error = GetLastError(); error != ERROR_NO_MORE_FILES) {
        entries.clear();
        return Win32Failure(error);
    }
    std::sort(entries.begin(), entries.end(),
              [](const CFolderEntry& a, const CFolderEntry& b) { return a.name < b.name; });
    return {};
}

}  // namespace ostrake
