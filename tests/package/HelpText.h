// Reading what ostrake's --help names: its commands and, for each, its options, arguments
// and default output files.
#pragma once

#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace ostrake::test {

struct CCommandHelp {
    std::string name;
    std::vector<std::string> options;       // "-o", "--output", "-h", ...
    std::vector<std::string> arguments;     // "FOLDER", "FILE1", ...
    std::vector<std::string> defaultFiles;  // the "default: NAME" of its options
};

// The commands and the program's own options, from `ostrake --help` and `ostrake COMMAND
// --help`. Fails the current test when a help text cannot be had.
std::vector<CCommandHelp> ReadCommandHelp(std::vector<std::string>& programOptions);

}  // namespace ostrake::test
