#pragma once

// Closes a window when the process gets SIGTERM or SIGINT, as its close
// command does, so that the settings are saved when the desktop session ends
// or the user presses Ctrl+C. The signal handler only notes the request and
// writes a byte to a pipe; the window is closed on the UI thread when the pipe
// becomes readable, which happens wherever events run: in the main loop, in
// the event processing of a long reading, or in the loop of a message box or
// dialog. Open modal dialogs are dismissed first, so that a box waiting for an
// answer cannot keep the program alive, and the main loop is told to end, so
// that a window shown after the close (a progress window, a popup) cannot
// keep it running either. The first signal restores the system's action, so
// a second one ends the process even if the UI thread no longer processes
// events.
//
// The start-up, which runs no events, asks CloseRequested() between its
// steps and stops at the next one.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <csignal>

class QSocketNotifier;

namespace platform {
class DialogService;
}

namespace app {

// Catches SIGTERM and SIGINT from now on, before any window or application
// object exists: a request that comes this early is noted for
// CloseRequested(). Done again by CloseOnSignal; calling it twice is harmless.
void CatchCloseSignals();

// A close signal has arrived since the signals were caught.
bool CloseRequested();

class CloseOnSignal final : public QObject {
    Q_OBJECT

public:
    // One instance at a time; it restores the previous handlers when destroyed.
    // It may be made before the window (window null): a signal that arrives
    // while the window is being built closes it as soon as setWindow names it.
    explicit CloseOnSignal(QWidget* window = nullptr);
    ~CloseOnSignal() override;

    void setWindow(QWidget* window);

    // Serves a signal that arrived but whose byte has not been read yet, at
    // once: for the steps of the start-up that run no events.
    void closeIfRequested();

    // Called just before the application's main loop starts: from then on a
    // close also ends that loop (an exit asked for before it runs would
    // outlast it and end every later dialog at once).
    void endMainLoopOnClose() { endMainLoop_ = true; }

private:
    void onSignal();
    void closeWindow();

    QPointer<QWidget> window_;
    bool signalled_ = false;
    bool endMainLoop_ = false;
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    platform::DialogService* previousDialogs_ = nullptr;
    bool dialogsReplaced_ = false;
};

}  // namespace app
