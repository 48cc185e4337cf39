#pragma once

// Where the main window opens: the stored frame position, unless it lies on no
// screen (a screen taken away, or a position stored by a faulty earlier run);
// then the window is pulled onto the nearest screen, so its title bar and
// tool bar can be reached.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace app {

// frame: the window's outer rectangle at its stored place; screens: the
// available areas of the screens. The position to open at: frame's own when
// its top left corner lies on a screen; otherwise, on the screen nearest to
// that corner, each coordinate outside the screen moved so that the window
// fits (the other stays).
QPoint PlaceOnScreens(const QRect& frame, const QList<QRect>& screens);

// The window's rectangle to open with, from stored values that may be out of
// all reason (a size of -500 or 99999999, a place far off): the size is
// limited to the available area of the screen nearest to frame's top left
// corner and is at least minimum (which wins where the two meet); then the
// place is PlaceOnScreens's for that size, so the title bar is on a screen.
// Without screens, frame is taken as it is apart from the minimum.
QRect FitOnScreens(const QRect& frame, const QSize& minimum, const QList<QRect>& screens);

}  // namespace app
