#include "platform/shell/FileProgress.h"

#include <QApplication>
#include <QLocale>
#include <QProgressDialog>
#include <algorithm>
#include <limits>

#include "platform/paths/Paths.h"
#include "platform/ui/QtText.h"

namespace platform {

namespace {

int showDelay = 500;
int updateInterval = 40;

}  // namespace

void SetProgressTiming(int delay, int interval) {
    showDelay = delay;
    updateInterval = interval;
}

ProgressWindow::ProgressWindow(QWidget* parent, const std::string& title, bool germanTexts)
    : german_(germanTexts) {
    if (parent == nullptr) {
        parent = QApplication::activeWindow();
    }
    if (parent != nullptr) {
        owner_ = parent->window();
        ownerOpen_ = owner_->isVisible();
    }
    dialog_ = std::make_unique<QProgressDialog>(parent);
    // Closed without its button (rejected): the operation stops all the same.
    QObject::connect(dialog_.get(), &QDialog::rejected, [this] { rejected_ = true; });
    dialog_->setObjectName(QStringLiteral("FileProgress"));
    dialog_->setWindowTitle(ToQString(title));
    dialog_->setCancelButtonText(german_ ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setRange(0, 1000);
    dialog_->setMinimumWidth(420);
    // The dialog's own timing is not used: it would show the window early
    // when the first steps promise a long operation, and its timer, started
    // when the dialog is made, would show an empty window after a few seconds
    // even when the operation has long ended (over the box that reports its
    // error, say). At the minimum value the duration restarts that timer, which
    // then never fires.
    dialog_->setValue(0);
    dialog_->setMinimumDuration(std::numeric_limits<int>::max());
    started_.start();
}

ProgressWindow::~ProgressWindow() = default;

bool ProgressWindow::Cancelled() const {
    return dialog_->wasCanceled() || rejected_ ||
           (ownerOpen_ && (owner_.isNull() || !owner_->isVisible()));
}

void ProgressWindow::Finish() {
    finished_ = true;
    dialog_->hide();
}

bool ProgressWindow::Step(const ProgressState& state) {
    if (finished_ || (sinceUpdate_.isValid() && sinceUpdate_.elapsed() < updateInterval)) {
        return !Cancelled();
    }
    sinceUpdate_.start();
    if (!shown_ && started_.elapsed() >= showDelay) {
        shown_ = true;
        dialog_->show();
    }
    if (shown_) {
        Show(state);
    }
    // Until the window shows, the user's input waits: it would reach the
    // window whose operation is running.
    QCoreApplication::processEvents(dialog_->isVisible() ? QEventLoop::AllEvents
                                                         : QEventLoop::ExcludeUserInputEvents);
    return !Cancelled();
}

void ProgressWindow::Show(const ProgressState& state) {
    QLocale locale;
    auto size = [&](uint64_t bytes) {
        return locale.formattedDataSize(static_cast<qint64>(bytes), 1, QLocale::DataSizeSIFormat);
    };
    QString counts =
        german_
            ? QStringLiteral("%1 von %2 Objekten").arg(state.objectsDone).arg(state.objectsTotal)
            : QStringLiteral("%1 of %2 items").arg(state.objectsDone).arg(state.objectsTotal);
    if (state.bytesTotal > 0) {
        counts += QStringLiteral(", ") +
                  (german_ ? QStringLiteral("%1 von %2") : QStringLiteral("%1 of %2"))
                      .arg(size(state.bytesDone), size(state.bytesTotal));
    }
    dialog_->setLabelText(ToQString(FileNameOf(state.current)) + QLatin1Char('\n') + counts);
    int value = 0;
    if (state.bytesTotal > 0) {
        value = static_cast<int>(std::min<uint64_t>(state.bytesDone, state.bytesTotal) * 1000 /
                                 state.bytesTotal);
    } else if (state.objectsTotal > 0) {
        value = static_cast<int>(std::min(state.objectsDone, state.objectsTotal) * 1000 /
                                 state.objectsTotal);
    }
    dialog_->setValue(value);
}

}  // namespace platform
