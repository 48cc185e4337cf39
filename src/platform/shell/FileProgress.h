#pragma once

// The progress window of long file operations: the object being worked on,
// the objects and bytes done of all, and a Cancel button that stops the
// operation at the next object. The window shows only once the operation has
// taken a while (half a second), so quick ones do not flash it; until then and
// while it is open, the program's events keep being handled, the window being
// modal to the one that started the operation. Closing either window (as a
// signal to end the program does) cancels too.

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/shell/FileCopy.h"

class QProgressDialog;

namespace platform {

class ProgressWindow final : public OperationProgress {
public:
    ProgressWindow(QWidget* parent, const std::string& title, bool germanTexts);
    ~ProgressWindow() override;
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    bool Step(const ProgressState& state) override;
    bool Cancelled() const;
    // The operation has ended: the window goes (before a report of its
    // errors, say) and does not show again.
    void Finish();

private:
    void Show(const ProgressState& state);  // label and bar

    std::unique_ptr<QProgressDialog> dialog_;
    QElapsedTimer started_;
    QElapsedTimer sinceUpdate_;
    bool shown_ = false;
    bool finished_ = false;
    bool german_;
    bool rejected_ = false;
    // The window the operation runs for, when it was open at the start.
    QPointer<QWidget> owner_;
    bool ownerOpen_ = false;
};

// How long an operation runs before its window shows (500 ms unless changed)
// and how often the window is brought up to date and events are handled
// (every 40 ms unless changed), in milliseconds.
void SetProgressTiming(int showDelay, int updateInterval);

}  // namespace platform
