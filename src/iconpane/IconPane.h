#pragma once

// The icon pane as a subsystem of the main window: the icons read for the
// file list's selection or found by a folder search, the pane's rows over
// them, the strip above the pane (filter by size and colour depth, the
// search's progress line and Stop button) and the pane's selection.
//
// Icons are read off the window's thread (icons::IconReading) and arrive in
// portions; the window repaints and answers between them. A new selection, a
// search or the window's close ends the running reading at its next image.
// The window owns the controls and hands them over; it hears of changes
// through the signals.

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "iconpane/PaneRows.h"
#include "icons/FolderSearch.h"
#include "icons/IconReading.h"
#include "icons/IconSources.h"

class QComboBox;
class QLabel;
class QListView;
class QMimeData;
class QTimer;
class QToolButton;
class QWidget;

namespace iconpane {

class IconPaneModel;

// The window's controls the pane works.
struct PaneControls {
    QListView* view = nullptr;
    QComboBox* sizeFilter = nullptr;
    QComboBox* depthFilter = nullptr;
    QLabel* sizeLabel = nullptr;
    QLabel* depthLabel = nullptr;
    QLabel* progressLine = nullptr;
    QLabel* filterCount = nullptr;  // how many icons the filter lets through
    QToolButton* stopButton = nullptr;
};

class IconPane final : public QObject {
    Q_OBJECT

public:
    // window: the main window, owner of the wait popup.
    IconPane(QWidget* window, const PaneControls& controls);
    ~IconPane() override;

    // The icons read, with their pictures, and the pane's rows over them.
    const icons::IconCollection& icons() const { return icons_; }
    IconPaneModel& rows() { return *rows_; }

    // --- Reading ---
    // Empties the pane and reads the icons of the files, in order; the wait
    // popup shows until the last file is read. A running search ends first.
    void showIconsOf(std::vector<std::string> files);
    // Empties the pane and searches folder and every folder below it for
    // files with icons (modules of moduleExtensions, icon files and
    // libraries), reading their icons as they are found.
    void searchFolder(const std::string& folder, const std::string& moduleExtensions);
    // Ends a running search at once; the icons found stay.
    void stopSearch();
    // Ends any reading (the window closes); the icons read stay.
    void stopReading();
    // Ends a search and clears its progress line: its results go with it.
    void forgetSearchResults();
    bool searchRunning() const { return search_ != nullptr; }
    // True while icons are read, for a selection or a search.
    bool reading() const { return reading_ != nullptr; }
    // The pane shows no rows, and a reading of a selection ends; the icons
    // stay until the next reading.
    void empty();

    // --- Rows and selection ---
    std::optional<PaneRow> rowData(int row) const;
    std::vector<int> selectedRows() const;
    // The records of the selected rows, in pane order.
    std::vector<icons::TFoundFile> selectedRecords() const;
    void selectAll();
    void invertSelection();

    // The texts of the strip in the language (GermanTexts).
    void setGermanTexts(int germanTexts);
    // What dragging rows out of the pane carries (the caller owns the data).
    void setDragData(std::function<QMimeData*(const std::vector<int>& rows)> dragData);

signals:
    void selectionChanged();
    // The reading of a selection has ended; the icon files it passed over as
    // beyond this program's limits.
    void selectionRead(const std::vector<std::string>& beyondLimits);
    // Why the files of the selection gave no icon, once their reading has
    // ended: the one file's reason, or with several files the first one's
    // after its name. An empty text when the pane is emptied, a reading
    // starts, or the selection gave icons. The reasons are English only.
    void noIconsReason(const QString& reason);

private:
    void connectStrip();
    void filterChanged();
    void showFilterCount();
    void clearIcons();
    void startReading(icons::IconReading::NextFiles nextFiles);
    // Takes what the reading has read into the pane, and ends it when done.
    void takeReadIcons();
    // The records and notes read since the last portion, into the pane.
    void takePortion();
    void endReading();
    // The reason the selection gave no icon, or an empty text.
    QString noIconsText() const;
    void endSearch(bool stopped);
    void showSearchProgress();

    QWidget* window_;
    PaneControls controls_;
    icons::IconCollection icons_;
    IconPaneModel* rows_ = nullptr;
    int germanTexts_ = 1;

    // The reading and, for a search, the walk that gives it its files; the
    // reading goes first, as it asks the walk.
    std::unique_ptr<icons::FolderSearch> search_;
    std::unique_ptr<icons::IconReading> reading_;
    std::vector<std::string> beyondLimits_;
    std::vector<icons::IconReading::FileWithoutIcons> withoutIcons_;
    int popupClicked_ = 0;  // the wait popup's click; the reading goes on

    // How the last search stands, its last counts, and their display.
    int searchState_ = kSearchNone;
    icons::FolderSearchCounts searchCounts_;
    QTimer* progressTimer_ = nullptr;
};

}  // namespace iconpane
