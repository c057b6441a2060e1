#include "platform/Process.h"

#include <signal.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cerrno>

namespace ostrake {

unsigned long CurrentProcessId() {
    return static_cast<unsigned long>(getpid());
}

bool HasProcessEnded(unsigned long process) {
    return kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

void KeepFreedMemory() {
#ifdef __GLIBC__
    // Blocks of up to 32 MB from the heap, and the heap's top handed back only beyond 64 MB
    // free: by default the C library maps large blocks afresh and trims the heap after each
    // large free, so every page's pictures would be faulted in again.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

}  // namespace ostrake
