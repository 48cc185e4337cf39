#pragma once

// Item-ID lists in the shell's byte format and the shell allocator that owns
// them. Plain C++.
//
// A list is one memory block: items, each a 16-bit little-endian byte count
// that includes the count itself followed by the item's data, ended by a count
// of 0. The desktop is the list that holds only the terminator. The data of an
// item is ours: one item per step of the namespace, holding its kind and its
// name (see ItemKind).
//
// Every list lives in a block of the shell allocator. The allocator knows each
// block's extent, so that reading a list never runs past its block even when
// the counts inside are damaged.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteReader.h"

namespace platform {

// Only ever used through pointers to allocator blocks.
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

// The largest block the allocator gives out: far above any list of a real
// path, small enough that a damaged size cannot make us allocate without bound.
inline constexpr size_t kMaxAllocation = size_t{1} << 20;

// The shell allocator (IMalloc). It counts its live blocks so that tests can
// show that every list was freed.
class Malloc {
public:
    // A block of size bytes (not cleared), or null when the size is beyond
    // kMaxAllocation or memory is short.
    void* Alloc(size_t size);
    // Releases a block given out by Alloc; null and unknown pointers are
    // ignored, so a block freed twice does no harm.
    void Free(void* block);

    size_t LiveBlocks() const;

    // The bytes from p to the end of the live block that contains p; empty
    // when p lies in no live block.
    std::span<const uint8_t> BytesFrom(const void* p) const;

private:
    mutable std::mutex mutex_;
    std::map<const uint8_t*, size_t> blocks_;  // start -> size
};

// SHGetMalloc: the process's shell allocator.
Malloc* SHGetMalloc();

// Frees a list with the allocator that gave it out (the shell allocator when
// none is named).
struct IdListFree {
    Malloc* allocator = nullptr;
    void operator()(ITEMIDLIST* list) const;
};

// An item-ID list its holder owns: freed when the holder goes, so that no path
// out of a function (an exception included) loses it. Code outside the
// platform layer holds every list it owns this way.
using ItemIdListPtr = std::unique_ptr<ITEMIDLIST, IdListFree>;

// The bytes of the list or item at p up to the end of its block (empty for
// null or a pointer outside the allocator's blocks).
std::span<const uint8_t> IdListBytes(LPCITEMIDLIST list);

// What one item names. The name of Computer is empty; Drive, DesktopFolder and
// DesktopFile hold an absolute path; Folder and File hold one file name inside
// the folder named by the items before them.
enum class ItemKind : uint8_t {
    Computer = 1,       // the drives folder, on the desktop
    Drive = 2,          // "/" or a mounted volume, in Computer
    DesktopFolder = 3,  // the home folder or a folder of the desktop directory
    DesktopFile = 4,    // a file of the desktop directory
    Folder = 5,         // a folder inside a file-system folder
    File = 6,           // a file inside a file-system folder
};

// Item layout: count (u16), kind (u8), name bytes, 0.
inline constexpr size_t kItemNameOffset = 3;
inline constexpr size_t kMaxItemNameBytes = 0xFFFF - kItemNameOffset - 1;

struct ItemData {
    ItemKind kind = ItemKind::File;
    std::string_view name;  // points into the list
    size_t nameOffset = 0;  // of the name, counted from the start of the list
};

// One item of a list as read: its offset in the list and its decoded data.
struct ItemRef {
    size_t offset = 0;
    ItemData data;
};

// The items of a list, front to back. nullopt when an item is damaged (a count
// below the item header, a count past the end of the block, an unknown kind, a
// name without its zero). An empty vector is the desktop.
std::optional<std::vector<ItemRef>> ReadItems(LPCITEMIDLIST list);

// One item's bytes; empty when the name is too long for an item.
std::vector<uint8_t> EncodeItem(ItemKind kind, std::string_view name);

// A new list from the allocator holding the given encoded items and the
// terminator; null when the allocation fails.
LPITEMIDLIST CreateIdList(std::span<const std::vector<uint8_t>> items);

}  // namespace platform
