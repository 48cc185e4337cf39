#pragma once

// The file list of the main window: the list view of the listed folder's rows
// through the file-type filter, the filter bar, the list's background menu
// with the view styles, the sort order with the header's arrows, the column
// widths and the selection. The rows are virtual: the model asks this class
// for them, and their details are read as they come into view.
//
// Which folder is listed is the tree's; this class lists the folder it is
// given and asks for the listing to be done again (listAgainRequested) when
// the filter, the order or the user asks for it. The files the user chooses
// go out by filesChosen.

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "filelist/FileIcons.h"
#include "filelist/FolderRows.h"
#include "filelist/ListViewControl.h"
#include "platform/shell/ItemIdList.h"

class QAbstractItemView;
class QAction;
class QActionGroup;
class QComboBox;
class QHeaderView;
class QKeyEvent;
class QLabel;
class QMenu;
class QString;

namespace platform {
class Registry;
class ShellFolder;
}  // namespace platform
namespace settings {
class SettingsStore;
}
namespace state {
class WindowState;
}

namespace filelist {

class FileListModel;
class WaitPopup;

class FileList final : public QObject {
    Q_OBJECT

public:
    // Builds the list view ListView1, the filter bar Panel4 and the background
    // menu PopupMenu1 as widgets of window; the frame places the view and the
    // bar in its layout. The filter and the user's extensions are read from
    // store at each listing; the texts follow state's language.
    FileList(QWidget* window, settings::SettingsStore& store, state::WindowState& state);
    ~FileList() override;

    ListViewControl* view() const { return ListView1; }
    // Panel4: "Dateifilter" over the filter combo.
    QWidget* filterBar() const { return Panel4; }
    // PopupMenu1: the view styles and "Aktualisieren", shown on the list's
    // empty space.
    QMenu* backgroundMenu() const { return PopupMenu1; }
    // The view styles' items of the frame's "Ansicht" tool menu (GroeSymbole3
    // to Details3), ticked like the background menu's as the style changes.
    QList<QAction*> toolMenuViewItems() const;
    FileListModel* model() const { return model_; }

    // --- Listing ---------------------------------------------------------------
    // Binds the folder of the absolute list and lists it; raises ShellFailure
    // when it cannot be bound or read (nothing changes). A listing forgets the
    // selection a search began from.
    void ListFolder(platform::ShellFolder& desktop, const platform::ItemIdListPtr& pidl);
    void PopulateIDList(const std::shared_ptr<platform::ShellFolder>& folder,
                        const platform::ItemIdListPtr& list);
    void ClearFolderItems();
    // The rows of the listed folder in display order (row i is list item i).
    const FolderItemList& rows() const { return FolderItems; }
    // Sets the listed folder (the desktop's at the start).
    void setCurrentFolder(std::shared_ptr<platform::ShellFolder> folder);

    // The extensions of modules the filter tests, and whether the list shows
    // the small pictures (the type names follow it).
    const std::string& moduleExtensions() const { return ModuleExtensions; }
    int smallIconFlag() const { return SmallIconFlag; }

    // --- The filter ---------------------------------------------------------------
    // The combo shows the filter the listing applies (the stored one).
    void ShowAppliedFilter();
    // The file types changed in the options: the combo keeps the filter the
    // user chose (the listing applies it with the new types), and the next
    // listing selects again the selected rows it still lists.
    void fileTypesChanged();
    // A file named at the start is shown even when the filter hides it: this
    // start lists every file, and the filter chosen before is the one stored
    // at close until the user picks one. False when every file is listed
    // already (nothing changes).
    bool showAllFilesForThisStart();
    // The filter index stored at close.
    int filterIndexToStore() const;

    // --- Settings at start and close -----------------------------------------------
    // The stored view style; the small-icon flag follows it as at start.
    void applyStoredViewStyle(ViewStyle style);
    ViewStyle viewStyle() const { return ListView1->viewStyle(); }
    // The stored column widths, the saving of a width the user drags, and the
    // sort arrow.
    void restoreColumns();
    // The date column as wide as the dates of the shell's language.
    void fitDateColumn();

    // --- The virtual rows --------------------------------------------------------
    void ListView1DataHint(int first, int last);
    void FillItemDetails(int first, int last);
    ListItem ListView1Data(int index, bool details);
    std::optional<int> ListView1DataFind(const std::string& text, int start, bool wrap);
    // One size for the items of the icon and list styles: the large icons'
    // spacing, or wide enough for the widest name (invalid in details).
    QSize itemSize();
    // The width of the "Geändert am" column before the user sets one.
    int dateColumnWidth() const;

