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

void OnSignal(int) {
    int saved = errno;
    char byte = 1;
    if (gWakeFd >= 0) {
        [[maybe_unused]] ssize_t written = ::write(gWakeFd, &byte, 1);
    }
    errno = saved;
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

CloseOnSignal::CloseOnSignal(QWidget* window) : window_(window) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    gWakeFd = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &CloseOnSignal::onSignal);

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: a second signal takes the system's action, which ends the
    // process even when the first one could not be served.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGTERM, &action, &previousTerm_);
    ::sigaction(SIGINT, &action, &previousInt_);
}

CloseOnSignal::~CloseOnSignal() {
    if (dialogsReplaced_) {
        platform::SetDialogService(previousDialogs_);
    }
    if (pipe_[0] < 0) {
        return;
    }
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    ::sigaction(SIGINT, &previousInt_, nullptr);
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

void CloseOnSignal::onSignal() {
    char buffer[64];
    while (::read(pipe_[0], buffer, sizeof buffer) > 0) {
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
}

}  // namespace app
