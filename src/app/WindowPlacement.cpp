#include "app/WindowPlacement.h"

#include <algorithm>
#include <limits>

namespace app {

namespace {

// Squared distance from point to the nearest point of area (0 inside).
long long DistanceSquared(const QPoint& point, const QRect& area) {
    long long dx = point.x() < area.left()    ? area.left() - point.x()
                   : point.x() > area.right() ? point.x() - area.right()
                                              : 0;
    long long dy = point.y() < area.top()      ? area.top() - point.y()
                   : point.y() > area.bottom() ? point.y() - area.bottom()
                                               : 0;
    return dx * dx + dy * dy;
}

// A start outside [low, high] is moved so that length fits into the range
// from it (low when it does not fit at all); a start inside stays.
int PullInto(int start, int length, int low, int high) {
    if (start >= low && start <= high) {
        return start;
    }
    return std::max(low, std::min(start, high + 1 - length));
}

// The screen that holds corner, else the nearest one; null without screens.
const QRect* NearestScreen(const QPoint& corner, const QList<QRect>& screens) {
    const QRect* nearest = nullptr;
    long long best = std::numeric_limits<long long>::max();
    for (const QRect& screen : screens) {
        if (screen.isEmpty()) {
            continue;
        }
        long long distance = DistanceSquared(corner, screen);
        if (distance < best) {
            best = distance;
            nearest = &screen;
        }
    }
    return nearest;
}

}  // namespace

QPoint PlaceOnScreens(const QRect& frame, const QList<QRect>& screens) {
    const QPoint corner = frame.topLeft();
    const QRect* nearest = NearestScreen(corner, screens);
    if (nearest == nullptr || nearest->contains(corner)) {
        return corner;
    }
    return {PullInto(corner.x(), frame.width(), nearest->left(), nearest->right()),
            PullInto(corner.y(), frame.height(), nearest->top(), nearest->bottom())};
}

QRect FitOnScreens(const QRect& frame, const QSize& minimum, const QList<QRect>& screens) {
    QSize size = frame.size();
    if (const QRect* screen = NearestScreen(frame.topLeft(), screens)) {
        size = size.boundedTo(screen->size());
    }
    size = size.expandedTo(minimum);
    const QRect fitted(frame.topLeft(), size);
    return {PlaceOnScreens(fitted, screens), size};
}

}  // namespace app
