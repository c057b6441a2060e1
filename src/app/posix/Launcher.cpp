// The ostrake command on Linux: a launcher that links only the C library, so that it starts as
// fast as any small tool. It answers --version itself, becomes the window program when started
// without arguments, and otherwise runs the command line in the command-line module, which it
// loads for that. Both are looked for beside this executable first (a build tree), then at
// their installed places relative to it. Plain C calls and fixed buffers only: any part of the
// C++ library here would bring its loading cost back.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "app/posix/CommandModule.h"
#include "cli/Version.h"

namespace {

// The places tried and the system's reasons, for the messages.
constexpr std::size_t kTriedSize = 3 * PATH_MAX;

// Appends "path: reason" to tried, separated by "; " from what it holds; reasons that begin with
// the path (the loader's) are appended as they are.
void AddTried(char* tried, const char* path, const char* reason) {
    const std::size_t used = std::strlen(tried);
    const char* separator = used == 0 ? "" : "; ";
    if (std::strncmp(reason, path, std::strlen(path)) == 0) {
        std::snprintf(tried + used, kTriedSize - used, "%s%s", separator, reason);
    } else {
        std::snprintf(tried + used, kTriedSize - used, "%s%s: %s", separator, path, reason);
    }
}

// This executable's folder with its final '/', into folder (PATH_MAX bytes): from
// /proc/self/exe, or where there is no /proc (a bare chroot) from the path it was started by.
// False, with errno set to the reason of /proc/self/exe, when neither gives it.
bool ExecutableFolder(char* folder) {
    const ssize_t length = readlink("/proc/self/exe", folder, PATH_MAX);
    if (length >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    if (length >= 0) {
        folder[length] = '\0';
    } else {
        const int reason = errno;
        const char* const started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
        if (started == nullptr || realpath(started, folder) == nullptr) {
            errno = reason;
            return false;
        }
    }
    char* const slash = std::strrchr(folder, '/');
    if (slash != nullptr) {
        slash[1] = '\0';
    }
    return true;
}

// Removes the "." and "name/.." steps and doubled slashes from an absolute path, in place, so
// that messages name an installed place plainly ("/usr/bin/../libexec" is "/usr/libexec").
void Normalise(char* path) {
    std::size_t kept = 0;  // the length of the steps kept, each "/name"
    const char* step = path;
    for (;;) {
        while (*step == '/') {
            ++step;
        }
        if (*step == '\0') {
            break;
        }
        const std::size_t length = std::strcspn(step, "/");
        if (length == 2 && step[0] == '.' && step[1] == '.') {
            while (kept > 0 && path[--kept] != '/') {
            }
        } else if (length != 1 || step[0] != '.') {
            // The steps kept never reach past the one read: at least its '/' lies behind it.
            path[kept++] = '/';
            std::memmove(path + kept, step, length);
            kept += length;
        }
        step += length;
    }
    if (kept == 0) {
        path[kept++] = '/';
    }
    path[kept] = '\0';
}

// The two places of a file: beside this executable (candidate 0), and at relativeFolder from
// it (candidate 1). False when the path does not fit, with errno set.
bool Candidate(char* path, const char* folder, int candidate, const char* relativeFolder,
               const char* name) {
    const int length = candidate == 0
                           ? std::snprintf(path, PATH_MAX, "%s%s", folder, name)
                           : std::snprintf(path, PATH_MAX, "%s%s/%s", folder, relativeFolder, name);
    if (length < 0 || length >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    Normalise(path);
    return true;
}

// Replaces this process with the window program; its argv[0] stays "ostrake" so that the
// window keeps the program's name. Returns only when no candidate could be started, with the
// places tried in tried.
void StartWindow(const char* folder, char* tried) {
    for (int candidate = 0; candidate < 2; ++candidate) {
        char path[PATH_MAX];
        if (Candidate(path, folder, candidate, OSTRAKE_WINDOW_RELATIVE_DIR,
                      OSTRAKE_WINDOW_PROGRAM)) {
            char name[] = "ostrake";
            char* const argv[] = {name, nullptr};
            execv(path, argv);
        }
        AddTried(tried, path, std::strerror(errno));
    }
}

// Loads the command-line module and returns its entry point; nullptr when no candidate loads,
// with the places tried and the loader's reasons in tried.
OstrakeCommandEntry LoadCommandLine(const char* folder, char* tried) {
    for (int candidate = 0; candidate < 2; ++candidate) {
        char path[PATH_MAX];
        if (!Candidate(path, folder, candidate, OSTRAKE_COMMAND_MODULE_RELATIVE_DIR,
                       OSTRAKE_COMMAND_MODULE)) {
            AddTried(tried, path, std::strerror(errno));
            continue;
        }
        // Lazily, as the loader binds a program's libraries at start-up: RTLD_NOW would bind
        // every call slot of libcrypto and the C++ library too, used or not. The module itself
        // is linked with -z now, so its own symbols are all bound here all the same.
        void* const module = dlopen(path, RTLD_LAZY | RTLD_LOCAL);
        if (module == nullptr) {
            AddTried(tried, path, dlerror());
            continue;
        }
        void* const entry = dlsym(module, OSTRAKE_COMMAND_ENTRY);
        if (entry == nullptr) {
            AddTried(tried, path, dlerror());
            continue;
        }
        // The module stays loaded until the process ends: its streams flush at exit.
        return reinterpret_cast<OstrakeCommandEntry>(entry);
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts(ostrake::kVersionLine);
        return 0;
    }
    char folder[PATH_MAX];
    char tried[kTriedSize] = "";
    const bool found = ExecutableFolder(folder);
    if (!found) {
        AddTried(tried, "/proc/self/exe", std::strerror(errno));
    }
    if (argc > 1) {
        if (found) {
            if (const OstrakeCommandEntry entry = LoadCommandLine(folder, tried)) {
                return entry(argc, argv);
            }
        }
        std::fprintf(stderr, "ostrake: cannot load the command line (%s)\n", tried);
        return 1;
    }
    if (found) {
        StartWindow(folder, tried);
    }
    std::fprintf(stderr,
                 "ostrake: cannot start the window (%s)\n"
                 "Run 'ostrake --help' for the commands.\n",
                 tried);
    return 1;
}