    // --- Columns and order -----------------------------------------------------------
    void GetColumnWidth(platform::Registry& registry);
    void WriteColumnWidth(platform::Registry& registry);
    // Saves the widths each time the user releases a divider of header.
    void FileListHook(QHeaderView* header, platform::Registry& registry);
    int CompareRows(const filelist::PShellItem& row1, const filelist::PShellItem& row2) const;
    // A click on a column's header: the same column turns the direction, a new
    // one keeps it; the arrows follow. The caller lists the folder again.
    void sortByColumn(int column);
    int sortColumn() const { return SortColumn; }
    bool sortDescending() const { return SortDescending; }
    void ClearSortArrows(int column);
    void SetSortArrow(int column, int direction);
    // The one arrow of the order the rows are in, on the sorted column.
    void showSortArrow();

    // --- Selection -------------------------------------------------------------------
    // The selected rows, ascending.
    std::vector<int> selectedRows() const;
    // The paths of the selected files (no folders, only file-system paths).
    std::vector<std::string> selectedFiles() const;
    bool isFolderRow(int row) const;
    std::optional<int> rowOfPath(const std::string& path) const;
    // Selects the one row, makes it current and scrolls to it.
    void selectRow(int row);
    // Selects these rows; the first becomes current and is scrolled to.
    void selectRows(const std::vector<int>& rows);
    void clearSelection();

public slots:
    // The view styles, from the background menu and the frame's "Ansicht".
    void GroeSymbole1Click();
    void KleineSymbole1Click();
    void Liste1Click();
    void Details1Click();
    // The user picked a filter: it is kept and the folder listed again.
    void ComboBox1Click();
    void Aktualisieren1Click();
    // The selected files are chosen (their icons are shown).
    void ListView1Click();
    // A file is opened with its application; a folder row is opened.
    void ListView1DblClick();
    // A folder search began: while the selection stays as it is now, a key
    // does not choose its files again.
    void noteSearchStarted();

signals:
    // The listed folder is to be listed again (filter, order, refresh).
    void listAgainRequested();
    void filesChosen(const std::vector<std::string>& files);
    // The folder row at path was opened: its folder is to be listed.
    void folderRowOpened(const std::string& path);
    // The user asked for the listed folder's parent folder.
    void parentFolderRequested();
    // The status text of the selection: "3 Objekt markiert ".
    void selectionCountChanged(const QString& text);

private:
    void createView(QWidget* window);
    void createFilterBar(QWidget* window);
    void createMenu(QWidget* window);
    // Four ticked-one-at-a-time items of the view styles, named names in the
    // order of ViewStyle.
    QActionGroup* createViewItems(QObject* parent, const std::array<const char*, 4>& names);
    // Ticks the items of the style shown.
    void markViewStyle();
    // The selected row in sight stays in sight when view is resized.
    void keepSelectionInView(QAbstractItemView* view, const QSize& oldSize);
    // Selects the rows of paths that the listing shows.
    void selectPaths(const std::vector<std::string>& paths);
    void connectView();
    void applyLanguage();
    void SetViewStyle(ViewStyle style, int smallIconFlag);
    // True when the key was taken.
    bool ListView1KeyDown(const QKeyEvent& key);
    void ListView1KeyUp();
    void ListView1ColumnClick(int column);
    void ListView1Change();
    // Scrolls the views to their first row, fully left.
    void scrollHome();
    FilterRule currentFilterRule() const;

    settings::SettingsStore& store_;
    state::WindowState& state_;
    ListViewControl* ListView1 = nullptr;
    QWidget* Panel4 = nullptr;
    QLabel* Label2 = nullptr;  // "Dateifilter"
    QComboBox* ComboBox1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* N1 = nullptr;                     // "&Ansicht"
    QActionGroup* viewItems_ = nullptr;      // in N1
    QActionGroup* toolViewItems_ = nullptr;  // in the frame's "Ansicht"
    // The listing's "Scanning . . ." popup, made at the first listing.
    QPointer<WaitPopup> popup_;
    FileListModel* model_ = nullptr;
    std::shared_ptr<platform::ShellFolder> CurrentFolder;
    FolderItemList FolderItems;
    std::string ModuleExtensions;
    int SmallIconFlag = 1;
    // The sort column and direction (column 0 ascending at every start), and
    // the column whose arrow shows.
    int SortColumn = 0;
    bool SortDescending = false;
    int LastSortColumn = 0;
    // The header's sort arrows: Image2 ascending (up), Image1 descending (down).
    QPixmap Image1;
    QPixmap Image2;
    // The own pictures of modules and icon files.
    OwnFileIcons ownFileIcons_;
    int widestNameWidth_ = -1;  // of the current rows; -1 until measured
    // The filter stored at close instead of the combo's while a file named at
    // the start is shown with every file listed; -1 when none.
    int FilterIndexToStore = -1;
    // The selection when a folder search began; see noteSearchStarted.
    std::optional<std::vector<int>> SearchSelection;
    // The paths selected when the file types changed, selected again by the
    // listing that follows.
    std::vector<std::string> selectionToKeep_;
    // Whether the selection's count has been shown (it is shown again in a
    // new language).
    bool countShown_ = false;
};

}  // namespace filelist
