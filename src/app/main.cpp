// Ostrake starts its window when given no arguments and runs a command otherwise, so that
// scripts and terminals need no display.
#include "app/OstrakeApp.h"
#include "cli/CommandLine.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        return ostrake::RunCommandLine(argc, argv);
    }
    ostrake::COstrakeApp app;
    return app.Run(argc, argv);
}
