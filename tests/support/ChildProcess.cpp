/*
 * Forks children for tests and reports how they ended. The constructor sends a program's streams
 * to files in m_streams, and Wait reads them back only after the child has ended, so its output is
 * there. RunWithoutRoot forks without exec, so the test's own code goes on in the child. Set-up
 * failures in a child show only as exit statuses: 125, 126 or 127.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace ostrake::test {
namespace {

// The exit status of a child that ended normally, else -1.
int WaitForExit(pid_t pid) {
    int waitStatus = 0;
    // A failed fork leaves -1, which waitpid would take as any child.
    if (pid > 0 && waitpid(pid, &waitStatus, 0) == pid && WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    return -1;
}

}  // namespace

CChildProcess::CChildProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::string& workingFolder) {
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        // These pointers reach into words, which must stay unchanged until execv.
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::string outPath = m_streams / "out";
    const std::string errPath = m_streams / "err";
    m_pid = fork();
    if (m_pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 ||
            (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) || dup2(in, 0) < 0 ||
            dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            // _exit skips the exit handlers and stdio buffers inherited from the test process.
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
}

CProgramRun CChildProcess::Wait() {
    CProgramRun run;
    run.status = WaitForExit(m_pid);
    // A second Wait now gives status -1 instead of waiting on an old pid.
    m_pid = -1;
    run.out = ReadBytes(m_streams / "out");
    run.err = ReadBytes(m_streams / "err");
    return run;
}

CProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workingFolder) {
    return CChildProcess(program, args, workingFolder).Wait();
}

void RunWithoutRoot(const std::function<void()>& body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    constexpr uid_t kNobody = 65534;
    // Text still buffered at the fork would otherwise be printed by both processes.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Groups go first, since setuid takes away the right to change them.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 ||
            geteuid() == 0) {
            _exit(125);
        }
        body();
        std::fflush(nullptr);
        // The parent cannot see failures recorded in the child's memory, so the status carries
        // them.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    const int status = WaitForExit(pid);
    EXPECT_NE(status, 125) << "the child could not give root up";
    EXPECT_EQ(status, 0) << "the test failed as user nobody (its failures are above)";
}

}  // namespace ostrake::test
