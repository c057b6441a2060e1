// The command-line module of the Linux build: the whole command line, in a shared module that
// the ostrake launcher loads only when a command runs, so that the launcher itself links nothing
// but the C library. Its one exported symbol is the entry point below.
#pragma once

// The name the launcher looks the entry point up by (dlsym).
#define OSTRAKE_COMMAND_ENTRY "OstrakeRunCommandLine"

extern "C" {

// Runs the command line (ostrake::RunCommandLine) and returns the process exit status.
using OstrakeCommandEntry = int (*)(int argc, char** argv);
__attribute__((visibility("default"))) int OstrakeRunCommandLine(int argc, char** argv);
}
