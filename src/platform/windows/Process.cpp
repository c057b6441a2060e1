#include "platform/Process.h"

#include "platform/windows/Win32.h"

namespace ostrake {

unsigned long CurrentProcessId() {
    return GetCurrentProcessId();
}

bool HasProcessEnded(unsigned long process) {
    const CHandle handle(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process)));
    if (!handle.IsOpen()) {
        return GetLastError() == ERROR_INVALID_PARAMETER;  // no process of that number
    }
    DWORD status = 0;
    return GetExitCodeProcess(handle.Get(), &status) && status != STILL_ACTIVE;
}

void KeepFreedMemory() {
    // Nothing to set: the Windows heap takes no such setting.
}

}  // namespace ostrake
