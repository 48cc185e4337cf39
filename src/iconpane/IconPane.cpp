#include "iconpane/IconPane.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QLoggingCategory>
#include <QTimer>
#include <QToolButton>
#include <iterator>

#include "filelist/FileFilter.h"
#include "filelist/Wait.h"
#include "iconpane/IconPaneModel.h"
#include "platform/paths/Paths.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UpdateLock.h"
#include "state/WindowState.h"

namespace iconpane {

Q_LOGGING_CATEGORY(lcTiming, "pixmarrow.timing", QtWarningMsg)

namespace {

// Notes (in the log category pixmarrow.timing, off unless asked for with
// QT_LOGGING_RULES="pixmarrow.timing.info=true") when the pane has painted
// its first tiles, for the benchmark of a start; then it goes.
class FirstTilesNote final : public QObject {
public:
    FirstTilesNote(QListView* view, const QAbstractItemModel* rows)
        : QObject(view), view_(view), rows_(rows) {
        view_->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && rows_->rowCount() > 0) {
            view_->viewport()->removeEventFilter(this);
            // Told once this paint is done.
            QTimer::singleShot(0, view_, [] { qCInfo(lcTiming, "first tiles painted"); });
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QListView* view_;
    const QAbstractItemModel* rows_;
};

// How often the search's counts are shown while nothing is found.
constexpr int kProgressIntervalMs = 200;

// The files the search shows: those "Alle Dateien mit Icons" lists, and icon
// libraries.
icons::FolderSearch::FileTest SearchedFiles() {
    auto extensions =
        std::make_shared<const std::string>(std::string(filelist::kModuleExtensions) + ",ICL");
    return [extensions](const std::string& path, std::shared_ptr<const pix::MappedFile>& file) {
        filelist::FilterRule rule;
        rule.mode = filelist::kFilesWithIcons;
        rule.moduleExtensions = *extensions;
        // The mapping made for the test goes on to the reading.
        rule.testIcons = [&file](const std::string& tested) {
            file = pix::MappedFile::openShared(tested);
            return file != nullptr && icons::IconCollection::TestIcons(tested, file);
        };
        return filelist::FileMatchesFilter(rule, filelist::FilterExtension(path), path);
    };
}

// Escape pressed anywhere in the window ends a running search. Watched for the
// whole program, since the key goes to whichever control has the focus; keys
// of other windows (dialogs) and keys while no search runs pass on.
class EscapeEndsSearch final : public QObject {
public:
    EscapeEndsSearch(IconPane* pane, QWidget* window)
        : QObject(pane), pane_(pane), window_(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !pane_->searchRunning()) {
            return false;
        }
        const auto* key = static_cast<const QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier ||
            widget == nullptr || widget->window() != window_) {
            return false;
        }
        pane_->stopSearch();
        return true;
    }

private:
    IconPane* pane_;
    QWidget* window_;
};

}  // namespace

IconPane::IconPane(QWidget* window, state::WindowState& state, settings::SettingsStore& settings)
    : QObject(window), window_(window), state_(state) {
    rows_ = new IconPaneModel(icons_, this);
    saving_ = new iconexport::IconSaving(window, state, settings);
    waitPopup_ = new filelist::WaitPopup(window);
    createPanel(window);
    connectControls();
    new EscapeEndsSearch(this, window_);
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(kProgressIntervalMs);
    connect(progressTimer_, &QTimer::timeout, this, [this] { showSearchProgress(); });
    setGermanTexts(state_.germanTexts());
    connect(&state_, &state::WindowState::languageChanged, this, &IconPane::setGermanTexts);
    if (lcTiming().isInfoEnabled()) {
        new FirstTilesNote(view_, rows_);
    }
}

IconPane::~IconPane() {
    // The workers end before the collection they read for goes.
    reading_.reset();
    search_.reset();
    // The view asks the rows until it goes; it must not find them half gone.
    if (view_) {
        view_->setModel(nullptr);
    }
}

void IconPane::showFilterCount() {
    filterCount_->setText(
        platform::ToQString(FilterCountText(rows_->rowCount(), rows_->itemCount(), germanTexts_)));
}

void IconPane::filterChanged() {
    PaneFilter filter;
    const auto sizeIndex = static_cast<size_t>(std::max(sizeFilter_->currentIndex(), 0));
    const auto depthIndex = static_cast<size_t>(std::max(depthFilter_->currentIndex(), 0));
    filter.size = kPaneFilterSizes.at(sizeIndex);
    filter.depth = kPaneFilterDepths.at(depthIndex);
    rows_->setFilter(filter);
}

// --- Reading -----------------------------------------------------------------------------

void IconPane::clearIcons() {
    rows_->setItemCount(0);
    icons_.clear();
    beyondLimits_.clear();
    withoutIcons_.clear();
    emit noIconsReason({});
}

void IconPane::empty() {
    // A reading still running would fill the pane again.
    if (reading_ && !search_) {
        reading_.reset();
        waitPopup_->close();
    }
    platform::UpdateLock lock(view_);
    rows_->setItemCount(0);
    emit noIconsReason({});
}

