// The Windows window: the property sheet "Ostrake v1.07" with the six pages, OK, Cancel and
// About, run until it closes. Enter in a field runs the page's action; neither Enter nor Escape
// closes the sheet. The page shown last comes back the next time.
#pragma once

#include "pages/windows/WinUi.h"

namespace ostrake {

// Shows the sheet and returns when the person closed it: 0, or 1 when it could not be made.
int RunToolSheet(HICON icon);

}  // namespace ostrake
