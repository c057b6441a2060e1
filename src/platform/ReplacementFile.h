// CReplacementFile: writes a file so that it replaces an existing one only when complete: a
// failed or killed write leaves the target as it was. See CFileSystem::OpenPending for how the
// bytes reach the target (no temporary file is left behind by a kill).
#pragma once

#include <memory>
#include <string>

#include "platform/FileSystem.h"

namespace ostrake {

// The target keeps its permissions (and, where the system allows, its owner). A target that is
// a symbolic link is refused: the file it points to is never written, the link never replaced.
// A device or FIFO is written directly, nothing renamed. A target with hard links gets a new
// file under its name; its other names keep the old contents. No file of another name, such as
// a user's ".~NAME", is ever touched. A file in a folder that is named only later
// (PendingTarget::Unpublished) is written at its name at once, and deleted when the write fails.
class CReplacementFile {
public:
    // Begins the file for path; IsOpen tells whether that worked.
    CReplacementFile(const std::string& path, WriteMode mode,
                     PendingTarget target = PendingTarget::Unknown);
    // Discards everything written unless Commit has put it in place.
    ~CReplacementFile();
    CReplacementFile(const CReplacementFile&) = delete;
    CReplacementFile& operator=(const CReplacementFile&) = delete;

    // False when the file could not be begun (folder missing or not writable, a symbolic link
    // or folder at path); nothing may be written then, and Opened tells why.
    bool IsOpen() const { return m_file != nullptr; }
    const CFileResult& Opened() const { return m_opened; }
    // False when any byte could not be written; Commit then fails with the reason.
    bool Write(const void* data, std::size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Puts the file in the target's place. Success when the target now holds everything
    // written; else the first failure, from the beginning to the commit (target untouched,
    // nothing left behind).
    CFileResult Commit();

private:
    std::unique_ptr<CPendingFile> m_file;
    CFileResult m_opened;
    bool m_written = true;
    bool m_committed = false;
};

}  // namespace ostrake
