// Runs one command of a benchmark and writes what it cost: wall time, and the processor time
// and peak memory of the command and of every process it waited for, from the kernel's resource
// usage of the child. A busy machine stretches the wall time of a row but hardly its processor
// time, so bench/run judges rows bound by the processor on the latter.
//
// usage: ostrake_bench_measure OUT COMMAND [ARGUMENT...]
// OUT gets one line "WALL_US CPU_US USER_US SYSTEM_US MAXRSS_KB"; the exit status is the
// command's (1 when it could not be started, 128 + N when signal N ended it).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

std::int64_t Microseconds(const timeval& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000 + time.tv_usec;
}

std::int64_t NowMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ostrake_bench_measure OUT COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const std::int64_t start = NowMicroseconds();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("ostrake_bench_measure: fork");
        return 1;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::fprintf(stderr, "ostrake_bench_measure: %s: %s\n", argv[2], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("ostrake_bench_measure: wait4");
            return 1;
        }
    }
    const std::int64_t wall = NowMicroseconds() - start;
    const std::int64_t user = Microseconds(usage.ru_utime);
    const std::int64_t system = Microseconds(usage.ru_stime);
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out ||
        std::fprintf(out, "%lld %lld %lld %lld %ld\n", static_cast<long long>(wall),
                     static_cast<long long>(user + system), static_cast<long long>(user),
                     static_cast<long long>(system), usage.ru_maxrss) < 0 ||
        std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
