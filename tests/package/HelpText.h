// Running a program as a test harness would, and reading what ostrake's --help names: its
// commands and, for each, its options, arguments and default output files.
#pragma once

#include <string>
#include <vector>

namespace ostrake::test {

struct CProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs program with args (argv[0] is program), standard input empty, both output streams
// captured. status is the exit status, or -1 when the program did not exit normally.
CProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args);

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
