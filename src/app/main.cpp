// The ostrake command: runs one command when given arguments, and otherwise starts the window
// program in its place. It links no Qt, so commands start as fast as any small tool.
#include <cstdio>
#include <string>

#include "app/WindowLauncher.h"
#include "cli/CommandLine.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        return ostrake::RunCommandLine(argc, argv);
    }
    const std::string tried = ostrake::StartWindow();
    std::fprintf(stderr,
                 "ostrake: cannot start the window (%s)\n"
                 "Run 'ostrake --help' for the commands.\n",
                 tried.c_str());
    return 1;
}
