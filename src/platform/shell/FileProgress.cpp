#include "platform/shell/FileProgress.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>

#include "platform/paths/Paths.h"
#include "platform/ui/QtText.h"

namespace platform {

namespace {

std::atomic<int> showDelay{500};
std::atomic<int> stepPause{0};

// The worker hands its state over at most this often.
constexpr std::chrono::milliseconds kUpdateInterval(40);

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

}  // namespace

void SetProgressTiming(int delay, int pause) {
    showDelay = delay;
    stepPause = pause;
}

// Runs on the worker thread: keeps the latest state for the window and asks
// the window's thread to show it, one request at a time.
class FileOperationRun::Reporter final : public WorkerProgress {
public:
    explicit Reporter(FileOperationRun& run) : run_(run) {}

    bool Step(const ProgressState& state) override {
        if (const int pause = stepPause.load(); pause > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        }
        const auto now = std::chrono::steady_clock::now();
        if (!run_.reportPending_.load() && now - lastReport_ >= kUpdateInterval) {
            lastReport_ = now;
            {
                std::lock_guard lock(run_.mutex_);
                run_.latest_ = state;
            }
            run_.reportPending_ = true;
            QMetaObject::invokeMethod(&run_, &FileOperationRun::ShowProgress, Qt::QueuedConnection);
        }
        return !Stopped();
    }

    bool Stopped() const override { return run_.stop_.load(); }

private:
    FileOperationRun& run_;
    std::chrono::steady_clock::time_point lastReport_{};
};

FileOperationRun* FileOperationRun::Start(QWidget* parent, const std::string& title,
                                          bool germanTexts, Work work) {
    if (parent == nullptr) {
        parent = QApplication::activeWindow();
    }
    QObject* owner =
        parent != nullptr ? static_cast<QObject*>(parent->window()) : QCoreApplication::instance();
    auto* run = new FileOperationRun(parent, owner, title, germanTexts);
    run->worker_ = std::thread([run, work = std::move(work)] {
        FileResult result;
        try {
            Reporter progress(*run);
            result = work(progress);
        } catch (const std::exception& error) {
            result = FileResult::failed(error.what());
        }
        {
            std::lock_guard lock(run->mutex_);
            run->result_ = std::move(result);
        }
        QMetaObject::invokeMethod(run, &FileOperationRun::End, Qt::QueuedConnection);
    });
    return run;
}

FileOperationRun::FileOperationRun(QWidget* parent, QObject* owner, const std::string& title,
                                   bool germanTexts)
    : QObject(owner), german_(germanTexts) {
    setObjectName(QStringLiteral("FileOperationRun"));
    if (parent != nullptr) {
        owner_ = parent->window();
        owner_->installEventFilter(this);
    }
    dialog_ = new QProgressDialog(parent);
    // Closed without its button (rejected): the operation stops all the same.
    connect(dialog_, &QProgressDialog::canceled, this, &FileOperationRun::Stop);
    connect(dialog_, &QDialog::rejected, this, &FileOperationRun::Stop);
    dialog_->setObjectName(QStringLiteral("FileProgress"));
    // The bar is set directly: the dialog's setValue handles events when the
    // dialog is modal, an event loop inside the one that shows the progress.
    bar_ = new QProgressBar;
    dialog_->setBar(bar_);
    dialog_->setWindowTitle(ToQString(title));
    dialog_->setCancelButtonText(german_ ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setRange(0, 1000);
    dialog_->setMinimumWidth(420);
    // The dialog's own timing is not used: it would show the window early
    // when the first steps promise a long operation, and its timer, started
    // when the dialog is made, would show an empty window after a few seconds.
    // At the minimum value the duration restarts that timer, which then never
    // fires.
    dialog_->setValue(0);
    dialog_->setMinimumDuration(std::numeric_limits<int>::max());
    // Until the window shows, the user's input is set aside.
    QCoreApplication::instance()->installEventFilter(this);
    QTimer::singleShot(showDelay.load(), this, &FileOperationRun::ShowWindow);
}

FileOperationRun::~FileOperationRun() {
    Stop();
    if (worker_.joinable()) {
        worker_.join();
    }
    delete dialog_.data();
}

bool FileOperationRun::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_.data() && event->type() == QEvent::Hide && !owner_->isVisible()) {
        Stop();
    }
    if (!shown_ && !ended_ && IsUserInput(event->type())) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void FileOperationRun::Stop() {
    stop_ = true;
}

void FileOperationRun::ShowWindow() {
    if (ended_ || shown_ || dialog_.isNull()) {
        return;
    }
    shown_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    dialog_->show();
    ProgressState state;
    {
        std::lock_guard lock(mutex_);
        state = latest_;
    }
    Show(state);
}

void FileOperationRun::ShowProgress() {
    ProgressState state;
    {
        std::lock_guard lock(mutex_);
        state = latest_;
    }
    reportPending_ = false;
    if (shown_ && !ended_ && !dialog_.isNull()) {
        Show(state);
    }
}

void FileOperationRun::End() {
    if (worker_.joinable()) {
        worker_.join();
    }
    ended_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    if (!owner_.isNull()) {
        owner_->removeEventFilter(this);
    }
    // The window goes before the end is told (a report of its errors, say).
    delete dialog_.data();
    FileResult result;
    {
        std::lock_guard lock(mutex_);
        result = std::move(result_);
    }
    emit finished(result);
    deleteLater();
}

void FileOperationRun::Show(const ProgressState& state) {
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
    bar_->setValue(value);
}

}  // namespace platform
