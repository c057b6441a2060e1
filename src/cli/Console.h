// What the command line needs of the system it runs on: its arguments in UTF-8, interrupts
// (Ctrl-C) turned into a flag, whether standard error is a console, and the current folder.
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace ostrake {

// The arguments as UTF-8 text, argv[0] first (on Windows from the wide command line, with "\\"
// in paths made "/", the separator the core joins names with on every system).
std::vector<std::string> CommandArguments(int argc, char** argv);

// While this object lives, the first interrupt sets flag and the operation stops at its next
// safe point; a second one ends the process at once.
class CInterruptScope {
public:
    explicit CInterruptScope(std::atomic<bool>& flag);
    ~CInterruptScope();
    CInterruptScope(const CInterruptScope&) = delete;
    CInterruptScope& operator=(const CInterruptScope&) = delete;
};

// True when standard error is a terminal or console (per-level lines and progress go there).
bool StandardErrorIsConsole();

// The process's current folder, or "" when it cannot be told (default output names then
// stay relative, which names the same file).
std::string CurrentFolder();

}  // namespace ostrake
