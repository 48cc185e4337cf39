#pragma once

// TForm1, the main window: address bar, file-type filter, folder tree, file
// list and icon pane. Construction builds the window and its shell objects;
// FormCreate then loads the settings and the language; closing saves the
// screen settings.
//
// The window holds its controls and its handlers; the work is done by the
// subsystems it holds, each a class of its own: the folder tree with the
// address bar, the file list, the file operations, the icon pane (with the
// reading of icons and the folder search), the saving of icons, the update
// check. What several of them need and none owns, the language, is in the
// shared window state; what one part owns is asked of it or handed on as an
// argument. The handlers are defined in the files of this folder named after
// the part they serve.

#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/SystemVersion.h"
#include "filelist/ListViewControl.h"
#include "iconpane/PaneRows.h"
#include "platform/registry/Registry.h"
#include "platform/shell/ItemIdList.h"
#include "settings/SettingsStore.h"
#include "state/WindowState.h"

class QAction;
class QComboBox;
class QFrame;
class QHeaderView;
class QLabel;
class QListView;
class QMimeData;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class QTranslator;
class QTreeWidget;
class QTreeWidgetItem;

namespace filelist {
class FileList;
}
namespace fileops {
class FileOperations;
}
namespace foldertree {
class FolderTree;
}
namespace iconexport {
class IconSaving;
}
namespace iconpane {
class IconPane;
}
namespace update {
class UpdateCheck;
}

class TForm1 final : public QMainWindow, public settings::SettingsFields {
    Q_OBJECT

public:
    // Builds the window (construction), then runs FormCreate. The settings
    // come from the user's registry file; the installation folder is the
    // current directory at the first start.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // --- Layout -------------------------------------------------------------
    // Tool bar panel: the five buttons, then the filter.
    QFrame* Panel2 = nullptr;
    QWidget* CoolBar1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;  // " &Datei ", PopupMenu5
    QToolButton* ToolButton3 = nullptr;  // "&Bearbeiten", PopupMenu6
    QToolButton* ToolButton5 = nullptr;  // " &Ansicht ", PopupMenu7
    QToolButton* ToolButton6 = nullptr;  // "Optionen"
    QToolButton* ToolButton8 = nullptr;  // "Info"
    QWidget* Panel4 = nullptr;
    QLabel* Label2 = nullptr;        // "Dateifilter"
    QComboBox* ComboBox1 = nullptr;  // the file-type filter
    // The header's sort arrows: Image2 ascending (up), Image1 descending (down).
    QPixmap Image1;
    QPixmap Image2;
    // Address bar.
    QWidget* Panel5 = nullptr;
    QLabel* Label1 = nullptr;  // "Adresse"
    QComboBox* ComboBoxEx1 = nullptr;
    // Tree pane | file list and icon pane.
    QSplitter* Splitter2 = nullptr;
    QWidget* Panel3 = nullptr;
    QFrame* Panel8 = nullptr;             // the tree pane's title strip
    QLabel* Label17 = nullptr;            // "Ordner"
    QToolButton* SpeedButton1 = nullptr;  // "X"
    QTreeWidget* TreeView1 = nullptr;
    QWidget* Panel1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    filelist::ListViewControl* ListView1 = nullptr;  // the file list
    QWidget* IconPanePanel = nullptr;                // the strip above the icon pane, and the pane
    QWidget* PaneStrip = nullptr;
    QLabel* PaneSizeLabel = nullptr;
    QComboBox* PaneSizeFilter = nullptr;  // the pane's filter: sizes
    QLabel* PaneDepthLabel = nullptr;
    QComboBox* PaneDepthFilter = nullptr;  // the pane's filter: colour depths
    QLabel* PaneFilterCount = nullptr;     // how many icons the filter lets through
    QLabel* SearchProgressLine = nullptr;  // the folder search's counts
    QToolButton* SearchStopButton = nullptr;
    QListView* ListView2 = nullptr;   // the icon pane
    QPlainTextEdit* Memo1 = nullptr;  // hidden; holds the language file's line
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 4> StatusPanels{};

