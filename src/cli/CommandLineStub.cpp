// Placeholder until the command line lands.
#include "cli/CommandLine.h"

namespace ostrake {
int RunCommandLine(int, char**) { return 2; }
}  // namespace ostrake
