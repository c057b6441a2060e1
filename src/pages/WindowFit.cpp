/*
 * Fits a window into a screen's free area, first bounding its size, then shifting its corner.
 */
#include "pages/WindowFit.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ostrake {

void FitWindowToScreen(QWidget& window, QSize wanted) {
    QScreen* pScreen = QGuiApplication::screenAt(window.frameGeometry().center());
    if (pScreen == nullptr) {
        pScreen = QGuiApplication::primaryScreen();
    }
    if (pScreen == nullptr) {
        window.resize(wanted);
        return;
    }
    const QRect area = pScreen->availableGeometry();
    // The frame (title bar, borders) around the window, as far as it is known yet.
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    // The minimum size comes last and so wins over the screen's bound.
    const QSize size = wanted.boundedTo(area.size() - frame).expandedTo(window.minimumSize());
    window.resize(size);
    const QSize outer = size + frame;
    QPoint corner = window.frameGeometry().topLeft();
    // QRect's right() is left + width - 1, hence the + 1. On an area from 0 to 1919, a frame 800
    // wide at 1500 moves to 1120; one wider than the area starts at its left edge.
    corner.setX(std::max(area.left(), std::min(corner.x(), area.right() + 1 - outer.width())));
    corner.setY(std::max(area.top(), std::min(corner.y(), area.bottom() + 1 - outer.height())));
    window.move(corner);
}

}  // namespace ostrake
