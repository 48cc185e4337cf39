#pragma once

// What every navigation step shares: the item-ID list routines and the name,
// attribute and icon queries on one object of the namespace.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/shell/ItemIdList.h"
#include "platform/shell/Namespace.h"
#include "platform/shell/ShellTypes.h"

namespace platform {

// The item after item: its address plus its byte count (the terminator gives
// itself). Null when item is null or its count runs past the end of its block.
LPCITEMIDLIST GetNextItemID(LPCITEMIDLIST item);

// 0 for null; otherwise 2 plus the byte counts of all items before the
// terminator, the size of the whole list. A damaged item (a count below 2 or
// past the end of the block) ends the walk as the terminator would.
size_t GetIDListSize(LPCITEMIDLIST list);

// A zero-filled block from the shell allocator, or null.
ItemIdListPtr AllocIDList(size_t size);

// A new list: the parent's items (null: none) followed by the whole child list.
// Null when the allocation fails.
ItemIdListPtr ConcatIDLists(LPCITEMIDLIST parent, LPCITEMIDLIST child);

// The same join with an allocator the caller holds, which also frees the
// result; a null list counts as empty. Null when the allocation fails.
ItemIdListPtr ConcatIDListsWith(Malloc* allocator, LPCITEMIDLIST parent,
                                LPCITEMIDLIST child);

// The text of a returned name: STRRET_WSTR converted to 8-bit text,
// STRRET_OFFSET read from inside list (the list the name was asked for),
// STRRET_CSTR from the record; empty for any other form.
std::string StrRetToText(LPCITEMIDLIST list, const STRRET& name);

// The object's display name (for-parsing name when forParsing); empty when the
// folder cannot name it.
std::string GetItemDisplayName(const ShellFolder* folder, LPCITEMIDLIST relative,
                               bool forParsing);

// True when the object is a folder.
bool IsFolderItem(const ShellFolder* folder, LPCITEMIDLIST relative);

// True when the object is a folder that holds folders (cheap: reads no more
// than the start of the folder).
bool HasSubFolders(const ShellFolder* folder, LPCITEMIDLIST relative);

// The object's index in the system image list, small or large, closed or open
// (0 when the shell cannot tell). Both sizes share one index space.
int GetItemIconIndex(LPCITEMIDLIST absolute, bool large, bool open);

}  // namespace platform
