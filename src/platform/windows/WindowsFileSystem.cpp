// The real file system on Windows: the wide Win32 calls, paths UTF-8 inside.
#include "platform/FileSystem.h"
#include "platform/windows/FolderListing.h"
#include "platform/windows/HandleFiles.h"
#include "platform/windows/PendingFile.h"
#include "platform/windows/Win32.h"

namespace ostrake {

namespace {

// The attributes of path (following links), or INVALID_FILE_ATTRIBUTES.
DWORD Attributes(const std::string& path) {
    // A call of its own to Windows, so it may overwrite the last error; a caller that still needs
    // the error of an earlier call must read that first.
    return GetFileAttributesW(Win32Path(path).c_str());
}

// A handle on the file or folder at path for looking at it only, following links.
HANDLE OpenForInformation(const std::string& path) {
    // An access of 0 asks neither to read nor to write, and sharing everything keeps this look
    // from getting in the way of others. CreateFileW opens a folder only with
    // FILE_FLAG_BACKUP_SEMANTICS. The caller owns the handle and has to close it.
    return CreateFileW(Win32Path(path).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The failure of a call on path that just failed: Windows says "Access denied" where the path is
// a folder, which is told as such here, as on Linux.
CFileResult FailureAt(const std::string& path) {
    // Read before the attributes are asked for, as that call may replace the last error.
    const CFileResult failure = LastFailure();
    const DWORD attributes = Attributes(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, the folder bit too, so without the first test a
    // missing path would be told as a folder.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {FileFailure::WrongType, kFolderReason};
    }
    return failure;
}

class CWindowsFileSystem : public CFileSystem {
public:
    COpened<CReadFile> OpenRead(const std::string& path) override {
        if (path.empty()) {
            return Win32Failure(ERROR_PATH_NOT_FOUND);
        }
        return OpenReadHandle(Win32Path(path));
    }

    COpened<CWriteFile> OpenWrite(const std::string& path, WriteMode mode) override {
        if (path.empty()) {
            return Win32Failure(ERROR_PATH_NOT_FOUND);
        }
        // CREATE_ALWAYS empties a file that is there. While the handle is open others may read the
        // file, but not open it for writing or deleting.
        CHandle handle(CreateFileW(Win32Path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!handle.IsOpen()) {
            return FailureAt(path);
        }
        // Release gives the handle away; otherwise the CHandle would close it on return, under the
        // new object's hands.
        return std::make_unique<CHandleWriteFile>(handle.Release(), mode);
    }

    COpened<CPendingFile> OpenPending(const std::string& path, WriteMode mode,
                                      PendingTarget) override {
        return OpenWindowsPending(path, mode);
    }

    CFileResult CreateFolder(const std::string& path) override {
        if (path.empty()) {
            return Win32Failure(ERROR_PATH_NOT_FOUND);
        }
        // Makes the last folder of the path only: a missing parent is a failure, and so is a
        // folder that exists already.
        return CreateDirectoryW(Win32Path(path).c_str(), nullptr) ? CFileResult{} : LastFailure();
    }

    bool IsFolder(const std::string& path) override {
        const DWORD attributes = Attributes(path);
        return !path.empty() && attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }

    CFileResult DeleteFile(const std::string& path) override {
        if (path.empty()) {
            return Win32Failure(ERROR_PATH_NOT_FOUND);
        }
        // DeleteFileW refuses a folder with "Access denied", which FailureAt turns into the wrong
        // type.
        return DeleteFileW(Win32Path(path).c_str()) ? CFileResult{} : FailureAt(path);
    }

    CFileResult RenameFile(const std::string& from, const std::string& to) override {
        // An existing target file is replaced, and the call returns only once the move is on the
        // disk. MOVEFILE_COPY_ALLOWED is not given, so a move to another volume fails instead of
        // becoming a copy.
        return MoveFileExW(Win32Path(from).c_str(), Win32Path(to).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                   ? CFileResult{}
                   : LastFailure();
    }

    CFileResult RenameFolder(const std::string& from, const std::string& to) override {
        // Without MOVEFILE_REPLACE_EXISTING, which a folder does not take.
        return MoveFileExW(Win32Path(from).c_str(), Win32Path(to).c_str(), MOVEFILE_WRITE_THROUGH)
                   ? CFileResult{}
                   : LastFailure();
    }

    CFileResult DeleteFolder(const std::string& path) override {
        if (path.empty()) {
            return Win32Failure(ERROR_PATH_NOT_FOUND);
        }
        // RemoveDirectoryW takes an empty folder only; one with entries is a failure.
        return RemoveDirectoryW(Win32Path(path).c_str()) ? CFileResult{} : LastFailure();
    }

    CFileResult ListFolder(const std::string& path, std::vector<CFolderEntry>& entries) override {
        return ListWindowsFolder(path, entries);
    }

    bool IsSameFile(const std::string& a, const std::string& b) override {
        // Both handles stay open until the comparison is done, because a file index is only sure
        // to be unique while the file is open.
        const CHandle first(OpenForInformation(a));
        const CHandle second(OpenForInformation(b));
        BY_HANDLE_FILE_INFORMATION infoA{};
        BY_HANDLE_FILE_INFORMATION infoB{};
        // Two names are the same file when volume and file index agree, as with hard links. A path
        // that can't be opened gives false, even against itself.
        return first.IsOpen() && second.IsOpen() &&
               GetFileInformationByHandle(first.Get(), &infoA) &&
               GetFileInformationByHandle(second.Get(), &infoB) &&
               infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
               infoA.nFileIndexHigh == infoB.nFileIndexHigh &&
               infoA.nFileIndexLow == infoB.nFileIndexLow;
    }

    bool IsSpecial(const std::string& path) override {
        const CHandle handle(OpenForInformation(path));
        // Pipes, consoles and other devices are not of the disk type. A path that can't be opened
        // counts as not special.
        return handle.IsOpen() && GetFileType(handle.Get()) != FILE_TYPE_DISK;
    }
};

}  // namespace

CFileSystem& GetRealFileSystem() {
    // Made on the first call and shared by all callers; the class has no fields, so they share no
    // state through it.
    static CWindowsFileSystem real;
    return real;
}

}  // namespace ostrake
