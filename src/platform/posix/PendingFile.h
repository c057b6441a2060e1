// The pending files of the POSIX file system: an unnamed file (O_TMPFILE) given the target's
// name when complete, a hidden temporary where the file system has none, or, for a device or
// FIFO as target, the target itself.
#pragma once

#include <memory>
#include <string>

#include "platform/FileSystem.h"

namespace ostrake {

// Fails, with the reason, when it cannot be begun.
COpened<CPendingFile> OpenPosixPending(const std::string& path, WriteMode mode,
                                       PendingTarget expected);

}  // namespace ostrake
