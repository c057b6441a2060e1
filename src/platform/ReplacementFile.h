// CReplacementFile: writes a file so that it replaces an existing one only when complete. The
// bytes go to a hidden file beside the target (".~" + name); Commit renames it over the target
// once every byte is written, and anything less removes it and leaves the target untouched.
#pragma once

#include <memory>
#include <string>

#include "platform/FileSystem.h"

namespace ostrake {

class CReplacementFile {
public:
    // Creates the hidden file beside path; IsOpen tells whether that worked.
    CReplacementFile(const std::string& path, WriteMode mode);
    // Removes the hidden file unless Commit has replaced the target with it.
    ~CReplacementFile();
    CReplacementFile(const CReplacementFile&) = delete;
    CReplacementFile& operator=(const CReplacementFile&) = delete;

    // False when the hidden file could not be created; nothing may be written then.
    bool IsOpen() const { return m_file != nullptr; }
    // False when any byte could not be written; Commit then fails.
    bool Write(const void* data, std::size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Closes the hidden file and moves it over the target. True when the target now holds
    // everything written; false (target untouched, hidden file removed) otherwise.
    bool Commit();

private:
    std::string m_path;
    std::string m_temporary;
    std::unique_ptr<CWriteFile> m_file;
    bool m_created = false;
    bool m_written = true;
    bool m_committed = false;
};

}  // namespace ostrake
