// Helpers of the Windows platform: UTF-8 paths turned into the wide paths of the Win32 calls,
// handles closed on destruction, and the system's error texts.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// The file system's method of that name is not the Win32 macro.
#undef DeleteFile

#include <string>

#include "platform/FileSystem.h"

namespace ostrake {

// UTF-8 (as paths are held inside) to UTF-16 and back.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const wchar_t* text, std::size_t length);
inline std::string Utf8FromWide(const std::wstring& text) {
    return Utf8FromWide(text.data(), text.size());
}

// The path as the wide calls take it. A long one (beyond what the plain calls accept) is made
// absolute and given the "\\?\" prefix, so that paths over 260 characters work.
std::wstring Win32Path(const std::string& path);

// The same, always absolute: for calls that must not depend on the current folder, and for
// ReplaceFileW, which Wine mishandles with relative paths.
std::wstring AbsoluteWin32Path(const std::string& path);

// The system's text for an error code (GetLastError), without its trailing full stop and line
// end.
std::string ErrorText(DWORD error);

// The failure of a call that failed with error (GetLastError), with the system's text for it.
CFileResult Win32Failure(DWORD error);
inline CFileResult LastFailure() {
    return Win32Failure(GetLastError());
}

// A handle closed on destruction.
class CHandle {
public:
    explicit CHandle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~CHandle() { Reset(); }
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    HANDLE Get() const { return m_handle; }
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE Release() {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle;
    }
    // Closes now; false when the close failed.
    bool Reset() {
        const HANDLE handle = Release();
        return handle == INVALID_HANDLE_VALUE || handle == nullptr || CloseHandle(handle) != 0;
    }

private:
    HANDLE m_handle;
};

}  // namespace ostrake
