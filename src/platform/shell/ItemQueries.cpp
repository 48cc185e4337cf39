/*
 * Measures, steps through and joins item-ID lists, and asks shell folders for the names,
 * attributes and icons of items. Joining rests on GetIDListSize, which finds how many bytes of
 * whole items a list holds; Join copies those bytes from both lists into a new block. A display
 * name takes two steps: the folder fills a STRRET, then StrRetToText turns it into a string, for
 * which it may need the same list again.
 */
#include "platform/shell/ItemQueries.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "base/ByteReader.h"
#include "platform/shell/FileInfo.h"

namespace platform {

namespace {

// The bytes of the items of list, terminator excluded (none for null).
std::span<const uint8_t> ItemBytes(LPCITEMIDLIST list) {
    // Only null gives a size below 2. Otherwise size - 2 is the length of the whole items found,
    // which lies within the block even when the list is damaged.
    size_t size = GetIDListSize(list);
    if (size < 2) {
        return {};
    }
    return IdListBytes(list).first(size - 2);
}

// parent's items, then child's items, then the terminator, in a block from
// allocator.
ItemIdListPtr Join(Malloc* allocator, LPCITEMIDLIST parent, LPCITEMIDLIST child) {
    auto front = ItemBytes(parent);
    auto back = ItemBytes(child);
    size_t size = front.size() + back.size() + 2;
    auto* block = static_cast<uint8_t*>(allocator->Alloc(size));
    if (!block) {
        return nullptr;
    }
    std::span<uint8_t> out(block, size);
    // The fill supplies the two zero bytes of the terminator, which neither copy writes. Items of
    // 7 and 9 bytes make a block of 18, with bytes 16 and 17 left zero.
    std::fill(out.begin(), out.end(), uint8_t{0});
    std::copy(front.begin(), front.end(), out.begin());
    std::copy(back.begin(), back.end(), out.subspan(front.size()).begin());
    // The deleter carries the allocator, so the block goes back to the one it came from, also when
    // the caller named its own.
    return ItemIdListPtr(reinterpret_cast<ITEMIDLIST*>(block),
                         IdListFree{allocator});
}

bool HasAttribute(const ShellFolder* folder, LPCITEMIDLIST relative, uint32_t attribute) {
    if (!folder || !relative) {
        return false;
    }
    // The variable goes in holding the attribute asked about and is tested again after the call; a
    // failed call counts as not having it.
    uint32_t attributes = attribute;
    return folder->GetAttributesOf(std::span(&relative, 1), attributes) &&
           (attributes & attribute) != 0;
}

}  // namespace

LPCITEMIDLIST GetNextItemID(LPCITEMIDLIST item) {
    auto bytes = IdListBytes(item);
    auto cb = pix::ByteReader(bytes).u16(0);
    // On the terminator the count is 0 and the same pointer comes back, not null, so a loop must
    // test for a zero count itself.
    if (!cb || *cb > bytes.size()) {
        return nullptr;
    }
    return reinterpret_cast<LPCITEMIDLIST>(bytes.subspan(*cb).data());
}

size_t GetIDListSize(LPCITEMIDLIST list) {
    if (!list) {
        return 0;
    }
    pix::ByteReader reader(IdListBytes(list));
    size_t size = 0;
    while (true) {
        auto cb = reader.u16(size);
        // Stops at the terminator, but also at a count of 1 or one running past the block, so a
        // damaged list is measured up to its last whole item. The 2 added below is there even if
        // no terminator was found.
        if (!cb || *cb < 2 || !reader.contains(size, *cb)) {
            break;
        }
        size += *cb;
    }
    return size + 2;
}

ItemIdListPtr AllocIDList(size_t size) {
    Malloc* allocator = SHGetMalloc();
    if (!allocator) {
        return nullptr;
    }
    auto* block = static_cast<uint8_t*>(allocator->Alloc(size));
    if (!block) {
        return nullptr;
    }
    // Zeroed, a block of 2 bytes or more reads as an empty list until it is filled.
    std::memset(block, 0, size);
    return ItemIdListPtr(reinterpret_cast<ITEMIDLIST*>(block),
                         IdListFree{allocator});
}

ItemIdListPtr ConcatIDLists(LPCITEMIDLIST parent, LPCITEMIDLIST child) {
    Malloc* allocator = SHGetMalloc();
    return allocator ? Join(allocator, parent, child) : nullptr;
}

ItemIdListPtr ConcatIDListsWith(Malloc* allocator, LPCITEMIDLIST parent,
                                LPCITEMIDLIST child) {
    return allocator ? Join(allocator, parent, child) : nullptr;
}

std::string StrRetToText(LPCITEMIDLIST list, const STRRET& name) {
    switch (name.uType) {
        case STRRET_WSTR:
            return TextFromWide(name.pOleStr);
        case STRRET_OFFSET: {
            auto bytes = IdListBytes(list);
            // The offset counts from the start of list. For an item 07 00 05 "usr" 00, offset 3
            // gives "usr"; without a zero the text ends with the block.
            if (name.uOffset >= bytes.size()) {
                return {};
            }
            auto text = bytes.subspan(name.uOffset);
            auto end = std::find(text.begin(), text.end(), uint8_t{0});
            return std::string(text.begin(), end);
        }
        case STRRET_CSTR: {
            // The search is bounded by the array, so a text that fills it without a zero is taken
            // whole.
            auto end = std::find(name.cStr.begin(), name.cStr.end(), '\0');
            return std::string(name.cStr.begin(), end);
        }
        default:
            return {};
    }
}

std::string GetItemDisplayName(const ShellFolder* folder, LPCITEMIDLIST relative,
                               bool forParsing) {
    STRRET name;
    uint32_t flags = forParsing ? SHGDN_FORPARSING : SHGDN_NORMAL;
    if (!folder || !folder->GetDisplayNameOf(relative, flags, name)) {
        return {};
    }
    // The same item must be passed on, because a STRRET_OFFSET answer holds only a position inside
    // it.
    return StrRetToText(relative, name);
}

bool IsFolderItem(const ShellFolder* folder, LPCITEMIDLIST relative) {
    return HasAttribute(folder, relative, SFGAO_FOLDER);
}

bool HasSubFolders(const ShellFolder* folder, LPCITEMIDLIST relative) {
    return HasAttribute(folder, relative, SFGAO_HASSUBFOLDER);
}

int GetItemIconIndex(LPCITEMIDLIST absolute, bool large, bool open) {
    uint32_t flags = SHGFI_SYSICONINDEX | SHGFI_ICON | SHGFI_PIDL;
    if (open) {
        flags |= SHGFI_OPENICON;
    }
    if (!large) {
        flags |= SHGFI_SMALLICON;
    }
    SHFILEINFOA info;
    SHGetFileInfoA(absolute, 0, info, flags);
    info.hIcon.reset();  // only the index is wanted
    return info.iIcon;
}

}  // namespace platform
