// The check of a texture pack folder that an operation is given, before any work: it must be
// a folder that can be listed and that holds something of a pack.
#pragma once

#include <string>
#include <vector>

#include "interaction/UserInteraction.h"
#include "platform/FileSystem.h"

namespace ostrake {

// True when the file at path begins as a mapping or an equivalence file, as ReadFolder takes
// the files of the pack folder.
bool IsPackTextFile(const std::string& path);

// Lists the pack folder into entries (ListInputFolder, "Texture pack folder") and makes sure it
// holds a page folder (32 upper-case hexadecimal digits), a mapping or an equivalence file.
// False after showing the failure: "Not a texture pack: FOLDER holds no page folder, mapping or
// equivalence file" for a folder that holds none of them.
bool ListPackFolder(const std::string& folder, CUserInteraction& ui,
                    std::vector<CFolderEntry>& entries);

}  // namespace ostrake
