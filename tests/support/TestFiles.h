// Temporary folders and whole-file helpers for tests.
#pragma once

#include <string>
#include <vector>

namespace ostrake::test {

// A fresh folder below the system's temporary folder, removed with everything in it when the
// object is destroyed.
class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Path() + "/" + relative.
    std::string operator/(const std::string& relative) const;

private:
    std::string m_path;
};

std::string ReadBytes(const std::string& path);
// Writes the bytes, creating missing parent folders.
void WriteBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Makes link a symbolic link to target (a file or folder). False where this system or its
// user cannot make one (Windows without the privilege, Wine): the test then skips what needs it.
bool MakeLink(const std::string& target, const std::string& link);

// The system's words for a missing file, a path through a missing folder, and a folder that
// exists already: strerror's on POSIX, FormatMessage's on Windows.
std::string NoSuchFileReason();
std::string NoSuchFolderReason();
std::string AlreadyExistsReason();

// Paths of every file below root, relative to it, sorted.
std::vector<std::string> ListFilesRecursive(const std::string& root);

}  // namespace ostrake::test
