// The window program (ostrake-gui): the tool sheet with its pages. `ostrake` started without
// arguments runs it in its own place; it takes no commands.
#include "app/OstrakeApp.h"

int main(int argc, char** argv) {
    ostrake::COstrakeApp app;
    return app.Run(argc, argv);
}
