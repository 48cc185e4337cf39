#pragma once

// A widget's painting held back for one bulk change (the controls' update
// lock), so that it repaints once when the change is done.

#include <QWidget>

namespace app {

class UpdateLock {
public:
    explicit UpdateLock(QWidget* widget) : widget_(widget), wasEnabled_(widget->updatesEnabled()) {
        widget_->setUpdatesEnabled(false);
    }
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;
    ~UpdateLock() { widget_->setUpdatesEnabled(wasEnabled_); }

private:
    QWidget* widget_;
    bool wasEnabled_;
};

}  // namespace app
