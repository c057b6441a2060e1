// Folders of the POSIX file system: opened as descriptors, listed from the kernel's records,
// their files opened by name relative to them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace ostrake {

// A descriptor of the folder at path, or -1 (errno tells why).
int OpenFolderAt(const std::string& path);

// The failure of OpenFolderAt with error: a file where the folder was wanted is WrongType.
CFileResult FolderOpenFailure(int error);

// The entries of an open folder, sorted byte-wise by name, without "." and "..". Fails (and no
// entries) when it cannot be listed.
CFileResult ListOpenFolder(int folder, std::vector<CFolderEntry>& entries);

// A folder held open by its descriptor, which it then owns.
std::unique_ptr<CFolder> MakePosixFolder(int fd);

}  // namespace ostrake
