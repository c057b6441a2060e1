#include "cli/CommandLine.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Commands.h"

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ostrake {

namespace {

// Set by the first interrupt; the running operation stops at its next safe point.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set by a signal handler");

void OnInterrupt(int) {
    g_interrupted.store(true);
    // A second interrupt ends the process at once, for an operation that does not stop.
    std::signal(SIGINT, SIG_DFL);
}

bool StandardErrorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

// The process's current folder, or "" when it cannot be told (default output names then
// stay relative, which names the same file).
std::string CurrentFolder() {
    std::vector<char> buffer(256);
    for (int attempt = 0; attempt < 8; ++attempt) {
#ifdef _WIN32
        if (_getcwd(buffer.data(), static_cast<int>(buffer.size())) != nullptr) {
#else
        if (getcwd(buffer.data(), buffer.size()) != nullptr) {
#endif
            return buffer.data();
        }
        buffer.resize(buffer.size() * 4);
    }
    return "";
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
    g_interrupted.store(false);
    const auto previous = std::signal(SIGINT, OnInterrupt);
    const int status = RunCommands(argc, argv, std::cout, std::cerr, StandardErrorIsTerminal(),
                                   CurrentFolder(), &g_interrupted);
    std::signal(SIGINT, previous == SIG_ERR ? SIG_DFL : previous);
    return status;
}

}  // namespace ostrake
