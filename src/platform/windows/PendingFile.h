// The pending file of the Windows file system: written beside its target under a unique hidden
// name, then put in the target's place with ReplaceFileW (the target's attributes kept) or,
// for a new target, MoveFileExW.
#pragma once

#include <memory>
#include <string>

#include "platform/FileSystem.h"

namespace ostrake {

// Fails, with the reason, when it cannot be begun.
COpened<CPendingFile> OpenWindowsPending(const std::string& path, WriteMode mode);

}  // namespace ostrake
