/*
 * Centres a copy of the window's frame rectangle, then moves the window there.
 */
#include "common/widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget *window) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    // For a window, move() takes the frame's corner, not the client area's.
    window->move(frame.topLeft());
}
