#include "platform/windows/HandleFiles.h"

#include <algorithm>

namespace ostrake {

namespace {

// Each call of ReadFile or WriteFile takes at most this much (a DWORD count).
constexpr std::size_t kLargestCall = 1u << 30;

}  // namespace

std::int64_t CHandleReadFile::ReadSome(char* out, std::size_t size, std::int64_t position) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(position));
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(position) >> 32);
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(std::min(size, kLargestCall));
    if (!ReadFile(m_handle.Get(), out, wanted, &got, &at)) {
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return static_cast<std::int64_t>(got);
}

std::int64_t CHandleReadFile::QuerySize() const {
    LARGE_INTEGER size{};
    return GetFileSizeEx(m_handle.Get(), &size) ? static_cast<std::int64_t>(size.QuadPart) : -1;
}

bool CHandleWriter::Put(const char* bytes, std::size_t size) {
    while (size > 0) {
        DWORD put = 0;
        const DWORD wanted = static_cast<DWORD>(std::min(size, kLargestCall));
        if (!WriteFile(m_handle, bytes, wanted, &put, nullptr) || put == 0) {
            return false;
        }
        bytes += put;
        size -= put;
    }
    return true;
}

bool CHandleWriteFile::Close() {
    if (m_handle.IsOpen()) {
        m_writer.Flush();
        m_closed = m_handle.Reset();
    }
    return m_writer.IsOk() && m_closed;
}

std::unique_ptr<CReadFile> OpenReadHandle(const std::wstring& path) {
    CHandle handle(CreateFileW(path.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsOpen()) {
        return nullptr;
    }
    // A device (CON, NUL, AUX, COM1 whatever the folder) or a pipe is never read: it could
    // block or never end.
    if (GetFileType(handle.Get()) != FILE_TYPE_DISK) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.Get(), &info)) {
        return nullptr;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        SetLastError(ERROR_DIRECTORY);
        return nullptr;
    }
    const std::int64_t size =
        static_cast<std::int64_t>(std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow);
    return std::make_unique<CHandleReadFile>(handle.Release(), size);
}

}  // namespace ostrake
