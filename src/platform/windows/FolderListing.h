// Folders of the Windows file system, listed with FindFirstFileExW.
#pragma once

#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace ostrake {

// The entries of the folder at path, sorted byte-wise by their UTF-8 names, without "." and
// "..". Fails (and no entries) when it cannot be listed: missing, a file (WrongType), refused.
CFileResult ListWindowsFolder(const std::string& path, std::vector<CFolderEntry>& entries);

}  // namespace ostrake
