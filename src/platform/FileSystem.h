// The one door to the file system: every file and folder the core touches goes through
// CFileSystem, so that tests can substitute a file system that fails on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ostrake {

// An open file for reading. Reads past the end return fewer bytes; nothing throws.
class CReadFile {
public:
    virtual ~CReadFile() = default;
    // Reads up to size bytes into buffer; returns how many were read (0 at the end or on error).
    virtual std::size_t Read(void* buffer, std::size_t size) = 0;
    // Moves to an absolute position; false when the position cannot be reached.
    virtual bool Seek(std::int64_t position) = 0;
    virtual std::int64_t Tell() const = 0;
    // Total size of the file in bytes, or -1 when unknown.
    virtual std::int64_t Size() const = 0;
};

enum class WriteMode {
    Binary,  // bytes as given
    Text,    // every "\n" becomes "\r\n", as the home platform's text mode writes it
};

// An open file for writing, created or truncated. The destructor closes it.
class CWriteFile {
public:
    virtual ~CWriteFile() = default;
    // Writes all size bytes; false when any of them could not be written.
    virtual bool Write(const void* data, std::size_t size) = 0;
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Flushes and closes; false when anything written could not reach the disk. Idempotent.
    virtual bool Close() = 0;
};

// What the writer of a pending file knows of its target.
enum class PendingTarget {
    Unknown,  // it may exist: it is looked at first (a link is refused, permissions are kept)
    New,      // there was none when the writer looked: it is looked at only if one has appeared
};

// A file written beside its target and put in the target's place only when complete (see
// CReplacementFile for the rules). Destroying it without a successful Commit leaves the target
// as it was and, on this platform's own file system, nothing else behind.
class CPendingFile {
public:
    virtual ~CPendingFile() = default;
    // Writes all size bytes; false when any of them could not be written (Commit then fails).
    virtual bool Write(const void* data, std::size_t size) = 0;
    // Puts everything written in the target's place. True when the target now holds it; false
    // (target untouched) otherwise. Call once.
    virtual bool Commit() = 0;
};

struct CFolderEntry {
    std::string name;
    bool isDirectory = false;
    // A device, FIFO or socket: never opened (reading one could block or never end).
    bool isSpecial = false;
};

// A folder held open while its files are worked through: each is opened by its name relative to
// the folder, without the folder's path being looked up again.
class CFolder {
public:
    virtual ~CFolder() = default;
    // Opens a file of this folder's listing for reading. Null for a folder, a device, FIFO or
    // socket, and when it cannot be opened. The listing's word on its type is taken: a file that
    // has become a folder or FIFO since then reads as empty, and nothing blocks.
    virtual std::unique_ptr<CReadFile> OpenRead(const CFolderEntry& entry) = 0;
};

class CFileSystem {
public:
    virtual ~CFileSystem() = default;
    // Null when the file cannot be opened or is no regular file (a folder, device, FIFO or
    // socket is never read, so that nothing blocks). Never blocks.
    virtual std::unique_ptr<CReadFile> OpenRead(const std::string& path) = 0;
    // Creates or truncates path. Null when it cannot be opened (a folder, a missing folder, no
    // permission, a FIFO without a reader). Never blocks.
    virtual std::unique_ptr<CWriteFile> OpenWrite(const std::string& path, WriteMode mode) = 0;
    // A file that replaces path when complete. Null when it cannot be begun. The default
    // builds it from OpenWrite, RenameFile and DeleteFile with a unique hidden name beside
    // path, so that a substituted file system's faults reach it.
    virtual std::unique_ptr<CPendingFile> OpenPending(const std::string& path, WriteMode mode,
                                                      PendingTarget target);
    // Creates one folder level. True when it was created; false when it exists already or
    // could not be made (its parent missing, no permission).
    virtual bool CreateFolder(const std::string& path) = 0;
    virtual bool IsFolder(const std::string& path) = 0;
    // Deletes a file (never a folder); false when it could not be deleted.
    virtual bool DeleteFile(const std::string& path) = 0;
    // Moves a file to a new name in the same folder, replacing a file of that name at once
    // (never a half-written one); false when it could not be moved.
    virtual bool RenameFile(const std::string& from, const std::string& to) = 0;
    // The entries of a folder, without "." and "..", sorted byte-wise by name. False (and no
    // entries) when the folder cannot be listed.
    virtual bool ListFolder(const std::string& path, std::vector<CFolderEntry>& entries) = 0;
    // Opens path as a folder held open for reading its files by name and, when entries is given,
    // lists it there as ListFolder does. Null (and no entries) when it cannot be opened or
    // listed. The default lists with ListFolder and opens each file with OpenRead of its path.
    virtual std::unique_ptr<CFolder> OpenFolder(const std::string& path,
                                                std::vector<CFolderEntry>* entries);
    // True when both paths name one existing file or folder (through links, "." and other
    // spellings of the same path); false when they differ or either does not exist. The
    // default compares the texts, for file systems without other names of one file.
    virtual bool IsSameFile(const std::string& a, const std::string& b) {
        return !a.empty() && a == b;
    }
    // True when path is a device, FIFO or socket (following links). The default says false.
    virtual bool IsSpecial(const std::string& path);
    // True when path itself (its last name, not followed) is a symbolic link. The default says
    // false, for file systems without links.
    virtual bool IsLink(const std::string& path);
    // Asked after OpenRead or ListFolder of path failed: the reason (e.g. "Permission denied")
    // when path exists as a regular file or a folder, or cannot even be looked at, yet could not
    // be read. Empty when it is missing or of a kind that is never read (device, FIFO, socket);
    // callers skip those silently and report the others. The default says empty.
    virtual std::string UnreadableReason(const std::string& path);
};

// The file system in use: the real one unless a test has put another in its place.
CFileSystem& GetFileSystem();

// The real file system of this platform.
CFileSystem& GetRealFileSystem();

// Puts another file system in place for the lifetime of this object (tests only).
class CScopedFileSystem {
public:
    explicit CScopedFileSystem(CFileSystem& fileSystem);
    ~CScopedFileSystem();
    CScopedFileSystem(const CScopedFileSystem&) = delete;
    CScopedFileSystem& operator=(const CScopedFileSystem&) = delete;

private:
    CFileSystem* m_pPrevious;
};

// The hidden name prefix of Ostrake's temporary files (".~ostrake.PID.XXXXXX"): never a name of a
// user's file, and recognisable, so that leftovers of a killed run can be removed.
extern const char kTemporaryPrefix[];

// After OpenRead or ListFolder of path failed: "Cannot read <path>: <reason>" when the file
// system gives an UnreadableReason for it, else empty (missing, or a kind that is skipped).
std::string DescribeUnreadable(const std::string& path);

}  // namespace ostrake
