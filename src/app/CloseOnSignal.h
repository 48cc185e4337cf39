#pragma once

// Closes a window when the process gets SIGTERM or SIGINT, as its close
// command does, so that the settings are saved when the desktop session ends
// or the user presses Ctrl+C. The signal handler only writes a byte to a pipe;
// the window is closed on the UI thread when the pipe becomes readable, which
// happens wherever events run: in the main loop, in the event processing of a
// long reading, or in the loop of a message box or dialog. Open modal dialogs
// are dismissed first, so that a box waiting for an answer cannot keep the
// program alive. The first signal restores the system's action, so a second
// one ends the process even if the UI thread no longer processes events.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <csignal>

class QSocketNotifier;

namespace platform {
class DialogService;
}

namespace app {

class CloseOnSignal final : public QObject {
    Q_OBJECT

public:
    // One instance at a time; it restores the previous handlers when destroyed.
    // It may be made before the window (window null): a signal that arrives
    // while the window is being built closes it as soon as setWindow names it.
    explicit CloseOnSignal(QWidget* window = nullptr);
    ~CloseOnSignal() override;

    void setWindow(QWidget* window);

    // A signal has arrived (whether or not a window was there to close).
    bool signalled() const { return signalled_; }

private:
    void onSignal();
    void closeWindow();

    QPointer<QWidget> window_;
    bool signalled_ = false;
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
    platform::DialogService* previousDialogs_ = nullptr;
    bool dialogsReplaced_ = false;
};

}  // namespace app
