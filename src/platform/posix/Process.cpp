#include "platform/Process.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace ostrake {

unsigned long CurrentProcessId() {
    return static_cast<unsigned long>(getpid());
}

bool HasProcessEnded(unsigned long process) {
    return kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

}  // namespace ostrake
