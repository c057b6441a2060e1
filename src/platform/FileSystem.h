// The one door to the file system: every file and folder the core touches goes through
// CFileSystem, so that tests can substitute a file system that fails on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrake {

// How a file system call failed. Readers skip Missing, WrongType and Special silently and
// report the others; writers report every failure.
enum class FileFailure {
    None,       // it did not fail
    Missing,    // nothing of that name, or a folder on its way is missing
    WrongType,  // a folder where a file was wanted, or a file where a folder was
    Special,    // a device, FIFO or socket, which is never read
    Denied,     // no permission, or a read-only file system
    Other,      // any other failure; the reason says which
};

// The outcome of a file system call: success, or the kind of failure with the system's text for
// it (e.g. "Permission denied"), ready to follow a path and ": " in a message.
struct CFileResult {
    FileFailure failure = FileFailure::None;
    std::string reason;

    explicit operator bool() const { return failure == FileFailure::None; }
    // A failure that a reader skips silently: nothing there, or nothing of a kind it reads.
    bool IsSkipped() const {
        return failure == FileFailure::Missing || failure == FileFailure::WrongType ||
               failure == FileFailure::Special;
    }
};

// The reasons of failures that are Ostrake's own rules rather than the system's refusal: a
// device, FIFO or socket where a file is read, a folder where a file is wanted, and a symbolic
// link where a file is replaced.
extern const char kSpecialFileReason[];
extern const char kFolderReason[];
extern const char kSymbolicLinkReason[];

// An opened file or folder, or why it could not be opened: file is null exactly when the
// result is a failure.
template <class T>
struct COpened {
    // Implicit, so that an opener returns the file or the failure as it is.
    template <class U>
    COpened(std::unique_ptr<U> opened) : file(std::move(opened)) {
        if (!file) {
            result = {FileFailure::Other, "Unknown error"};
        }
    }
    COpened(CFileResult failed) : result(std::move(failed)) {
        if (result) {
            result = {FileFailure::Other, "Unknown error"};
        }
    }

    explicit operator bool() const { return file != nullptr; }

    std::unique_ptr<T> file;
    CFileResult result;
};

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
    // Writes all size bytes; false when any of them could not be written (Close then tells why).
    virtual bool Write(const void* data, std::size_t size) = 0;
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Flushes and closes; a failure when anything written could not reach the disk, with the
    // reason of the first write that failed. Idempotent.
    virtual CFileResult Close() = 0;
};

// What the writer of a pending file knows of its target.
enum class PendingTarget {
    Unknown,  // it may exist: it is looked at first (a link is refused, permissions are kept)
    New,      // there was none when the writer looked: it is looked at only if one has appeared
    // Nobody looks for it yet (its folder, or its own name, is a hidden temporary one):
    // CReplacementFile writes it at its name at once (OpenUnpublished) and deletes it when the
    // write fails. Never given to OpenPending.
    Unpublished,
};

// A file written beside its target and put in the target's place only when complete (see
// CReplacementFile for the rules). Destroying it without a successful Commit leaves the target
// as it was and, on this platform's own file system, nothing else behind.
class CPendingFile {
public:
    virtual ~CPendingFile() = default;
    // Writes all size bytes; false when any of them could not be written (Commit then fails
    // with the reason).
    virtual bool Write(const void* data, std::size_t size) = 0;
    // Puts everything written in the target's place. Success when the target now holds it; else
    // the first failure (target untouched). Call once.
    virtual CFileResult Commit() = 0;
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
    // Opens a file of this folder's listing for reading. Fails for a folder (WrongType), a
    // device, FIFO or socket (Special), and when it cannot be opened. The listing's word on its
    // type is taken: a file that has become a folder or FIFO since then reads as empty, and
    // nothing blocks.
    virtual COpened<CReadFile> OpenRead(const CFolderEntry& entry) = 0;
    // Says which files of the listing are about to be opened, in that order, so that the system
    // may read many of them with one call; what OpenRead gives stays the same. The default reads
    // nothing ahead.
    virtual void ExpectReads(const std::vector<std::string_view>& names) { (void)names; }
};

class CFileSystem {
public:
    virtual ~CFileSystem() = default;
    // Fails when the file cannot be opened or is no regular file: a folder (WrongType), a
    // device, FIFO or socket (Special: never read, so that nothing blocks). Never blocks.
    virtual COpened<CReadFile> OpenRead(const std::string& path) = 0;
    // Creates or truncates path. Fails when it cannot be opened (a folder, a missing folder, no
    // permission, a FIFO without a reader). Never blocks.
    virtual COpened<CWriteFile> OpenWrite(const std::string& path, WriteMode mode) = 0;
    // A file that replaces path when complete. Fails when it cannot be begun. The default
    // builds it from OpenWrite, RenameFile and DeleteFile with a unique hidden name beside
    // path, so that a substituted file system's faults reach it.
    virtual COpened<CPendingFile> OpenPending(const std::string& path, WriteMode mode,
                                              PendingTarget target);
    // Creates one folder level. Fails when it exists already or could not be made (its parent
    // missing, no permission).
    virtual CFileResult CreateFolder(const std::string& path) = 0;
    virtual bool IsFolder(const std::string& path) = 0;
    // Deletes a file (never a folder).
    virtual CFileResult DeleteFile(const std::string& path) = 0;
    // Moves a file to a new name in the same folder, replacing a file of that name at once
    // (never a half-written one).
    virtual CFileResult RenameFile(const std::string& from, const std::string& to) = 0;
    // Moves a folder to a new name in the same folder. Fails when something stands at to (an
    // empty folder there may be replaced where the system does so). The default fails: file
    // systems without it cannot hold folders that are named later.
    virtual CFileResult RenameFolder(const std::string& from, const std::string& to);
    // Deletes an empty folder (never a file). The default fails.
    virtual CFileResult DeleteFolder(const std::string& path);
    // The entries of a folder, without "." and "..", sorted byte-wise by name. Fails (and no
    // entries) when the folder cannot be listed: missing, a file (WrongType), or refused.
    virtual CFileResult ListFolder(const std::string& path, std::vector<CFolderEntry>& entries) = 0;
    // Opens path as a folder held open for reading its files by name and, when entries is given,
    // lists it there as ListFolder does. Fails (and no entries) when it cannot be opened or
    // listed. The default lists with ListFolder and opens each file with OpenRead of its path.
    virtual COpened<CFolder> OpenFolder(const std::string& path,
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
};

// A pending file for a PendingTarget::Unpublished target, of any file system: written at path
// itself with OpenWrite, and deleted when a write fails or it is not committed.
COpened<CPendingFile> OpenUnpublished(CFileSystem& fileSystem, const std::string& path,
                                      WriteMode mode);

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

// After OpenRead or ListFolder of path failed with result: "Cannot read <path>: <reason>", or
// empty when the failure is one a reader skips (missing, or a kind that is never read).
std::string DescribeUnreadable(const std::string& path, const CFileResult& result);

}  // namespace ostrake
