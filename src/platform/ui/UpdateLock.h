#pragma once

// A widget's painting held back for one bulk change (the controls' update
// lock), so that it repaints once when the change is done.
//
// Locks nest: an inner lock on the same widget, or on a child of a locked
// widget, leaves the painting off when it ends, and the outermost lock turns
// it back on. What the lock remembers is whether the widget itself was
// switched off (Qt::WA_ForceUpdatesDisabled), not updatesEnabled(), which is
// also false inside a locked parent: restoring that would switch the child
// off for good.

#include <QPointer>
#include <QWidget>

namespace platform {

class UpdateLock {
public:
    explicit UpdateLock(QWidget* widget)
        : widget_(widget), wasLocked_(widget->testAttribute(Qt::WA_ForceUpdatesDisabled)) {
        widget->setUpdatesEnabled(false);
    }
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;
    ~UpdateLock() {
        if (widget_ && !wasLocked_) {
            widget_->setUpdatesEnabled(true);
        }
    }

private:
    QPointer<QWidget> widget_;  // null when the widget went during the change
    bool wasLocked_;
};

}  // namespace platform
