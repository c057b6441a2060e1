// Starting the window program from the command-line executable, which must not load Qt itself.
#pragma once

#include <string>

namespace ostrake {

// Replaces this process with the window program: first ostrake-gui next to this executable (a
// build tree), then the one at the installed place relative to it. Its argv[0] stays
// "ostrake" so that the window keeps the program's name. Returns only when neither could be
// started, with the places tried and the system's reason, for the message.
std::string StartWindow();

}  // namespace ostrake
