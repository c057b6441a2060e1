/*
 * Reads and writes files through Win32 handles, supplying the raw system calls beneath the
 * buffered reader and the text-mode writer. OpenReadHandle lets through only a file on a disk and
 * passes its handle and size to a CHandleReadFile, whose reads each carry their own offset. For
 * writing, CHandleWriter::Put drains a block into a handle it borrows, while CHandleWriteFile owns
 * that handle and so must flush before closing it.
 */
#include "platform/windows/HandleFiles.h"

#include <algorithm>

namespace ostrake {

namespace {

// Each call of ReadFile or WriteFile takes at most this much (a DWORD count).
constexpr std::size_t kLargestCall = 1u << 30;

}  // namespace

std::int64_t CHandleReadFile::ReadSome(char* out, std::size_t size, std::int64_t position) {
    OVERLAPPED at{};
    // The position is split into two 32-bit halves: 0x100000010 gives Offset 0x10 and OffsetHigh
    // 1.
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(position));
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(position) >> 32);
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(std::min(size, kLargestCall));
    if (!ReadFile(m_handle.Get(), out, wanted, &got, &at)) {
        // With an explicit offset, reading at the end of the file fails with this code, so it
        // becomes 0 (end) and stays apart from -1 (failure).
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return static_cast<std::int64_t>(got);
}

std::int64_t CHandleReadFile::QuerySize() const {
    LARGE_INTEGER size{};
    return GetFileSizeEx(m_handle.Get(), &size) ? static_cast<std::int64_t>(size.QuadPart) : -1;
}

CFileResult CHandleWriter::Put(const char* bytes, std::size_t size) {
    // WriteFile may take less than asked, so the loop advances by what was really written.
    while (size > 0) {
        DWORD put = 0;
        const DWORD wanted = static_cast<DWORD>(std::min(size, kLargestCall));
        if (!WriteFile(m_handle, bytes, wanted, &put, nullptr)) {
            return LastFailure();
        }
        if (put == 0) {
            return Win32Failure(ERROR_DISK_FULL);  // nothing taken, nothing said
        }
        bytes += put;
        size -= put;
    }
    return {};
}

CFileResult CHandleWriteFile::Close() {
    if (m_handle.IsOpen()) {
        // The writer uses this same handle, so its buffered bytes must go out before the handle is
        // closed.
        m_writer.Flush();
        if (!m_handle.Reset()) {
            m_closed = LastFailure();
        }
    }
    // A write failure outranks a close failure. A repeated call, such as the destructor's, skips
    // the block above and reports the same stored outcome.
    return !m_writer.IsOk() ? m_writer.Result() : m_closed;
}

COpened<CReadFile> OpenReadHandle(const std::wstring& path) {
    CHandle handle(CreateFileW(path.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsOpen()) {
        // Saved first, since the attribute query below can overwrite the thread's last error.
        const DWORD error = GetLastError();
        // A folder is refused as "Access is denied" when opened as a file.
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return CFileResult{FileFailure::WrongType, kFolderReason};
        }
        return Win32Failure(error);
    }
    // A device (CON, NUL, AUX, COM1 whatever the folder) or a pipe is never read: it could
    // block or never end.
    if (GetFileType(handle.Get()) != FILE_TYPE_DISK) {
        return CFileResult{FileFailure::Special, kSpecialFileReason};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.Get(), &info)) {
        return LastFailure();
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return CFileResult{FileFailure::WrongType, kFolderReason};
    }
    const std::int64_t size =
        static_cast<std::int64_t>(std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow);
    return std::make_unique<CHandleReadFile>(handle.Release(), size);
}

}  // namespace ostrake
