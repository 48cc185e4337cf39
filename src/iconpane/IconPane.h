#pragma once

// The icon pane as a subsystem of the main window: the icons read for the
// file list's selection or found by a folder search, the pane's rows over
// them, the strip above the pane (filter by size and colour depth, the
// search's progress line and Stop button), the pane's selection, its menu
// with the saves, the clipboard and the properties dialog.
//
// Icons are read off the window's thread (icons::IconReading) and arrive in
// portions; the window repaints and answers between them. A new selection, a
// search or the window's close ends the running reading at its next image.
// The pane builds and owns its controls (panel() for the window's layout);
// the window hears of changes through the signals.

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/IconSaving.h"
#include "iconpane/PaneRows.h"
#include "icons/FolderSearch.h"
#include "icons/IconReading.h"
#include "icons/IconSources.h"

class QAction;
class QComboBox;
class QLabel;
class QListView;
class QMenu;
class QTimer;
class QToolButton;
class QWidget;

namespace filelist {
class WaitPopup;
}
namespace settings {
class SettingsStore;
}
namespace state {
class WindowState;
}

namespace iconpane {

class IconPaneModel;

class IconPane final : public QObject {
    Q_OBJECT

public:
    // window: the main window, owner of the pane's dialogs and popup. The
    // texts follow the language of state; the saves keep their settings in
    // settings.
    IconPane(QWidget* window, state::WindowState& state, settings::SettingsStore& settings);
    ~IconPane() override;

    // The strip and the pane under it, for the window's layout.
    QWidget* panel() const { return panel_; }
    // The pane's own height (the stored one), and the panel's height for a
    // pane of viewHeight: the strip comes on top.
    int viewHeight() const;
    int panelHeightFor(int viewHeight) const;

    // The icons read, with their pictures.
    const icons::IconCollection& icons() const { return icons_; }
    // Row data: the row's record, caption and image index.
    std::optional<PaneRow> rowData(int row) const;

    // True while icons are read, for a selection or a search.
    bool reading() const { return reading_ != nullptr; }
    bool searchRunning() const { return search_ != nullptr; }

public slots:
    // --- Reading ---
    // Empties the pane and reads the icons of the files, in order; the wait
    // popup shows until the last file is read. A running search ends first.
    void showIconsOf(std::vector<std::string> files);
    // Empties the pane and searches folder and every folder below it for
    // files with icons (modules, icon files and libraries), reading their
    // icons as they are found.
    void searchFolder(const std::string& folder);
    // Ends a running search at once; the icons found stay.
    void stopSearch();
    // Ends any reading for good (the window closes); the icons read stay, and
    // no reading or search starts any more.
    void stopReading();
    // Ends a search and clears its progress line: its results go with it.
    void forgetSearchResults();
    // The pane shows no rows, and a reading of a selection ends; the icons
    // stay until the next reading.
    void empty();

    // --- Commands of the pane's menu (and of the window's menus) ---
    // The save dialog for the selected icons as icon files, bitmaps, JPEG or
    // transparent PNG pictures.
    void Speichern1Click();
    void SpeichernalsBitmap1Click();
    void SpeichernalsJPG1Click();
    void SpeichernalsPNG1Click();
    // The single "save as" of the first selected icon through the Save dialog.
    void Speichernunter1Click();
    // The whole groups of the selected icons into a chosen folder.
    void SpeichernalsIconGruppe1Click();
    // The selected images as one icon file.
    void AuswahlalsIcon1Click();
    // "Kopieren" and Ctrl+C in the pane: the selected icons to the clipboard.
    void Kopieren1Click();
    void Allesmarkieren1Click();
    void Markierungumdrehen1Click();
    void HintergrundfarbeBitmap1Click();
    // The properties dialog of the first selected icon.
    void Eigenschaften3Click();
    // The pane's menu at the mouse, with the items the selection allows.
    void ListView2ContextPopup();

signals:
    // The selection count for the status bar ("3 Icon(s) markiert"), also
    // again in a new language.
    void selectionCountChanged(const QString& text);
    // Why the files of the selection gave no icon, once their reading has
    // ended: the one file's reason, or with several files the first one's
    // after its name. An empty text when the pane is emptied, a reading
    // starts, or the selection gave icons. The reasons are English only.
    void noIconsReason(const QString& reason);
    // A folder search has begun.
    void searchStarted();
    // F5 in the pane: the folder is to be listed again.
    void listAgainRequested();

private:
    // --- The controls (IconPaneControls.cpp) ---
    void createPanel(QWidget* window);
    void createStrip();
    void createView();
    void createMenu();
    void connectControls();
    void setGermanTexts(int germanTexts);

    // --- The commands (PaneCommands.cpp) ---
    // The selected rows, and the icons of rows (sorted, each once) for a
    // command, with the pane's pictures.
    std::vector<int> selectedRows() const;
    iconexport::ChosenIcons chosenIcons(std::vector<int> rows) const;
    iconexport::ChosenIcons selectedIcons() const;
    // The selection count in the status bar, and the items it enables.
    void ListView2SelectItem();
    void ListView2Change();
    // One message for the icon files of a selection that are too large to
    // read, so that an empty pane has its reason.
    void reportFilesBeyondLimits(const std::vector<std::string>& paths);

    // --- Reading ---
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
    state::WindowState& state_;
    int germanTexts_ = 1;

    // The controls.
    QWidget* panel_ = nullptr;  // IconPanePanel
    QWidget* strip_ = nullptr;  // PaneStrip
    QLabel* sizeLabel_ = nullptr;
    QComboBox* sizeFilter_ = nullptr;
    QLabel* depthLabel_ = nullptr;
    QComboBox* depthFilter_ = nullptr;
    QLabel* filterCount_ = nullptr;  // how many icons the filter lets through
    QLabel* progressLine_ = nullptr;
    QToolButton* stopButton_ = nullptr;
    QPointer<QListView> view_;  // ListView2, which may go before the pane
    QMenu* menu_ = nullptr;     // PopupMenu2
    struct MenuActions {
        QAction* save = nullptr;           // Speichern1
        QAction* saveBitmap = nullptr;     // SpeichernalsBitmap1
        QAction* saveJpeg = nullptr;       // SpeichernalsJPG1
        QAction* savePng = nullptr;        // SpeichernalsPNG1
        QAction* saveAs = nullptr;         // Speichernunter1
        QAction* saveGroups = nullptr;     // SpeichernalsIconGruppe1
        QAction* saveAsOneIcon = nullptr;  // AuswahlalsIcon1
        QAction* copy = nullptr;           // Kopieren1
    } actions_;
    filelist::WaitPopup* waitPopup_ = nullptr;
    // Whether a selection count was shown: a new language shows it again.
    bool countShown_ = false;

    icons::IconCollection icons_;
    IconPaneModel* rows_ = nullptr;
    iconexport::IconSaving* saving_ = nullptr;

    // The reading and, for a search, the walk that gives it its files; the
    // reading goes first, as it asks the walk.
    std::unique_ptr<icons::FolderSearch> search_;
    std::unique_ptr<icons::IconReading> reading_;
    std::vector<std::string> beyondLimits_;
    std::vector<icons::IconReading::FileWithoutIcons> withoutIcons_;
    // Set once the window closes: nothing more is read or reported.
    bool closed_ = false;

    // How the last search stands, its last counts, and their display.
    int searchState_ = kSearchNone;
    icons::FolderSearchCounts searchCounts_;
    QTimer* progressTimer_ = nullptr;
};

}  // namespace iconpane
