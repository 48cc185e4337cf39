#pragma once

// The order of the file list: the comparison of two rows for each column and
// the sort of a listing with it.

#include "filelist/FolderRows.h"

namespace filelist {

// The columns of the file list.
enum Column { kNameColumn = 0, kSizeColumn, kTypeColumn, kDateColumn, kAttributeColumn };
inline constexpr int kColumnCount = 5;

// Which column the rows are sorted by, and in which direction.
struct SortOrder {
    int column = kNameColumn;
    bool descending = false;
};

// Negative when a comes first, positive when b does, 0 when they are equal.
// Name: the folder's own order (CompareIDs). Size: SizeKB. Type: the type
// names in upper case. Date: the date texts read back; a row whose text does
// not read back equals every other row. Attributes: larger values first while
// ascending, so that this column runs against the others.
int CompareRows(const filelist::PShellItem& a, const filelist::PShellItem& b, const SortOrder& order);

// Sorts the rows with CompareRows. Rows that compare equal keep no particular
// order; the sort stays safe when the comparison is not a strict order (rows
// without a date equal every row).
void SortFolderItems(FolderItemList& rows, const SortOrder& order);

}  // namespace filelist
