// The main window's search for icons in a folder tree, and the strip above the
// icon pane: the filter by size and colour depth, the search's progress line
// and its Stop button (Escape).
//
// A worker walks the folders and tests the files (icons::FolderSearch); the
// files it finds are read into the icon collection here, on the window's
// thread, in portions short enough to keep the window responsive.

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QTimer>
#include <QToolButton>

#include "app/MainWindow.h"
#include "filelist/FileFilter.h"
#include "iconpane/IconPaneModel.h"
#include "platform/paths/Paths.h"
#include "platform/shell/FileSystem.h"
#include "platform/ui/QtText.h"
#include "settings/Localisation.h"

namespace {

// How long one portion of reading found files may keep the window busy, and
// how often the counts are shown while nothing is found.
constexpr qint64 kReadingPortionMs = 30;
constexpr int kProgressIntervalMs = 200;

// The files the search shows: those "Alle Dateien mit Icons" lists, and icon
// libraries.
icons::FolderSearch::FileTest SearchedFiles(const std::string& moduleExtensions) {
    auto extensions = std::make_shared<const std::string>(moduleExtensions + ",ICL");
    return [extensions](const std::string& path) {
        filelist::FilterRule rule;
        rule.mode = filelist::kFilesWithIcons;
        rule.moduleExtensions = *extensions;
        rule.testIcons = &icons::IconCollection::TestIcons;
        return filelist::FileMatchesFilter(rule, filelist::FilterExtension(path), path);
    };
}

// Escape pressed anywhere in the window ends a running search. Watched for the
// whole program, since the key goes to whichever control has the focus; keys
// of other windows (dialogs) and keys while no search runs pass on.
class EscapeEndsSearch final : public QObject {
public:
    EscapeEndsSearch(TForm1* window, std::function<void()> stop)
        : QObject(window), window_(window), stop_(std::move(stop)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !window_->IconSearchRunning()) {
            return false;
        }
        const auto* key = static_cast<const QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier ||
            widget == nullptr || widget->window() != window_) {
            return false;
        }
        stop_();
        return true;
    }

private:
    TForm1* window_;
    std::function<void()> stop_;
};

}  // namespace

// --- The strip ------------------------------------------------------------------------

void TForm1::ConnectPaneStripHandlers() {
    for (QComboBox* filter : {PaneSizeFilter, PaneDepthFilter}) {
        connect(filter, &QComboBox::activated, this, [this] { PaneFilterChanged(); });
    }
    connect(SearchStopButton, &QToolButton::clicked, this, [this] { StopIconSearch(); });
    new EscapeEndsSearch(this, [this] { StopIconSearch(); });
    SearchProgressTimer = new QTimer(this);
    SearchProgressTimer->setInterval(kProgressIntervalMs);
    connect(SearchProgressTimer, &QTimer::timeout, this, [this] { ShowSearchProgress(); });
}

void TForm1::ShowPaneStripTexts() {
    auto pick = [this](std::string_view german, std::string_view english) {
        return platform::ToQString(settings::PickText(GermanTexts, german, english));
    };
    PaneSizeLabel->setText(pick("Größe", "Size"));
    PaneDepthLabel->setText(pick("Farbtiefe", "Color depth"));
    SearchStopButton->setText(pick("Anhalten", "Stop"));
    SearchStopButton->setToolTip(pick("Suche anhalten (Esc)", "Stop the search (Esc)"));
    const QString all = pick("Alle", "All");
    auto fill = [&](QComboBox* combo, const auto& choices, auto textOf) {
        const int current = std::max(combo->currentIndex(), 0);
        combo->clear();
        for (int choice : choices) {
            combo->addItem(choice == 0 ? all : textOf(choice));
        }
        combo->setCurrentIndex(current);
    };
    fill(PaneSizeFilter, iconpane::kPaneFilterSizes,
         [](int size) { return QStringLiteral("%1 x %1").arg(size); });
    fill(PaneDepthFilter, iconpane::kPaneFilterDepths, [](int depth) {
        return depth == iconpane::kPngDepth ? QStringLiteral("PNG")
                                            : QStringLiteral("%1 Bit").arg(depth);
    });
    if (SearchState != iconpane::kSearchNone) {
        ShowSearchProgress();
    }
}

void TForm1::PaneFilterChanged() {
    iconpane::PaneFilter filter;
    const auto sizeIndex = static_cast<size_t>(std::max(PaneSizeFilter->currentIndex(), 0));
    const auto depthIndex = static_cast<size_t>(std::max(PaneDepthFilter->currentIndex(), 0));
    filter.size = iconpane::kPaneFilterSizes.at(sizeIndex);
    filter.depth = iconpane::kPaneFilterDepths.at(depthIndex);
    IconPaneRows->setFilter(filter);
}

