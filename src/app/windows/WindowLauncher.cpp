// The Windows build has no window yet: ostrake.exe is the command line alone.
#include "app/WindowLauncher.h"

namespace ostrake {

std::string StartWindow() {
    return "this build of Ostrake has no window; use its commands";
}

}  // namespace ostrake
