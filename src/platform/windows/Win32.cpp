/*
 * Converts text between UTF-8 and the UTF-16 of Win32, prepares paths for system calls, and turns
 * system error codes into file results. Both path functions widen the text first and pass long
 * paths through FullPath before LongPath, because the prefix switches off the system's own
 * handling of relative parts and forward slashes. Win32Failure sorts a code into a failure kind
 * and takes its wording from ErrorText.
 */
#include "platform/windows/Win32.h"

#include <vector>

namespace ostrake {

namespace {

// Below this length the plain calls take a path as it is.
constexpr std::size_t kPlainPathLimit = 240;

}  // namespace

std::wstring WideFromUtf8(const std::string& text) {
    if (text.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(text.size());
    // The first call only measures, the second fills. As the length is passed explicitly, no
    // terminator is counted.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8FromWide(const wchar_t* text, std::size_t length) {
    if (length == 0) {
        return std::string();
    }
    const int size = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, size, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

namespace {

// The absolute form of a path (GetFullPathNameW); the path itself when it has none.
std::wstring FullPath(const std::wstring& wide) {
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return wide;
    }
    std::vector<wchar_t> full(needed + 1);
    // The measuring call counts the terminator, this one doesn't: for C:\a they return 5 and 4. A
    // result above needed means the path grew in between, for instance through a change of current
    // folder, and the input is returned instead.
    const DWORD length = GetFullPathNameW(wide.c_str(), needed + 1, full.data(), nullptr);
    if (length == 0 || length > needed) {
        return wide;
    }
    return std::wstring(full.data(), length);
}

// An absolute path with the "\\?\" prefix that lifts the length limit.
std::wstring LongPath(const std::wstring& absolute) {
    if (absolute.compare(0, 4, L"\\\\?\\") == 0) {
        return absolute;
    }
    if (absolute.compare(0, 2, L"\\\\") == 0) {
        // \\server\share\f becomes \\?\UNC\server\share\f.
        return L"\\\\?\\UNC\\" + absolute.substr(2);  // \\server\share\...
    }
    return L"\\\\?\\" + absolute;
}

}  // namespace

std::wstring Win32Path(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    // A short path stays as given, even a relative one.
    if (wide.size() < kPlainPathLimit || wide.compare(0, 4, L"\\\\?\\") == 0) {
        return wide;
    }
    return LongPath(FullPath(wide));
}

// Unlike Win32Path, the result is made absolute at any length, and the limit is measured on the
// full path: a short relative name in a deep folder can still get the prefix.
std::wstring AbsoluteWin32Path(const std::string& path) {
    const std::wstring full = FullPath(WideFromUtf8(path));
    return full.size() < kPlainPathLimit ? full : LongPath(full);
}

std::string ErrorText(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::string text = length > 0 ? Utf8FromWide(buffer, length) : std::string();
    LocalFree(buffer);
    // System messages end in a full stop and line break: "Access is denied.\r\n" becomes "Access
    // is denied".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    if (text.empty()) {
        text = "Error " + std::to_string(error);
    }
    return text;
}

CFileResult Win32Failure(DWORD error) {
    switch (error) {
        // A failure whose code is 0 must still be reported as one, not with the system's text for
        // success.
        case ERROR_SUCCESS:
            return {FileFailure::Other, "Unknown error"};
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return {FileFailure::Missing, ErrorText(error)};
        case ERROR_DIRECTORY:
            return {FileFailure::WrongType, ErrorText(error)};
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return {FileFailure::Denied, ErrorText(error)};
        default:
            return {FileFailure::Other, ErrorText(error)};
    }
}

}  // namespace ostrake
