/*
 * Turns SIGINT into a flag through file-level state, as a signal handler receives no pointer of
 * its own, and answers the other system questions with plain POSIX calls.
 */
#include "cli/Console.h"

#include <unistd.h>

#include <csignal>

namespace ostrake {

namespace {

std::atomic<bool>* g_flag = nullptr;
void (*g_previous)(int) = SIG_DFL;

static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set by a signal handler");

void OnInterrupt(int) {
    g_flag->store(true);
    // A second interrupt ends the process at once, for an operation that does not stop.
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace

std::vector<std::string> CommandArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

CInterruptScope::CInterruptScope(std::atomic<bool>& flag) {
    // Set before the handler is installed, because OnInterrupt uses the pointer without a check.
    g_flag = &flag;
    g_previous = std::signal(SIGINT, OnInterrupt);
}

CInterruptScope::~CInterruptScope() {
    // SIG_ERR reports a failed installation and is no handler to put back.
    std::signal(SIGINT, g_previous == SIG_ERR ? SIG_DFL : g_previous);
}

bool StandardErrorIsConsole() {
    return isatty(STDERR_FILENO) != 0;
}

std::string CurrentFolder() {
    std::vector<char> buffer(256);
    // The eight tries use 256, 1024 and so on up to 4194304 bytes.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) {
            return buffer.data();
        }
        buffer.resize(buffer.size() * 4);
    }
    return "";
}

}  // namespace ostrake
