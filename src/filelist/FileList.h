#pragma once

// The file list of the main window: the rows of the listed folder through the
// file-type filter, their details read as they come into view, type-ahead,
// the sort order with the header's arrows, the column widths and the
// selection. The rows are virtual: the model asks this class for them.

#include <QObject>
#include <QPixmap>
#include <QSize>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "filelist/FileIcons.h"
#include "filelist/FolderRows.h"
#include "platform/shell/ItemIdList.h"

class QHeaderView;

namespace platform {
class Registry;
class ShellFolder;
}  // namespace platform
namespace settings {
struct SettingsFields;
}

namespace filelist {

class FileListModel;
class ListViewControl;

class FileList final : public QObject {
    Q_OBJECT

public:
    // The filter mode and the user's extensions are read from fields at each
    // listing.
    FileList(ListViewControl* view, const settings::SettingsFields& fields,
             QObject* parent = nullptr);
    ~FileList() override;

    FileListModel* model() const { return model_; }

    // --- Listing ---------------------------------------------------------------
    // Binds the folder of the absolute list and lists it; raises ShellFailure
    // when it cannot be bound or read (nothing changes).
    void ListFolder(platform::ShellFolder& desktop, platform::LPCITEMIDLIST pidl);
    void PopulateIDList(const std::shared_ptr<platform::ShellFolder>& folder,
                        platform::LPCITEMIDLIST list);
    void ClearFolderItems();
    // The rows of the listed folder in display order (row i is list item i).
    const FolderItemList& rows() const { return FolderItems; }
    // Sets the listed folder (the desktop's at the start).
    void setCurrentFolder(std::shared_ptr<platform::ShellFolder> folder);

    // The extensions of modules the filter tests, and whether the list shows
    // the small pictures (the type names follow it).
    const std::string& moduleExtensions() const { return ModuleExtensions; }
    int smallIconFlag() const { return SmallIconFlag; }
    void setSmallIconFlag(int flag) { SmallIconFlag = flag; }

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
    int CompareRows(const shell::PShellItem& row1, const shell::PShellItem& row2) const;
    // A click on a column's header: the same column turns the direction, a new
    // one keeps it; the arrows follow. The caller lists the folder again.
    void sortByColumn(int column);
    int sortColumn() const { return SortColumn; }
    bool sortDescending() const { return SortDescending; }
    // The header's arrows: up for ascending, down for descending.
    void setSortArrows(const QPixmap& up, const QPixmap& down);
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

private:
    // Scrolls the views to their first row, fully left.
    void scrollHome();
    FilterRule currentFilterRule() const;

    ListViewControl* view_;
    const settings::SettingsFields& fields_;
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
    QPixmap arrowUp_;
    QPixmap arrowDown_;
    // The own pictures of modules and icon files.
    OwnFileIcons ownFileIcons_;
    int widestNameWidth_ = -1;  // of the current rows; -1 until measured
    // The listing's wait popup's click: the listing itself runs to its end.
    int listingPopupClicked_ = 0;
};

}  // namespace filelist
