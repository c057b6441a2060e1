#include "cli/CommandLine.h"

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
    return RunCommands(argc, argv, std::cout, std::cerr, StandardErrorIsTerminal(),
                       CurrentFolder());
}

}  // namespace ostrake
