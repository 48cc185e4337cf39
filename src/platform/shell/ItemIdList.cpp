/*
 * Keeps a register of live memory blocks and builds and reads item-ID lists inside them. Alloc
 * records each block's start and size, BytesFrom turns a pointer into the bytes left in its block,
 * and ReadItems walks only within those bytes. In the other direction, EncodeItem makes the bytes
 * of single items and CreateIdList joins them into one block with a terminator. A mutex guards the
 * register alone, not the contents of the blocks.
 */
#include "platform/shell/ItemIdList.h"

#include <cstring>
#include <new>

namespace platform {

void* Malloc::Alloc(size_t size) {
    if (size > kMaxAllocation) {
        return nullptr;
    }
    // A zero-byte request still gets a distinct block, as the system's does.
    auto* block = new (std::nothrow) uint8_t[size == 0 ? 1 : size];
    if (!block) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    // The requested size is recorded, not the one byte really allocated for a zero-byte request,
    // so BytesFrom yields nothing for such a block.
    blocks_.emplace(block, size);
    return block;
}

void Malloc::Free(void* block) {
    if (!block) {
        return;
    }
    auto* start = static_cast<uint8_t*>(block);
    {
        std::lock_guard lock(mutex_);
        auto it = blocks_.find(start);
        if (it == blocks_.end()) {
            return;
        }
        // The entry must go before the memory does. Otherwise another thread could be given the
        // same address by new, and its emplace would leave the old entry in place.
        blocks_.erase(it);
    }
    delete[] start;
}

size_t Malloc::LiveBlocks() const {
    std::lock_guard lock(mutex_);
    return blocks_.size();
}

std::span<const uint8_t> Malloc::BytesFrom(const void* p) const {
    if (!p) {
        return {};
    }
    auto* target = static_cast<const uint8_t*>(p);
    std::lock_guard lock(mutex_);
    // Finds the last block starting at or before p. With blocks at 100 (size 10) and 200, p = 105
    // finds 200, steps back to 100 and leaves 5 bytes; p = 110 has offset 10 and gives none.
    auto after = blocks_.upper_bound(target);
    if (after == blocks_.begin()) {
        return {};
    }
    const auto& [start, size] = *std::prev(after);
    std::span<const uint8_t> block(start, size);
    // Compare by distance, which is defined only once p is known to lie at or
    // after the start of this block.
    size_t offset = static_cast<size_t>(target - start);
    if (offset >= size) {
        return {};
    }
    return block.subspan(offset);
}

Malloc* SHGetMalloc() {
    static Malloc allocator;
    return &allocator;
}

void IdListFree::operator()(ITEMIDLIST* list) const {
    (allocator ? allocator : SHGetMalloc())->Free(list);
}

std::span<const uint8_t> IdListBytes(LPCITEMIDLIST list) {
    return SHGetMalloc()->BytesFrom(list);
}

namespace {

bool IsKnownKind(uint8_t kind) {
    return kind >= static_cast<uint8_t>(ItemKind::Computer) &&
           kind <= static_cast<uint8_t>(ItemKind::File);
}

// The item at offset whose count is cb (at least the header and the name's
// zero), or nullopt when it is damaged.
std::optional<ItemData> DecodeItem(const pix::ByteReader& list, size_t offset, uint16_t cb) {
    // Must come first: it keeps the reads and subtractions below in range. The smallest count, 4,
    // leaves a name of length 0.
    if (cb < kItemNameOffset + 1 || !list.contains(offset, cb)) {
        return std::nullopt;
    }
    auto kind = list.u8(offset + 2);
    auto last = list.u8(offset + cb - 1);
    if (!kind || !IsKnownKind(*kind) || !last || *last != 0) {
        return std::nullopt;
    }
    auto bytes = list.bytes().subspan(offset + kItemNameOffset, cb - kItemNameOffset - 1);
    std::string_view name(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (name.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    return ItemData{static_cast<ItemKind>(*kind), name, offset + kItemNameOffset};
}

}  // namespace

std::optional<std::vector<ItemRef>> ReadItems(LPCITEMIDLIST list) {
    pix::ByteReader reader(IdListBytes(list));
    std::vector<ItemRef> items;
    size_t offset = 0;
    // Ends on any input, since a decoded item moves offset on by at least 4 and a read past the
    // block fails.
    while (true) {
        auto cb = reader.u16(offset);
        if (!cb) {
            return std::nullopt;  // no terminator inside the block
        }
        if (*cb == 0) {
            return items;
        }
        auto item = DecodeItem(reader, offset, *cb);
        if (!item) {
            return std::nullopt;
        }
        items.push_back({offset, *item});
        offset += *cb;
    }
}

std::vector<uint8_t> EncodeItem(ItemKind kind, std::string_view name) {
    if (name.size() > kMaxItemNameBytes) {
        return {};
    }
    // The longest name allowed, 65531 bytes, gives 65535, which just fits the 16-bit count. A name
    // "usr" gives 7, stored as 07 00, low byte first.
    auto cb = static_cast<uint16_t>(kItemNameOffset + name.size() + 1);
    std::vector<uint8_t> item;
    item.reserve(cb);
    item.push_back(static_cast<uint8_t>(cb));
    item.push_back(static_cast<uint8_t>(cb >> 8));
    item.push_back(static_cast<uint8_t>(kind));
    item.insert(item.end(), name.begin(), name.end());
    item.push_back(0);
    return item;
}

LPITEMIDLIST CreateIdList(std::span<const std::vector<uint8_t>> items) {
    size_t size = 2;
    for (const auto& item : items) {
        // Written as a subtraction so that the sum cannot overflow; size never exceeds
        // kMaxAllocation, so the difference cannot wrap either.
        if (item.size() > kMaxAllocation - size) {
            return nullptr;
        }
        size += item.size();
    }
    auto* block = static_cast<uint8_t*>(SHGetMalloc()->Alloc(size));
    if (!block) {
        return nullptr;
    }
    std::span<uint8_t> out(block, size);
    size_t offset = 0;
    for (const auto& item : items) {
        std::memcpy(out.subspan(offset).data(), item.data(), item.size());
        offset += item.size();
    }
    // Alloc does not clear the block, so the terminator is written out. With no items it is the
    // whole list, the desktop.
    out[offset] = 0;
    out[offset + 1] = 0;
    return reinterpret_cast<LPITEMIDLIST>(block);
}

}  // namespace platform
