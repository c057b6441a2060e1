// COstrakeApp: the window front end: builds the tool sheet with its pages and runs it.
#pragma once

namespace ostrake {

class COstrakeApp {
public:
    // Shows the tool sheet modally and returns 0 when it is closed (OK, Cancel and the close
    // box alike).
    int Run(int argc, char** argv);
};

}  // namespace ostrake