// --- The search ---------------------------------------------------------------------

void TForm1::OrdnermitUnterordnernnachIconsscannen1Click() {
    const std::vector<int> rows = SelectedFileRows();
    if (rows.empty() || static_cast<size_t>(rows.front()) >= FolderItems.size()) {
        return;
    }
    SearchForIcons(FolderItems[static_cast<size_t>(rows.front())]->ParsingName);
}

void TForm1::BaumScan(QWidget* /*view*/) {
    const std::string folder = SelectedFolderParsingName();
    if (!folder.empty() && folder[0] == '/') {
        SearchForIcons(folder);
    }
}

void TForm1::SearchForIcons(const std::string& folder) {
    StopIconSearch();
    // A reading of the file list's selection lets events run; the search
    // waits for no such reading and starts only outside one.
    if (IconsBeingRead || WindowClosed) {
        return;
    }
    SetIconPaneRowCount(0);
    Icons.clear();
    SearchFilesToRead.clear();
    SearchCounts = {};
    SearchSelection = SelectedFileRows();
    IconSearch =
        std::make_unique<icons::FolderSearch>(folder, SearchedFiles(ModuleExtensions), [this] {
            // On the worker: the window reads what was found between its events.
            QMetaObject::invokeMethod(
                this, [this] { TakeSearchResults(); }, Qt::QueuedConnection);
        });
    SearchState = iconpane::kSearchRunning;
    SearchStopButton->show();
    SearchProgressTimer->start();
    ShowSearchProgress();
}

void TForm1::TakeSearchResults() {
    if (!IconSearch) {
        return;  // a wake of a search that has ended since
    }
    // Whether the walk had ended is asked before the files are taken: then
    // they are all of them.
    const bool walked = IconSearch->finished();
    for (std::string& path : IconSearch->takeFound()) {
        SearchFilesToRead.push_back(std::move(path));
    }
    // The collection's own hooks serve the reading of a selection: here the
    // pane grows once per portion, and events run between portions.
    auto pendingEvents = std::exchange(Icons.processPendingEvents, nullptr);
    auto rowCount = std::exchange(Icons.setPaneRowCount, nullptr);
    auto progress = std::exchange(Icons.reportProgress, nullptr);
    QElapsedTimer portion;
    portion.start();
    while (!SearchFilesToRead.empty() && portion.elapsed() < kReadingPortionMs) {
        const std::string path = std::move(SearchFilesToRead.front());
        SearchFilesToRead.pop_front();
        Icons.GetAllIcons(path);
    }
    Icons.processPendingEvents = std::move(pendingEvents);
    Icons.setPaneRowCount = std::move(rowCount);
    Icons.reportProgress = std::move(progress);
    IconPaneRowCount = Icons.IconCount;
    IconPaneRows->growTo(Icons.IconCount);
    if (!SearchFilesToRead.empty()) {
        QMetaObject::invokeMethod(
            this, [this] { TakeSearchResults(); }, Qt::QueuedConnection);
    } else if (walked) {
        EndIconSearch(/*stopped=*/false);
        return;
    }
    ShowSearchProgress();
}

void TForm1::StopIconSearch() {
    if (IconSearch) {
        EndIconSearch(/*stopped=*/true);
    }
}

void TForm1::EndIconSearch(bool stopped) {
    IconSearch->stop();
    const icons::FolderSearchCounts counts = IconSearch->counts();
    IconSearch.reset();
    SearchFilesToRead.clear();
    SearchCounts = counts;
    SearchState = stopped ? iconpane::kSearchStopped : iconpane::kSearchFinished;
    SearchProgressTimer->stop();
    SearchStopButton->hide();
    ShowSearchProgress();
}

void TForm1::ShowSearchProgress() {
    if (IconSearch) {
        SearchCounts = IconSearch->counts();
    }
    iconpane::SearchCounts counts;
    counts.folders = SearchCounts.folders;
    counts.files = SearchCounts.files;
    counts.icons = Icons.IconCount;
    counts.unreadableFolders = SearchCounts.unreadableFolders;
    SearchProgressLine->setText(
        platform::ToQString(iconpane::SearchProgressText(SearchState, counts, GermanTexts)));
}

void TForm1::ForgetSearchResults() {
    StopIconSearch();
    SearchState = iconpane::kSearchNone;
    SearchSelection.reset();
    SearchProgressLine->clear();
}

// A path that is no folder is opened as "pixmarrow PATH" opens it, without a
// search; a missing one has its message.
void TForm1::OpenSearchArgument(const std::string& folder) {
    const std::string absolute = platform::AbsolutePath(folder);
    OpenPathArgument(folder);
    if (!WindowClosed && platform::IsFolderPath(absolute) &&
        SelectedFolderParsingName() == absolute) {
        SearchForIcons(absolute);
    }
}
