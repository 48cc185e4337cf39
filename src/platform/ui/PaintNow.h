#pragma once

// Painting a widget that was just shown before work that keeps the
// user-interface thread busy.

class QWidget;

namespace platform {

// Lets the show and paint events of a widget shown a moment ago run, so that
// it is on the screen while the caller's work (a folder listing, which runs
// on this thread) blocks the thread. User input is excluded: no click or key
// runs a command in the middle of the caller's work. The one place outside
// the event loop where events are processed.
void PaintBeforeBlockingWork(QWidget* widget);

}  // namespace platform
