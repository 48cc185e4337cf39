#pragma once

// Closes a window when the process gets SIGTERM or SIGINT, as its close
// command does, so that the settings are saved when the desktop session ends
// or the user presses Ctrl+C. The signal handler only writes a byte to a pipe;
// the window is closed on the UI thread when the pipe becomes readable.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <csignal>

class QSocketNotifier;

namespace app {

class CloseOnSignal final : public QObject {
    Q_OBJECT

public:
    // One instance at a time; it restores the previous handlers when destroyed.
    explicit CloseOnSignal(QWidget* window);
    ~CloseOnSignal() override;

private:
    void closeWindow();

    QPointer<QWidget> window_;
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
};

}  // namespace app
