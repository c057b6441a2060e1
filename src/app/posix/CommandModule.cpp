/*
 * Forwards an entry point with C linkage, which dlsym finds unmangled.
 */
#include "app/posix/CommandModule.h"

#include "cli/CommandLine.h"

int OstrakeRunCommandLine(int argc, char** argv) {
    return ostrake::RunCommandLine(argc, argv);
}
