#pragma once

// Long file operations (a paste, a move to the trash) run on a worker thread
// behind a progress window: the object being worked on, the objects and bytes
// done of all, and a Cancel button. The worker hands its progress to the
// window's thread by queued calls and never touches a widget.
//
// The window shows only once the operation has taken a while (half a second),
// so quick ones do not flash it; until then the user's input to the program is
// set aside (it would reach the window whose operation is running), from then
// on the window is modal to the one that started the operation. Cancel, or
// closing either window (as a signal to end the program does), stops the
// worker at the next object or piece of a file; so does destroying the run
// (with the window that owns it), which waits for no more than that piece.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/shell/FileCopy.h"
#include "platform/shell/FileResult.h"

class QProgressBar;
class QProgressDialog;

namespace platform {

// The progress of a run as its worker sees it: Step hands the state on to the
// progress window and answers false once the run is to stop.
class WorkerProgress : public OperationProgress {
public:
    virtual bool Stopped() const = 0;
};

class FileOperationRun final : public QObject {
    Q_OBJECT

public:
    // The operation, run on the worker thread: plain C++ that reports to
    // progress and returns what it did.
    using Work = std::function<FileResult(WorkerProgress& progress)>;

    // Starts work on a worker thread, its progress window titled title over
    // parent (the active window when null). The run belongs to parent's
    // window (to the application without one) and deletes itself once it has
    // told its end.
    static FileOperationRun* Start(QWidget* parent, const std::string& title, bool germanTexts,
                                   Work work);
    ~FileOperationRun() override;
    FileOperationRun(const FileOperationRun&) = delete;
    FileOperationRun& operator=(const FileOperationRun&) = delete;

    // The run was told to stop: Cancel, or a window closed.
    bool cancelled() const { return stop_.load(); }

signals:
    // On the thread that started the run, once the worker is done and the
    // progress window has gone: what the operation did (a stop is a failure
    // too; cancelled() tells it).
    void finished(const platform::FileResult& result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Reporter;

    FileOperationRun(QWidget* parent, QObject* owner, const std::string& title, bool germanTexts);
    void Stop();
    void ShowWindow();
    void ShowProgress();  // the latest state the worker handed over
    void End();
    void Show(const ProgressState& state);  // label and bar

    QPointer<QProgressDialog> dialog_;
    QPointer<QProgressBar> bar_;  // the dialog's, set directly: its own setter runs events
    QPointer<QWidget> owner_;     // the window the operation runs for
    bool german_;
    bool shown_ = false;
    bool ended_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> reportPending_{false};
    std::mutex mutex_;  // guards latest_ and result_
    ProgressState latest_;
    FileResult result_;
    std::thread worker_;
};

// How long an operation runs before its window shows (500 ms unless changed),
// and a pause the worker makes at each step (none unless changed), in
// milliseconds: a test slows an operation down so that it can act while the
// operation runs.
void SetProgressTiming(int showDelay, int stepPause);

}  // namespace platform
