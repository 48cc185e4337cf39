#pragma once

// The rows of the file list: listing a folder through the filter into
// PShellItem rows, reading a row's details again when it comes into view, the
// texts a row shows, and the type-ahead search over the rows.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "filelist/FileFilter.h"
#include "platform/shell/ItemIdList.h"
#include "platform/shell/ItemQueries.h"
#include "platform/shell/Namespace.h"

namespace filelist {

// One row of the file list. The listing fills it; the row owns its absolute
// and relative lists, which go with it.
struct PShellItem {
    platform::ShellFolder* Folder = nullptr;  // the listed folder; not owned
    platform::ItemIdListPtr AbsoluteIDList;   // the folder's list + RelativeIDList
    platform::ItemIdListPtr RelativeIDList;   // as the folder's enumerator gave it
    bool DetailsPending = true;
    std::string ParsingName;
    std::string DisplayName;
    std::string TypeName;
    std::string ModifiedText;
    int32_t IconIndex = 0;
    uint32_t SizeKB = 0;
    uint32_t Attributes = 0;
};

// The rows in display order; row i is list item i.
using FolderItemList = std::vector<std::unique_ptr<filelist::PShellItem>>;

// A folder that cannot be bound or read; what() is the system's text.
class ShellFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // The system's text of error, or when it has none the program's own
    // (german or english, as the shell speaks).
    ShellFailure(const platform::ShellError& error, std::string_view german,
                 std::string_view english);
};

// EnumObjects flags of a listing: folders, other objects and hidden ones.
inline constexpr uint32_t kListingContents =
    platform::SHCONTF_FOLDERS | platform::SHCONTF_NONFOLDERS | platform::SHCONTF_INCLUDEHIDDEN;

// Empties rows; each row's item-ID lists go with it.
void ClearFolderItems(FolderItemList& rows);

// The objects of folder (absolute list folderList) that pass the filter, one
// row each, in enumeration order. Throws ShellFailure when the folder cannot
// be enumerated. smallIconFlag is 1 or 0 (SHGFI_SMALLICON). With typesByContent
// the files whose names say nothing of their type are typed by their content
// at once (for a sort by type); else that waits until a row is shown.
FolderItemList ListFolderObjects(platform::ShellFolder& folder,
                                 const platform::ItemIdListPtr& folderList,
                                 const FilterRule& filter, int smallIconFlag,
                                 bool typesByContent = false);

// The type name and the file data of a row, as listing reads them (and as the
// row reads them again when it first comes into view).
void ReadTypeName(filelist::PShellItem& row, int smallIconFlag);
void ReadFileData(filelist::PShellItem& row);
// A file whose name says nothing of its type (no extension) gets the type name
// and picture of its content; other rows stay as they are. Reads the file's
// first bytes, so it is done only for rows that are shown.
void ReadTypeByContent(filelist::PShellItem& row);

// The texts and picture of a row as the list shows them.
struct ListItem {
    std::string caption;
    int imageIndex = 0;
    // Only in the details view: size, type, date, attributes.
    std::vector<std::string> columns;
};

// caption and picture of a row; with details also the four column texts.
ListItem RowListItem(const filelist::PShellItem& row, bool details);

// Type-ahead: the first row from start on (wrapping to row 0 when wrap is
// set) whose display name begins with text regardless of case; each row is
// looked at once at most. nullopt when none does.
std::optional<int> FindRowByPrefix(const FolderItemList& rows, const std::string& text, int start,
                                   bool wrap);

}  // namespace filelist
