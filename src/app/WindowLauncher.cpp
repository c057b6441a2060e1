/*
 * Turns this process into the window program with execv, trying two places worked out from the
 * executable's own path.
 */
#include "app/WindowLauncher.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace ostrake {

std::string StartWindow() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return "/proc/self/exe: " + error.message();
    }
    const fs::path folder = self.parent_path();
    // Beside this executable first; the second path loses its ".." steps by text alone, without
    // following links.
    const fs::path candidates[] = {
        folder / OSTRAKE_WINDOW_PROGRAM,
        (folder / OSTRAKE_WINDOW_RELATIVE_DIR / OSTRAKE_WINDOW_PROGRAM).lexically_normal(),
    };
    std::string tried;
    for (const fs::path& candidate : candidates) {
        char name[] = "ostrake";
        char* const argv[] = {name, nullptr};
        execv(candidate.c_str(), argv);
        // Reached only when execv failed; errno is saved before the string work below can change
        // it.
        const int reason = errno;
        if (!tried.empty()) {
            tried += "; ";
        }
        tried += candidate.string() + ": " + std::strerror(reason);
    }
    return tried;
}

}  // namespace ostrake
