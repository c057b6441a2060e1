// Starting the window program from the Windows command-line executable (the Linux launcher,
// posix/Launcher.cpp, has its own).
#pragma once

#include <string>

namespace ostrake {

// Starts ostrake-gui.exe beside this executable and ends this process. Returns only when it
// could not be started, with its place and the system's reason, for the message.
std::string StartWindow();

}  // namespace ostrake
