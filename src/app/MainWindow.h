#pragma once

// TForm1, the main window: a frame over the parts of the window. It builds the
// tool bar with its menus, the splitters and the status bar; each part builds
// its own widgets, menus, texts and dialogs, and the frame places them and
// connects their signals:
//
//   foldertree::FolderTree     the tree pane and the address bar
//   filelist::FileList         the file list, its filter, view styles and menu
//   fileops::FileOperations    the context menus, deletes, renames and pastes
//   iconpane::IconPane         the icon pane with its strip, menu, saves and
//                              the folder search
//   update::UpdateCheck        "Neue Version verfügbar ?"
//   settings::OptionsCommand   "Optionen"
//
// What several parts need is handed to them: the language
// (state::WindowState, with its change signal) and the user's settings
// (settings::SettingsStore). The frame itself lists the folder the tree
// chose, opens the paths a user names (command line, address bar, drop), and
// keeps the window's place and size.

#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/StartArguments.h"
#include "app/SystemVersion.h"

class QLabel;
class QMenu;
class QSplitter;
class QTranslator;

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
class SettingsStore;
struct ScreenSettings;
struct StoredScreenSettings;
}  // namespace settings
namespace state {
class WindowState;
}
namespace update {
class UpdateCheck;
}

class TForm1 final : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window and its parts, loads the settings and the language
    // (FormCreate); what the command line names (a path, or a folder to
    // search) opens once the window shows.
    explicit TForm1(const app::StartArguments& arguments = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // True once the window has been closed (and the settings saved), or when
    // a close request came while it was being built: the program entry then
    // neither shows it nor starts the main loop.
    bool closed() const { return WindowClosed; }
    // The language of the window's texts: 1 German, 0 English.
    int germanTexts() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Files dropped onto the window are opened (PathOpening.cpp).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // --- Start-up (MainWindow.cpp) ---------------------------------------------
    // Asked between the steps of the start-up: a close request stops it.
    bool StopStartUp();
    void FormCreate();
    // The texts of the window's text table in the chosen language.
    void Language();
    // Qt's translations of its own dialogs for the chosen language.
    void LoadToolkitTranslations();
    // The shell speaks the window's language (names, type names, dates,
    // reasons); what it showed before the language was known is made again.
    void UseShellLanguage();
    void ApplyScreenSettings(const settings::StoredScreenSettings& stored);

    // --- Layout (MainWindowLayout.cpp) ------------------------------------------
    void CreateLayout();
    QWidget* CreateToolBar();  // the tool panel
    void CreatePanes();
    void CreateStatusBar();
    // How the parts talk (MainWindow.cpp).
    void ConnectParts();

    // --- Place and size -----------------------------------------------------------
    void PlaceWindow(const QPoint& framePosition);
    // Puts the frame at framePosition once the window manager has framed the
    // window (shortly after the first show).
    void KeepFramePosition(const QPoint& framePosition);
    void SetIconPaneHeight(int height);
    settings::ScreenSettings CurrentScreenSettings();
    void FormClose();

    // --- The frame's commands -------------------------------------------------------
    // Lists the folder the tree chose and shows its path in the address bar
    // (PathOpening.cpp, with the paths a user opens).
    void TreeView1Click();
    // The same, with a failure of the listing reported in a message.
    void ListChosenFolder();
    // The stored file types changed and were loaded again: the filter they
    // give is shown and the folder listed again.
    void FileTypesChanged();
    // The information dialog (MainWindowLayout.cpp, beside its tool button).
    void Info1Click();
    // "pixmarrow PATH" (PathOpening.cpp): lists a folder, or a file's folder
    // with the file selected and its icons in the pane; a message for a
    // missing path.
    void OpenPathArgument(const std::string& path);
    // "pixmarrow --search FOLDER": lists the folder and searches it.
    void OpenSearchArgument(const std::string& folder);
    void OpenStartArguments(const app::StartArguments& arguments);

    // --- State ---------------------------------------------------------------------
    // Set at close (the settings saved): long work stops at its next step.
    bool WindowClosed = false;
    // A close request came while the window was being built: it is not
    // whole and is never shown or saved (WindowClosed is set too).
    bool StartUpStopped = false;
    // The command line's, until the window first shows.
    std::optional<app::StartArguments> PendingArguments;
    // Where the frame goes when the window is first shown.
    std::optional<QPoint> WantedFramePosition;
    // The shell's language before this window set it, given back at its end.
    bool ShellGermanBefore = false;
    std::unique_ptr<QTranslator> ToolkitTranslator;
    // The system's version, detected at start-up and for the information dialog.
    app::RunningSystemVersion RunningSystem;

    // --- Parts ---------------------------------------------------------------------
    state::WindowState* State = nullptr;
    std::unique_ptr<settings::SettingsStore> Store;
    foldertree::FolderTree* Tree = nullptr;
    filelist::FileList* Files = nullptr;
    fileops::FileOperations* Operations = nullptr;
    iconpane::IconPane* Pane = nullptr;
    update::UpdateCheck* Updates = nullptr;
    settings::OptionsCommand* Options = nullptr;

    // --- The frame's own controls ------------------------------------------------
    QSplitter* Splitter2 = nullptr;  // tree pane | file list and icon pane
    QSplitter* Splitter1 = nullptr;  // file list over the icon pane
    std::array<QLabel*, 4> StatusPanels{};
};
