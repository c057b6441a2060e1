// Running a program as a shell would run it, for end-to-end tests: standard input empty, both
// output streams captured into files (so neither is a terminal).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace ostrake::test {

struct CProgramRun {
    int status = -1;  // the exit status, -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// A program started with args (argv[0] is program) in workingFolder ("": this process's).
class CChildProcess {
public:
    CChildProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::string& workingFolder = "");
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // Waits for the end: the exit status and the two streams.
    CProgramRun Wait();

private:
    CTempDir m_streams;
    pid_t m_pid = -1;
};

// Starts the program and waits for its end.
CProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workingFolder = "");

// Runs body where file permissions apply: in this process, or, when it runs as root (whom
// permissions do not stop), in a child process that has given root up for the user and group
// "nobody" (65534). A failure in the child fails the test. body makes its own files, so that
// the user it runs as owns them. (Windows has no root to give up: body runs in this process.)
#ifdef _WIN32
inline void RunWithoutRoot(const std::function<void()>& body) {
    body();
}
#else
void RunWithoutRoot(const std::function<void()>& body);
#endif

}  // namespace ostrake::test
