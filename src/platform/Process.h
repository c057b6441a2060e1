// The few facts about processes the temporary files need, and the memory allocator's setting for
// a short run, from the platform.
#pragma once

namespace ostrake {

// This process's number.
unsigned long CurrentProcessId();

// True when no process of this number runs any more (false when it runs or cannot be told).
bool HasProcessEnded(unsigned long process);

// For a process that runs one command and ends: memory it frees is kept for what it allocates
// next rather than handed back to the system and faulted in again (a command's pictures of
// megabytes come and go page after page). Nothing where the allocator has no such setting.
void KeepFreedMemory();

}  // namespace ostrake
