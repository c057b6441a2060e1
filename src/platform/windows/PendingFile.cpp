#include "platform/windows/PendingFile.h"

#include <utility>

#include "platform/Path.h"
#include "platform/TemporaryFiles.h"
#include "platform/windows/HandleFiles.h"
#include "platform/windows/Win32.h"

namespace ostrake {

namespace {

// What stands at a target: nothing, a file that may be replaced, or something that is not.
enum class TargetKind { None, File, Refused, Unknown };

TargetKind LookAtTarget(const std::wstring& target) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TargetKind::None
                                                                              : TargetKind::Unknown;
    }
    // A link (symbolic link or junction) is never written through, nor a folder replaced.
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? ERROR_DIRECTORY
                                                                      : ERROR_CANT_ACCESS_FILE);
        return TargetKind::Refused;
    }
    return TargetKind::File;
}

// A device (NUL, CON, a serial port) cannot be replaced: it takes the bytes as they come.
class CDevicePendingFile : public CPendingFile {
public:
    CDevicePendingFile(HANDLE handle, WriteMode mode) : m_handle(handle), m_writer(handle, mode) {}

    bool Write(const void* data, std::size_t size) override { return m_writer.Write(data, size); }
    bool Commit() override { return m_writer.Flush() && m_handle.Reset(); }

private:
    CHandle m_handle;
    CHandleWriter m_writer;
};

// The target opened for writing when it is a device; INVALID_HANDLE_VALUE otherwise.
HANDLE OpenDevice(const std::wstring& target) {
    CHandle handle(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return handle.IsOpen() && GetFileType(handle.Get()) != FILE_TYPE_DISK ? handle.Release()
                                                                          : INVALID_HANDLE_VALUE;
}

class CWindowsPendingFile : public CPendingFile {
public:
    CWindowsPendingFile(HANDLE handle, std::wstring target, std::wstring temporary, WriteMode mode)
        : m_handle(handle),
          m_target(std::move(target)),
          m_temporary(std::move(temporary)),
          m_writer(handle, mode) {}
    ~CWindowsPendingFile() override {
        m_handle.Reset();
        if (!m_committed) {
            DeleteFileW(m_temporary.c_str());
        }
    }

    bool Write(const void* data, std::size_t size) override { return m_writer.Write(data, size); }

    bool Commit() override {
        if (!m_writer.Flush() || !m_handle.Reset()) {
            return false;
        }
        switch (LookAtTarget(m_target)) {
            case TargetKind::None:
                // MOVEFILE_REPLACE_EXISTING is left out: a target that appeared meanwhile is
                // looked at as any other.
                if (MoveFileExW(m_temporary.c_str(), m_target.c_str(), MOVEFILE_WRITE_THROUGH)) {
                    m_committed = true;
                    return true;
                }
                if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) {
                    return false;
                }
                if (LookAtTarget(m_target) != TargetKind::File) {
                    return false;
                }
                return Replace();
            case TargetKind::File:
                return Replace();
            case TargetKind::Refused:
            case TargetKind::Unknown:
                return false;
        }
        return false;
    }

private:
    // The target takes the new content and keeps its own attributes.
    bool Replace() {
        m_committed = ReplaceFileW(m_target.c_str(), m_temporary.c_str(), nullptr,
                                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
        return m_committed;
    }

    CHandle m_handle;
    std::wstring m_target;
    std::wstring m_temporary;
    CHandleWriter m_writer;
    bool m_committed = false;
};

}  // namespace

std::unique_ptr<CPendingFile> OpenWindowsPending(const std::string& path, WriteMode mode) {
    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    if (path.empty() || name.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    const std::wstring target = AbsoluteWin32Path(path);
    const TargetKind kind = LookAtTarget(target);
    if (kind == TargetKind::Refused) {
        return nullptr;
    }
    CHandle device(kind == TargetKind::None ? INVALID_HANDLE_VALUE : OpenDevice(target));
    if (device.IsOpen()) {
        return std::make_unique<CDevicePendingFile>(device.Release(), mode);
    }
    RemoveLeftovers(folder);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::wstring temporary = AbsoluteWin32Path(JoinPath(folder, TemporaryName()));
        CHandle handle(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (handle.IsOpen()) {
            return std::make_unique<CWindowsPendingFile>(handle.Release(), target, temporary, mode);
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
            return nullptr;
        }
    }
    return nullptr;
}

}  // namespace ostrake