void IconPane::showIconsOf(std::vector<std::string> files) {
    if (closed_) {
        return;
    }
    forgetSearchResults();
    reading_.reset();
    clearIcons();
    if (files.empty()) {
        waitPopup_->close();
        return;
    }
    startReading(icons::IconReading::filesOf(std::move(files)));
    waitPopup_->showCentred(/*paintNow=*/false);
}

void IconPane::startReading(icons::IconReading::NextFiles nextFiles) {
    reading_ = std::make_unique<icons::IconReading>(std::move(nextFiles), [this] {
        // On the worker: the pane takes what was read between its events.
        QMetaObject::invokeMethod(
            this, [this] { takeReadIcons(); }, Qt::QueuedConnection);
    });
}

void IconPane::takeReadIcons() {
    if (!reading_) {
        return;  // a wake of a reading that has ended since
    }
    // Whether the reading had ended is asked before the portion is taken:
    // then the portion is all of the rest.
    const bool finished = reading_->finished();
    takePortion();
    if (finished) {
        endReading();
    } else if (search_) {
        showSearchProgress();
    } else {
        const icons::IconReading::FileProgress progress = reading_->fileProgress();
        waitPopup_->showProgress(progress.done, progress.total);
    }
}

void IconPane::takePortion() {
    icons::IconReading::Portion portion = reading_->take();
    beyondLimits_.insert(beyondLimits_.end(), portion.beyondLimits.begin(),
                         portion.beyondLimits.end());
    // A search reads only files that passed its test, and says nothing of
    // those that gave no icon after all.
    if (!search_) {
        withoutIcons_.insert(withoutIcons_.end(),
                             std::make_move_iterator(portion.withoutIcons.begin()),
                             std::make_move_iterator(portion.withoutIcons.end()));
    }
    if (!portion.records.empty()) {
        icons_.append(std::move(portion.records));
        rows_->growTo(icons_.IconCount);
    }
}

void IconPane::endReading() {
    reading_.reset();
    if (search_) {
        endSearch(/*stopped=*/false);
        return;
    }
    waitPopup_->close();
    emit noIconsReason(noIconsText());
    withoutIcons_.clear();
    const std::vector<std::string> beyondLimits = std::exchange(beyondLimits_, {});
    if (!beyondLimits.empty() && !closed_) {
        reportFilesBeyondLimits(beyondLimits);
    }
}

QString IconPane::noIconsText() const {
    if (icons_.IconCount > 0 || withoutIcons_.empty()) {
        return {};
    }
    const icons::IconReading::FileWithoutIcons& first = withoutIcons_.front();
    std::string text = first.reason.text();
    if (withoutIcons_.size() > 1) {
        text = std::string(platform::FileNameOf(first.path)) + ": " + text;
    }
    return platform::ToQString(text);
}

void IconPane::stopReading() {
    // Closed first: the end of a reading stopped here reports nothing.
    closed_ = true;
    if (search_) {
        stopSearch();
        return;
    }
    if (reading_) {
        reading_->stop();
        takeReadIcons();
        // The worker may take a moment to notice; the wait popup goes now,
        // with the window it belongs to.
        waitPopup_->close();
    }
}

// --- The search ---------------------------------------------------------------------------

void IconPane::searchFolder(const std::string& folder) {
    if (closed_) {
        return;
    }
    stopSearch();
    reading_.reset();
    waitPopup_->close();
    clearIcons();
    searchCounts_ = {};
    search_ = std::make_unique<icons::FolderSearch>(folder, SearchedFiles(), /*wake=*/nullptr);
    startReading([search = search_.get()](std::stop_token stop) {
        return search->waitForFound(std::move(stop));
    });
    searchState_ = kSearchRunning;
    stopButton_->show();
    progressTimer_->start();
    showSearchProgress();
    emit searchStarted();
}

void IconPane::stopSearch() {
    if (search_) {
        endSearch(/*stopped=*/true);
    }
}

void IconPane::endSearch(bool stopped) {
    // The reading asks the walk for files: it ends first, keeping what it read.
    if (reading_) {
        reading_->stop();
        takePortion();
        reading_.reset();
    }
    search_->stop();
    searchCounts_ = search_->counts();
    search_.reset();
    searchState_ = stopped ? kSearchStopped : kSearchFinished;
    progressTimer_->stop();
    stopButton_->hide();
    showSearchProgress();
}

void IconPane::showSearchProgress() {
    if (search_) {
        searchCounts_ = search_->counts();
    }
    SearchCounts counts;
    counts.folders = searchCounts_.folders;
    counts.files = searchCounts_.files;
    counts.icons = icons_.IconCount;
    counts.unreadableFolders = searchCounts_.unreadableFolders;
    progressLine_->setText(
        platform::ToQString(SearchProgressText(searchState_, counts, germanTexts_)));
}

void IconPane::forgetSearchResults() {
    stopSearch();
    searchState_ = kSearchNone;
    progressLine_->clear();
}

}  // namespace iconpane
