// Placeholder until the window lands.
#include "app/OstrakeApp.h"

namespace ostrake {
int COstrakeApp::Run(int, char**) { return 0; }
}  // namespace ostrake
