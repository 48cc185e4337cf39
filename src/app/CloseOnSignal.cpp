#include "app/CloseOnSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <cerrno>

#include "platform/ui/DialogService.h"

namespace app {

namespace {

volatile sig_atomic_t gWakeFd = -1;
volatile sig_atomic_t gCloseRequested = 0;

// The handlers before ours, given back when the last user of the signals goes.
struct CaughtSignals {
    bool installed = false;
    struct sigaction previousTerm {};
    struct sigaction previousInt {};
};

CaughtSignals& Caught() {
    static CaughtSignals caught;
    return caught;
}

void OnSignal(int) {
    int saved = errno;
    gCloseRequested = 1;
    char byte = 1;
    if (gWakeFd >= 0) {
        [[maybe_unused]] ssize_t written = ::write(gWakeFd, &byte, 1);
    }
    errno = saved;
}

void ReleaseSignals() {
    CaughtSignals& caught = Caught();
    if (caught.installed) {
        ::sigaction(SIGTERM, &caught.previousTerm, nullptr);
        ::sigaction(SIGINT, &caught.previousInt, nullptr);
        caught.installed = false;
    }
    gCloseRequested = 0;
}

// Ends the loops of every open modal dialog and message box; each returns as
// cancelled once control goes back to it. Bounded, in case a dialog refuses.
void DismissModalDialogs() {
    constexpr int kMaxDialogs = 64;
    for (int i = 0; i < kMaxDialogs; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        if (modal->isVisible()) {
            modal->hide();
        }
    }
}

}  // namespace

void CatchCloseSignals() {
    CaughtSignals& caught = Caught();
    if (caught.installed) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: a second signal takes the system's action, which ends the
    // process even when the first one could not be served.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGTERM, &action, &caught.previousTerm);
    ::sigaction(SIGINT, &action, &caught.previousInt);
    caught.installed = true;
}

bool CloseRequested() {
    return gCloseRequested != 0;
}

CloseOnSignal::CloseOnSignal(QWidget* window) : window_(window) {
    // A signal caught before this object keeps its place: the handler has
    // already given way to the system's action for the second one.
    CatchCloseSignals();
    signalled_ = CloseRequested();
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    gWakeFd = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &CloseOnSignal::onSignal);
}

CloseOnSignal::~CloseOnSignal() {
    if (dialogsReplaced_) {
        platform::SetDialogService(previousDialogs_);
    }
    ReleaseSignals();
    if (pipe_[0] < 0) {
        return;
    }
    gWakeFd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void CloseOnSignal::setWindow(QWidget* window) {
    window_ = window;
    if (signalled_) {
        closeWindow();
    }
}

void CloseOnSignal::closeIfRequested() {
    if (CloseRequested() && !signalled_) {
        onSignal();
    }
}

void CloseOnSignal::onSignal() {
    char buffer[64];
    while (pipe_[0] >= 0 && ::read(pipe_[0], buffer, sizeof buffer) > 0) {
    }
    signalled_ = true;
    closeWindow();
}

void CloseOnSignal::closeWindow() {
    if (window_ == nullptr) {
        return;
    }
    DismissModalDialogs();
    // Whatever runs on after the dismissed dialogs must not open new ones that
    // wait for an answer: from now on messages go to stderr and dialogs
    // answer as cancelled.
    if (!dialogsReplaced_) {
        previousDialogs_ = platform::SetDialogService(nullptr);
        dialogsReplaced_ = true;
    }
    window_->close();
    // The quit that the last window's close posts is taken back by any
    // window shown after it (a progress window, the wait popup of a listing
    // that the dismissed dialog's caller starts): the main loop and every
    // loop inside it end now instead, and later ones end at once.
    if (endMainLoop_) {
        QCoreApplication::exit(0);
    }
}

}  // namespace app
