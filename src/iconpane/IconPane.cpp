#include "iconpane/IconPane.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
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
#include "platform/ui/SelectedRows.h"
#include "platform/ui/UpdateLock.h"
#include "settings/Localisation.h"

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
icons::FolderSearch::FileTest SearchedFiles(const std::string& moduleExtensions) {
    auto extensions = std::make_shared<const std::string>(moduleExtensions + ",ICL");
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

// Every row of the pane as one selection range (none for an empty pane).
QItemSelection AllRows(const QAbstractItemModel& rows) {
    const int count = rows.rowCount();
    if (count == 0) {
        return {};
    }
    return QItemSelection(rows.index(0, 0), rows.index(count - 1, 0));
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

IconPane::IconPane(QWidget* window, const PaneControls& controls)
    : QObject(window), window_(window), controls_(controls) {
    rows_ = new IconPaneModel(icons_, this);
    rows_->setCaptionFont(controls_.view->font());
    controls_.view->setModel(rows_);
    connect(controls_.view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &IconPane::selectionChanged);
    connect(rows_, &QAbstractItemModel::modelReset, this, &IconPane::selectionChanged);
    connectStrip();
    if (lcTiming().isInfoEnabled()) {
        new FirstTilesNote(controls_.view, rows_);
    }
}

IconPane::~IconPane() {
    // The workers end before the collection they read for goes.
    reading_.reset();
    search_.reset();
    // The view asks the rows until it goes; it must not find them half gone.
    controls_.view->setModel(nullptr);
}

void IconPane::connectStrip() {
    for (QComboBox* filter : {controls_.sizeFilter, controls_.depthFilter}) {
        connect(filter, &QComboBox::activated, this, [this] { filterChanged(); });
    }
    connect(controls_.stopButton, &QToolButton::clicked, this, [this] { stopSearch(); });
    // The count follows every change of the rows: a refill, a new filter,
    // icons arriving.
    connect(rows_, &QAbstractItemModel::modelReset, this, [this] { showFilterCount(); });
    connect(rows_, &QAbstractItemModel::rowsInserted, this, [this] { showFilterCount(); });
    new EscapeEndsSearch(this, window_);
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(kProgressIntervalMs);
    connect(progressTimer_, &QTimer::timeout, this, [this] { showSearchProgress(); });
}

void IconPane::setGermanTexts(int germanTexts) {
    germanTexts_ = germanTexts;
    auto pick = [this](std::string_view german, std::string_view english) {
        return platform::ToQString(settings::PickText(germanTexts_, german, english));
    };
    controls_.sizeLabel->setText(pick("Größe", "Size"));
    controls_.depthLabel->setText(pick("Farbtiefe", "Color depth"));
    controls_.stopButton->setText(pick("Anhalten", "Stop"));
    controls_.stopButton->setToolTip(pick("Suche anhalten (Esc)", "Stop the search (Esc)"));
    const QString all = pick("Alle", "All");
    auto fill = [&](QComboBox* combo, const auto& choices, auto textOf) {
        const int current = std::max(combo->currentIndex(), 0);
        combo->clear();
        for (int choice : choices) {
            combo->addItem(choice == 0 ? all : textOf(choice));
        }
        combo->setCurrentIndex(current);
    };
    fill(controls_.sizeFilter, kPaneFilterSizes,
         [](int size) { return QStringLiteral("%1 x %1").arg(size); });
    fill(controls_.depthFilter, kPaneFilterDepths, [](int depth) {
        return depth == kPngDepth ? QStringLiteral("PNG") : QStringLiteral("%1 Bit").arg(depth);
    });
    if (searchState_ != kSearchNone) {
        showSearchProgress();
    }
    showFilterCount();
}

void IconPane::showFilterCount() {
    controls_.filterCount->setText(
        platform::ToQString(FilterCountText(rows_->rowCount(), rows_->itemCount(), germanTexts_)));
}

void IconPane::setDragData(std::function<QMimeData*(const std::vector<int>& rows)> dragData) {
    rows_->dragData = std::move(dragData);
}

void IconPane::filterChanged() {
    PaneFilter filter;
    const auto sizeIndex = static_cast<size_t>(std::max(controls_.sizeFilter->currentIndex(), 0));
    const auto depthIndex = static_cast<size_t>(std::max(controls_.depthFilter->currentIndex(), 0));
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
        filelist::CloseWaitPopup();
    }
    platform::UpdateLock lock(controls_.view);
    rows_->setItemCount(0);
    emit noIconsReason({});
}

void IconPane::showIconsOf(std::vector<std::string> files) {
    forgetSearchResults();
    reading_.reset();
    clearIcons();
    if (files.empty()) {
        filelist::CloseWaitPopup();
        emit selectionRead({});
        return;
    }
    startReading(icons::IconReading::filesOf(std::move(files)));
    filelist::ShowWaitPopup(window_, &popupClicked_, /*paintNow=*/false);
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
        filelist::ShowWaitProgress(progress.done, progress.total);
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
    filelist::CloseWaitPopup();
    emit noIconsReason(noIconsText());
    withoutIcons_.clear();
    emit selectionRead(std::exchange(beyondLimits_, {}));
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
    if (search_) {
        stopSearch();
        return;
    }
    if (reading_) {
        reading_->stop();
        takeReadIcons();
        // The worker may take a moment to notice; the wait popup goes now,
        // with the window it belongs to.
        filelist::CloseWaitPopup();
    }
}

// --- The search ---------------------------------------------------------------------------

void IconPane::searchFolder(const std::string& folder, const std::string& moduleExtensions) {
    stopSearch();
    reading_.reset();
    filelist::CloseWaitPopup();
    clearIcons();
    searchCounts_ = {};
    search_ = std::make_unique<icons::FolderSearch>(folder, SearchedFiles(moduleExtensions),
                                                    /*wake=*/nullptr);
    startReading([search = search_.get()](std::stop_token stop) {
        return search->waitForFound(std::move(stop));
    });
    searchState_ = kSearchRunning;
    controls_.stopButton->show();
    progressTimer_->start();
    showSearchProgress();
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
    controls_.stopButton->hide();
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
    controls_.progressLine->setText(
        platform::ToQString(SearchProgressText(searchState_, counts, germanTexts_)));
}

void IconPane::forgetSearchResults() {
    stopSearch();
    searchState_ = kSearchNone;
    controls_.progressLine->clear();
}

// --- Rows and selection -------------------------------------------------------------------

std::optional<PaneRow> IconPane::rowData(int row) const {
    return rows_->rowData(row);
}

std::vector<int> IconPane::selectedRows() const {
    return platform::SelectedRows(*controls_.view->selectionModel());
}

std::vector<icons::TFoundFile> IconPane::selectedRecords() const {
    std::vector<icons::TFoundFile> records;
    for (int row : selectedRows()) {
        if (std::optional<PaneRow> data = rowData(row)) {
            records.push_back(std::move(data->file));
        }
    }
    return records;
}

void IconPane::selectAll() {
    controls_.view->setFocus();
    platform::UpdateLock lock(controls_.view);
    controls_.view->selectionModel()->select(AllRows(*rows_), QItemSelectionModel::Select);
}

void IconPane::invertSelection() {
    platform::UpdateLock lock(controls_.view);
    controls_.view->selectionModel()->select(AllRows(*rows_), QItemSelectionModel::Toggle);
}

}  // namespace iconpane
