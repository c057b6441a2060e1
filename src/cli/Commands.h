// The commands of the command line, with the streams, the terminal test and the current folder
// given by the caller, so that tests can run them in-process.
#pragma once

#include <atomic>
#include <ostream>
#include <string>

namespace ostrake {

// Exit statuses of the command line.
constexpr int kExitSucceeded = 0;
constexpr int kExitFailed = 1;       // the operation failed or showed a failure message
constexpr int kExitUsage = 2;        // the arguments do not form a command
constexpr int kExitCancelled = 130;  // stopped by an interrupt (Ctrl-C), as shells report it

// Parses argv (argv[0] is the program) and runs one command. terminal: err is a terminal, so
// per-level lines and progress are shown on it; currentFolder: where default output files go;
// interrupted: set (by a signal handler) when the person asks the command to stop, null when
// nothing can. Returns one of the exit statuses above. An exception that escapes an operation
// becomes a failure message and kExitFailed.
int RunCommands(int argc, char** argv, std::ostream& out, std::ostream& err, bool terminal,
                const std::string& currentFolder, const std::atomic<bool>* interrupted = nullptr);

}  // namespace ostrake
