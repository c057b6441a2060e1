#include "platform/windows/PendingFile.h"

#include <utility>

#include "platform/Path.h"
#include "platform/TemporaryFiles.h"
#include "platform/windows/HandleFiles.h"
#include "platform/windows/Win32.h"

namespace ostrake {

namespace {

// What stands at a target: nothing, a file that may be replaced, or something that is not
// (why, in refusal).
enum class TargetKind { None, File, Refused, Unknown };
struct CTarget {
    TargetKind kind;
    CFileResult refusal;
};

CTarget LookAtTarget(const std::wstring& target) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return {TargetKind::None, {}};
        }
        return {TargetKind::Unknown, Win32Failure(error)};
    }
    // A link (symbolic link or junction) is never written through, nor a folder replaced.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return {TargetKind::Refused, {FileFailure::WrongType, kFolderReason}};
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return {TargetKind::Refused, {FileFailure::Other, kSymbolicLinkReason}};
    }
    return {TargetKind::File, {}};
}

// Flushes the file at path to the disk through a handle of its own.
CFileResult FlushByName(const std::wstring& path) {
    const CHandle handle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    return handle.IsOpen() && FlushFileBuffers(handle.Get()) ? CFileResult{} : LastFailure();
}

// A device (NUL, CON, a serial port) cannot be replaced: it takes the bytes as they come.
class CDevicePendingFile : public CPendingFile {
public:
    CDevicePendingFile(HANDLE handle, WriteMode mode) : m_handle(handle), m_writer(handle, mode) {}

    bool Write(const void* data, std::size_t size) override { return m_writer.Write(data, size); }
    CFileResult Commit() override {
        if (!m_writer.Flush()) {
            return m_writer.Result();
        }
        return m_handle.Reset() ? CFileResult{} : LastFailure();
    }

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

    CFileResult Commit() override {
        if (!m_writer.Flush()) {
            return m_writer.Result();
        }
        // The bytes reach the disk before the file takes the name of one it replaces, so that a
        // crash of the system leaves the old file or the whole new one, never an empty one. A
        // file of a new name replaces nothing and is not waited for.
        CTarget target = LookAtTarget(m_target);
        if ((target.kind != TargetKind::None && !FlushFileBuffers(m_handle.Get())) ||
            !m_handle.Reset()) {
            return LastFailure();
        }
        if (target.kind == TargetKind::None) {
            // MOVEFILE_REPLACE_EXISTING is left out: a target that appeared meanwhile is looked
            // at as any other.
            if (MoveFileExW(m_temporary.c_str(), m_target.c_str(), MOVEFILE_WRITE_THROUGH)) {
                m_committed = true;
                return {};
            }
            const DWORD error = GetLastError();
            if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
                return Win32Failure(error);
            }
            target = LookAtTarget(m_target);
            if (target.kind == TargetKind::None) {
                return Win32Failure(error);
            }
            if (const CFileResult flushed = FlushByName(m_temporary); !flushed) {
                return flushed;
            }
        }
        if (target.kind != TargetKind::File) {
            return target.refusal;
        }
        return Replace();
    }

private:
    // The target takes the new content and keeps its own attributes.
    CFileResult Replace() {
        if (!ReplaceFileW(m_target.c_str(), m_temporary.c_str(), nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
            return LastFailure();
        }
        m_committed = true;
        return {};
    }

    CHandle m_handle;
    std::wstring m_target;
    std::wstring m_temporary;
    CHandleWriter m_writer;
    bool m_committed = false;
};

}  // namespace

COpened<CPendingFile> OpenWindowsPending(const std::string& path, WriteMode mode) {
    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    if (path.empty() || name.empty()) {
        return Win32Failure(ERROR_INVALID_NAME);
    }
    const std::wstring target = AbsoluteWin32Path(path);
    const CTarget looked = LookAtTarget(target);
    if (looked.kind == TargetKind::Refused) {
        return looked.refusal;
    }
    CHandle device(looked.kind == TargetKind::None ? INVALID_HANDLE_VALUE : OpenDevice(target));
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
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return Win32Failure(error);
        }
    }
    return Win32Failure(ERROR_FILE_EXISTS);
}

}  // namespace ostrake
