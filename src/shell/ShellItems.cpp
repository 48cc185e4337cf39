/*
 * Measures, joins and queries shell item ID lists: runs of items that each begin with a 16-bit
 * byte count, closed by a two-byte zero terminator. GetIDListSize does the bounded walk that
 * joining relies on to strip terminators. New lists come from a shell allocator and carry it in
 * their deleter, so the returned pointer frees the block with the allocator that made it. Names,
 * attributes and icons are asked of the shell.
 */
#include "shell/ShellItems.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "base/ByteReader.h"
#include "platform/shell/FileInfo.h"

namespace shell {

namespace {

// The bytes of the items of list, terminator excluded (none for null).
std::span<const uint8_t> ItemBytes(LPCITEMIDLIST list) {
    size_t size = GetIDListSize(list);
    // A null list measures 0, so this test also keeps the subtraction below from wrapping around.
    if (size < 2) {
        return {};
    }
    return platform::IdListBytes(list).first(size - 2);
}

// parent's items, then child's items, then the terminator, in a block from
// allocator.
ItemIdListPtr Join(platform::Malloc* allocator, LPCITEMIDLIST parent, LPCITEMIDLIST child) {
    auto front = ItemBytes(parent);
    auto back = ItemBytes(child);
    size_t size = front.size() + back.size() + 2;
    auto* block = static_cast<uint8_t*>(allocator->Alloc(size));
    if (!block) {
        return nullptr;
    }
    std::span<uint8_t> out(block, size);
    // Zeroing the block supplies the terminator, as the copies leave the last two bytes untouched:
    // items of 20 and 30 bytes fill 50 of 52.
    std::fill(out.begin(), out.end(), uint8_t{0});
    std::copy(front.begin(), front.end(), out.begin());
    std::copy(back.begin(), back.end(), out.subspan(front.size()).begin());
    return ItemIdListPtr(reinterpret_cast<platform::ITEMIDLIST*>(block),
                         platform::IdListFree{allocator});
}

bool HasAttribute(const platform::ShellFolder* folder, LPCITEMIDLIST relative, uint32_t attribute) {
    if (!folder || !relative) {
        return false;
    }
    // Goes in as the mask of attributes asked for and comes back as the folder's answer, hence the
    // second test of the bit.
    uint32_t attributes = attribute;
    return folder->GetAttributesOf(std::span(&relative, 1), attributes) &&
           (attributes & attribute) != 0;
}

}  // namespace

// Steps over one item by its byte count, or gives null when the count overruns the bytes. A
// terminator's count of 0 yields the same address, so a walk must stop on that count, not on null.
LPCITEMIDLIST GetNextItemID(LPCITEMIDLIST item) {
    auto bytes = platform::IdListBytes(item);
    auto cb = pix::ByteReader(bytes).u16(0);
    if (!cb || *cb > bytes.size()) {
        return nullptr;
    }
    return reinterpret_cast<LPCITEMIDLIST>(bytes.subspan(*cb).data());
}

size_t GetIDListSize(LPCITEMIDLIST list) {
    if (!list) {
        return 0;
    }
    pix::ByteReader reader(platform::IdListBytes(list));
    size_t size = 0;
    while (true) {
        auto cb = reader.u16(size);
        // A count below 2 cannot cover its own field; 0 is the terminator. Stopping here also
        // guarantees progress, and the range check keeps a damaged count from leading past the
        // bytes.
        if (!cb || *cb < 2 || !reader.contains(size, *cb)) {
            break;
        }
        size += *cb;
    }
    // The terminator is added even when the walk stopped at damage; an empty list gives 2.
    return size + 2;
}

ItemIdListPtr AllocIDList(size_t size) {
    platform::Malloc* allocator = platform::SHGetMalloc();
    if (!allocator) {
        return nullptr;
    }
    auto* block = static_cast<uint8_t*>(allocator->Alloc(size));
    if (!block) {
        return nullptr;
    }
    // Zeroed memory of at least two bytes already reads as an empty list.
    std::memset(block, 0, size);
    return ItemIdListPtr(reinterpret_cast<platform::ITEMIDLIST*>(block),
                         platform::IdListFree{allocator});
}

ItemIdListPtr ConcatIDLists(LPCITEMIDLIST parent, LPCITEMIDLIST child) {
    platform::Malloc* allocator = platform::SHGetMalloc();
    return allocator ? Join(allocator, parent, child) : nullptr;
}

ItemIdListPtr ConcatIDListsWith(platform::Malloc* allocator, LPCITEMIDLIST parent,
                                LPCITEMIDLIST child) {
    return allocator ? Join(allocator, parent, child) : nullptr;
}

std::string StrRetToText(LPCITEMIDLIST list, const platform::STRRET& name) {
    switch (name.uType) {
        case platform::STRRET_WSTR:
            return platform::TextFromWide(name.pOleStr);
        case platform::STRRET_OFFSET: {
            // The name lies inside the item list itself, uOffset bytes from its start; without a
            // closing zero it ends with the list.
            auto bytes = platform::IdListBytes(list);
            if (name.uOffset >= bytes.size()) {
                return {};
            }
            auto text = bytes.subspan(name.uOffset);
            auto end = std::find(text.begin(), text.end(), uint8_t{0});
            return std::string(text.begin(), end);
        }
        case platform::STRRET_CSTR: {
            auto end = std::find(name.cStr.begin(), name.cStr.end(), '\0');
            return std::string(name.cStr.begin(), end);
        }
        default:
            return {};
    }
}

std::string GetItemDisplayName(const platform::ShellFolder* folder, LPCITEMIDLIST relative,
                               bool forParsing) {
    platform::STRRET name;
    uint32_t flags = forParsing ? platform::SHGDN_FORPARSING : platform::SHGDN_NORMAL;
    if (!folder || !folder->GetDisplayNameOf(relative, flags, name)) {
        return {};
    }
    return StrRetToText(relative, name);
}

bool IsFolderItem(const platform::ShellFolder* folder, LPCITEMIDLIST relative) {
    return HasAttribute(folder, relative, platform::SFGAO_FOLDER);
}

bool HasSubFolders(const platform::ShellFolder* folder, LPCITEMIDLIST relative) {
    return HasAttribute(folder, relative, platform::SFGAO_HASSUBFOLDER);
}

int GetItemIconIndex(LPCITEMIDLIST absolute, bool large, bool open) {
    uint32_t flags = platform::SHGFI_SYSICONINDEX | platform::SHGFI_ICON | platform::SHGFI_PIDL;
    if (open) {
        flags |= platform::SHGFI_OPENICON;
    }
    if (!large) {
        flags |= platform::SHGFI_SMALLICON;
    }
    platform::SHFILEINFOA info;
    platform::SHGetFileInfoA(absolute, 0, info, flags);
    info.hIcon.reset();  // only the index is wanted
    return info.iIcon;
}

}  // namespace shell
