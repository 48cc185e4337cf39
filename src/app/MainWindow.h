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

#include "app/StartArguments.h"
#include "app/SystemVersion.h"
#include "filelist/ListViewControl.h"
#include "platform/registry/Registry.h"
#include "platform/shell/ItemIdList.h"
#include "settings/SettingsStore.h"
#include "state/WindowState.h"

class QAction;
class QComboBox;
class QFrame;
class QHeaderView;
class QLabel;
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
namespace iconpane {
class IconPane;
}
namespace settings {
class OptionsCommand;
}
namespace update {
class UpdateCheck;
}

class TForm1 final : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window (construction), then runs FormCreate and opens what
    // the command line named (a path, or a folder to search). The settings
    // come from the user's registry file; the installation folder is the
    // current directory at the first start.
    explicit TForm1(const app::StartArguments& arguments = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // True once the window has been closed (and the settings saved), or when
    // a close request came while it was being built: the program entry then
    // neither shows it nor starts the main loop.
    bool closed() const { return WindowClosed; }
    // The language of the window's texts: 1 German, 0 English.
    int germanTexts() const;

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
    // Tree pane | file list and icon pane.
    QSplitter* Splitter2 = nullptr;
    QWidget* Panel1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;  // hidden; holds the language file's line
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 4> StatusPanels{};

    // --- Menus --------------------------------------------------------------
    QMenu* PopupMenu5 = nullptr;  // " &Datei "
    QAction* SpeichernalsIcon2 = nullptr;
    QAction* SpeichernalsBitmap3 = nullptr;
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

    // --- Start-up -----------------------------------------------------------
    void FormCreate();
    void Language();
    // Qt's translations of its own dialogs for the chosen language.
    void LoadToolkitTranslations();

    // --- Settings -----------------------------------------------------------
    // The stored file types and scan options changed and were loaded again:
    // the filter they give is shown and the folder listed again.
    void FileTypesChanged();
    void FormClose();

    // --- Window -------------------------------------------------------------
    void Schlieen3Click();

    // --- Folder tree and address bar -----------------------------------------------
    // Lists the selected node's folder and shows its path in the address bar
    // (the tree's folderChosen).
    void TreeView1Click();

    // --- Opening paths ---------------------------------------------------------------
    // "pixmarrow PATH": lists a folder, or a file's folder with the file
    // selected and its icons in the pane; a message for a missing path.
    void OpenPathArgument(const std::string& path);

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
    // pane's rows, strip and menu, its selection, its saves.
    iconpane::IconPane* Pane = nullptr;

    // --- Search for icons --------------------------------------------------------
    // "pixmarrow --search FOLDER": lists the folder and searches it.
    void OpenSearchArgument(const std::string& folder);

    // --- Information -----------------------------------------------------------
    // The information dialog with the running system in words.
    void Info1Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Files dropped onto the window are opened (FileListHandlers.cpp).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // True once the window has been closed (and the settings saved): long work
    // that lets events run stops at its next step.
    bool WindowClosed = false;
    // True when a close request came while the window was being built: the
    // building stopped there, the window is not whole and is never shown or
    // saved (WindowClosed is set too).
    bool StartUpStopped = false;
    // Asked between the steps of the start-up (see StartUpStopped).
    bool StopStartUp();
    // Opens the command line's path or search folder.
    void OpenStartArguments(const app::StartArguments& arguments);
    // The command line's, until the window first shows.
    std::optional<app::StartArguments> PendingArguments;
    void CreateLayout();
    void CreateToolBar();
    void CreatePanes();
    void CreateStatusBar();
    void CreateMenus();
    void ConnectHandlers();
    void ApplyScreenSettings(const settings::StoredScreenSettings& stored);
    void PlaceWindow(const QPoint& framePosition);
    // Where the frame goes when the window is first shown.
    std::optional<QPoint> WantedFramePosition;
    // Puts the frame at framePosition once the window manager has framed the
    // window (shortly after the first show).
    void KeepFramePosition(const QPoint& framePosition);
    void SetIconPaneHeight(int height);
    settings::ScreenSettings CurrentScreenSettings();
    // The shell speaks the window's language (names, type names, dates,
    // reasons); what it showed before the language was known is made again.
    void UseShellLanguage();
    // The shell's language before this window set it, given back at its end.
    bool ShellGermanBefore = false;
    std::unique_ptr<QTranslator> ToolkitTranslator;
    // A search's results and progress line go (a new selection or folder).
    void ForgetSearchResults();
    // The version check and the update download; its command waits while a
    // transfer runs.
    void CreateUpdateCheck();
    update::UpdateCheck* Updates = nullptr;
    // The user's settings; the parts that read or change one get the store.
    std::unique_ptr<settings::SettingsStore> Store;
    // "Optionen": the options dialog over the stored file types.
    settings::OptionsCommand* Options = nullptr;
    // The system's version, detected at start-up and for the information dialog.
    app::RunningSystemVersion RunningSystem;
};
