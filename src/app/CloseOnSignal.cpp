#include "app/CloseOnSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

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

}  // namespace

CloseOnSignal::CloseOnSignal(QWidget* window) : QObject(window), window_(window) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    gWakeFd = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &CloseOnSignal::closeWindow);

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTerm_);
    ::sigaction(SIGINT, &action, &previousInt_);
}

CloseOnSignal::~CloseOnSignal() {
    if (pipe_[0] < 0) {
        return;
    }
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    ::sigaction(SIGINT, &previousInt_, nullptr);
    gWakeFd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void CloseOnSignal::closeWindow() {
    char buffer[64];
    while (::read(pipe_[0], buffer, sizeof buffer) > 0) {
    }
    if (window_ != nullptr) {
        window_->close();
    }
}

}  // namespace app
