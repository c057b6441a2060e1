// COstrakeApp: the window front end: builds the tool sheet with its five pages and runs it.
#pragma once

namespace ostrake {

class COstrakeApp {
public:
    // Shows the tool sheet modally; returns when it is closed.
    int Run(int argc, char** argv);
};

}  // namespace ostrake
