#include "cli/CommandLine.h"

#include <atomic>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Console.h"
#include "platform/Process.h"

namespace ostrake {

namespace {

// Set by the first interrupt; the running operation stops at its next safe point.
std::atomic<bool> g_interrupted{false};

}  // namespace

int RunCommandLine(int argc, char** argv) {
    KeepFreedMemory();
    g_interrupted.store(false);
    std::vector<std::string> arguments = CommandArguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    const CInterruptScope interrupts(g_interrupted);
    return RunCommands(static_cast<int>(arguments.size()), pointers.data(), std::cout, std::cerr,
                       StandardErrorIsConsole(), CurrentFolder(), &g_interrupted);
}

}  // namespace ostrake