    // --- Menus --------------------------------------------------------------
    QMenu* PopupMenu5 = nullptr;  // " &Datei "
    QAction* SpeichernalsIcon2 = nullptr;
    QAction* SpeichernalsBitmap3 = nullptr;
    QAction* NeueVersionverfgbar1 = nullptr;
    QAction* Schlieen3 = nullptr;
    QMenu* PopupMenu6 = nullptr;  // "&Bearbeiten"
    QAction* Allesmarkieren3 = nullptr;
    QAction* Markierungumdrehen3 = nullptr;
    QMenu* PopupMenu7 = nullptr;  // " &Ansicht "
    QAction* GroeSymbole3 = nullptr;
    QAction* KleineSymbole3 = nullptr;
    QAction* Liste3 = nullptr;
    QAction* Details3 = nullptr;
    QAction* Ordner1 = nullptr;
    QMenu* PopupMenu1 = nullptr;  // the file list's menu without a selection
    QMenu* N1 = nullptr;          // "&Ansicht"
    QAction* GroeSymbole1 = nullptr;
    QAction* KleineSymbole1 = nullptr;
    QAction* Liste1 = nullptr;
    QAction* Details1 = nullptr;
    QAction* Aktualisieren1 = nullptr;
    QMenu* PopupMenu2 = nullptr;  // the icon pane's menu
    QAction* Speichern1 = nullptr;
    QAction* SpeichernalsBitmap1 = nullptr;
    QAction* SpeichernalsJPG1 = nullptr;
    QAction* SpeichernalsPNG1 = nullptr;
    QAction* Speichernunter1 = nullptr;
    QAction* SpeichernalsIconGruppe1 = nullptr;
    QAction* AuswahlalsIcon1 = nullptr;  // the selected images as one icon file
    QAction* Kopieren1 = nullptr;        // "Kopieren": the selected icons to the clipboard
    QAction* Allesmarkieren1 = nullptr;
    QAction* Markierungumdrehen1 = nullptr;
    QAction* Eigenschaften3 = nullptr;
    QAction* HintergrundfarbeBitmap1 = nullptr;

    // --- Shared members -----------------------------------------------------
    // (UserExtensions, FileFilterMode, SaveAsKind, DialogIndex, SaveColor,
    // SaveDir, InstallDir and ScanList come from settings::SettingsFields.)
    std::unique_ptr<platform::Registry> Registry;

    // --- Start-up -----------------------------------------------------------
    void FormCreate();
    void Language();
    // Qt's translations of its own dialogs for the chosen language.
    void LoadToolkitTranslations();

    // --- Settings -----------------------------------------------------------
    void SetDefaults();
    void GetScanList();
    void GetFileList();
    // Stores the file types, reloads them and lists the folder again.
    void SaveFileList(const std::vector<settings::FileTypeItem>& items);
    // The stored file types and scan options changed: they are loaded again
    // and the folder is listed again.
    void FileTypesChanged();
    void GetTempDir();
    void SaveTempDir(const std::string& folder);
    void FormClose();
    // True once the window has been closed (and the settings saved): long work
    // that lets events run stops at its next step, and the program entry does
    // not start the main loop any more.
    bool WindowClosed = false;
    // True when a close request came while the window was being built: the
    // building stopped there, the window is not whole and is never shown or
    // saved (WindowClosed is set too).
    bool StartUpStopped = false;

    // --- Window -------------------------------------------------------------
    void FormResize();
    void Splitter2Moved();
    void GroeSymbole1Click();
    void KleineSymbole1Click();
    void Liste1Click();
    void Details1Click();
    void SpeedButton1Click();
    void Ordner1Click();
    void Schlieen3Click();

    // --- Folder tree and address bar (FolderTreeHandlers.cpp) ---------------------
    void ConnectTreeHandlers();
    void TreeView1Expanding(QTreeWidgetItem* node);
    // Lists the selected node's folder and shows its path in the address bar.
    void TreeView1Click();
    void TreeView1KeyDown(int key);
    void TreeView1MouseMove(const QPoint& position);
    void ComboBoxEx1Click();
    // The folder picker, opening on startFolder (the current folder when
    // startFolder is empty); result keeps its text when the user cancels.
    void BrowseDirectory(std::string& result, const std::string& startFolder);

    // --- File list (FileListHandlers.cpp) ---------------------------------------------
    void ConnectFileListHandlers();
    void ComboBox1Click();
    void Aktualisieren1Click();
    void ListView1KeyDown(int key);
    void ListView1ColumnClick(int column);
    // Fills the icon pane with the icons of the selected files, in row order.
    void ListView1Click();
    void ListView1KeyUp();
    void ListView1DblClick();
    void ListView1Change();
    // "pixmarrow PATH": lists a folder, or a file's folder with the file
    // selected and its icons in the pane; a message for a missing path.
    void OpenPathArgument(const std::string& path);
    // The filter combo shows the filter the listing applies (FileFilterMode).
    void ShowAppliedFilter();
    // The filter stored at close instead of the combo's while a file named on
    // the command line is shown with every file listed; -1 when none.
    int FilterIndexToStore = -1;

    // --- Subsystems -----------------------------------------------------------
    // What the parts share: the language.
    state::WindowState* State = nullptr;
    // The folder tree and the address bar.
    foldertree::FolderTree* Tree = nullptr;
    // The file list's rows, order, columns and selection.
    filelist::FileList* Files = nullptr;
    // The context menus, deletes and renames of the tree and the file list.
    fileops::FileOperations* Operations = nullptr;
    // The icon pane: the icons read for the selection or a folder search, the
    // pane's rows and strip, its selection.
    iconpane::IconPane* Pane = nullptr;
    // Saving the selected icons, and handing them to other programs.
    iconexport::IconSaving* Saving = nullptr;

