// The command line front end: every operation as a command, for scripts and terminals.
#pragma once

namespace ostrake {

// Parses the arguments, runs one command and returns the process exit status: 0 on success,
// 1 when the operation failed, 2 for usage errors, 130 when an interrupt (Ctrl-C, SIGINT) stopped
// it: the first interrupt asks the operation to stop at a safe point, a second one ends the
// process.
int RunCommandLine(int argc, char** argv);

}  // namespace ostrake
