// Keeping the window on the screen: its size never past the screen's available area, all of it
// on a screen that is there.
#pragma once

#include <QSize>

class QWidget;

namespace ostrake {

// Resizes window to wanted, bounded by the available area of the screen it lies on (the
// primary screen when it lies on none), and moves it so that its frame lies within that area.
void FitWindowToScreen(QWidget& window, QSize wanted);

}  // namespace ostrake