    // --- Icon pane -----------------------------------------------------------
    void ConnectIconPaneHandlers();
    // Row data: the row's record, caption and image index.
    std::optional<iconpane::PaneRow> ListView2Data(int row) const;
    void ListView2SelectItem();
    void ListView2Change();
    void ListView2ContextPopup();
    void ListView2KeyDown(int key);
    void Allesmarkieren1Click();
    void Markierungumdrehen1Click();
    void HintergrundfarbeBitmap1Click();
    void Eigenschaften3Click();

    // --- Saving icons -----------------------------------------------------------
    // The save dialog for the selected pane rows as icon files, bitmaps, JPEG
    // or transparent PNG pictures.
    void Speichern1Click();
    void SpeichernalsBitmap1Click();
    void SpeichernalsJPG1Click();
    void SpeichernalsPNG1Click();
    // The single "save as" of the first selected row through the Save dialog.
    void Speichernunter1Click();
    // The whole groups of the selected rows' images into a chosen folder.
    void SpeichernalsIconGruppe1Click();
    // The selected images as one icon file.
    void AuswahlalsIcon1Click();
    // "Kopieren" and Ctrl+C in the pane: the selected icons to the clipboard.
    void Kopieren1Click();

    // --- Online update -----------------------------------------------------------
    // "Neue Version verfügbar ?": the update check (Updates) runs it.
    void NeueVersionverfgbar1Click();

    // --- File operations and context menus (ContextMenuHandlers.cpp) ----------------------
    void ConnectFileOperationHandlers();
    // Without a selection the view menu's items and the listed folder's own,
    // else the shell menu of the selection.
    void ListView1ContextPopup(const QPoint& screenPoint);
    // position in the tree's viewport.
    void TreeView1ContextPopup(const QPoint& position);
    void LoeschenBaum(QWidget* view);
    void Umbenennen2Click();
    // "Search for Icons " on the file list's folder row and on the tree's node.
    void OrdnermitUnterordnernnachIconsscannen1Click();
    void BaumScan(QWidget* view);

    // --- Search for icons --------------------------------------------------------
    // Searches folder and every folder below it for files with icons; their
    // icons fill the pane as they are found, grouped by file.
    void SearchForIcons(const std::string& folder);
    // "pixmarrow --search FOLDER": lists the folder and searches it.
    void OpenSearchArgument(const std::string& folder);

    // --- Options ------------------------------------------------------------------
    void Optionen1Click();

    // --- Information -----------------------------------------------------------
    // The information dialog with the running system in words.
    void Info1Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Files dropped onto the window are opened (FileListHandlers.cpp).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asked between the steps of the start-up (see StartUpStopped).
    bool StopStartUp();
    void CreateLayout();
    void CreateToolBar();
    void CreateAddressBar();
    void CreatePanes();
    void CreateStatusBar();
    void CreateMenus();
    void CreateSortArrows();
    void ConnectHandlers();
    void SetViewStyle(filelist::ViewStyle style, int smallIconFlag);
    void ApplyScreenSettings(const settings::StoredScreenSettings& stored);
    void PlaceWindow(const QPoint& framePosition);
    // Where the frame goes when the window is first shown.
    std::optional<QPoint> WantedFramePosition;
    // Puts the frame at framePosition once the window manager has framed the
    // window (shortly after the first show).
    void KeepFramePosition(const QPoint& framePosition);
    void SetTreeWidth(int width);
    void SetIconPaneHeight(int height);
    settings::ScreenSettings CurrentScreenSettings();
    // The status texts written before the language was known, again.
    void RedoStatusTexts();
    // The shell speaks the window's language (names, type names, dates,
    // reasons); what it showed before the language was known is made again.
    void UseShellLanguage();
    // The shell's language before this window set it, given back at its end.
    bool ShellGermanBefore = false;
    std::unique_ptr<QTranslator> ToolkitTranslator;
    // The tree pane's width when it was last visible (stored while hidden).
    int ShownTreeWidth = 0;
    // The strip above the icon pane.
    void CreatePaneStrip();
    int PaneStripHeight() const;
    // A search's results and progress line go (a new selection or folder).
    void ForgetSearchResults();
    // The file list's selection when the search began: its icons are not read
    // again while the search's results are shown and it has not changed.
    std::optional<std::vector<int>> SearchSelection;
    void ReportFilesBeyondLimits(const std::vector<std::string>& paths);
    // The version check and the update download; its command waits while a
    // transfer runs.
    void CreateUpdateCheck();
    update::UpdateCheck* Updates = nullptr;
    // The system's version, detected at start-up and for the information dialog.
    app::RunningSystemVersion RunningSystem;
};
