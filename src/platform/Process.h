// The few facts about processes the temporary files need, from the platform.
#pragma once

namespace ostrake {

// This process's number.
unsigned long CurrentProcessId();

// True when no process of this number runs any more (false when it runs or cannot be told).
bool HasProcessEnded(unsigned long process);

}  // namespace ostrake
