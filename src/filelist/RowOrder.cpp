#include "filelist/RowOrder.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "filelist/RowTexts.h"
#include "platform/ui/QtText.h"

namespace filelist {

namespace {

// What a column compares of a row, worked out once per row for a sort: the
// folder's order of the name, the upper-case type name or the date read back.
struct SortKey {
    std::optional<platform::IDListSortKey> name;
    std::string upperType;
    std::optional<int64_t> time;
};

SortKey MakeSortKey(const filelist::PShellItem& row, int column) {
    SortKey key;
    if (column == kNameColumn) {
        key.name.emplace(row.RelativeIDList.get());
    } else if (column == kTypeColumn) {
        key.upperType = platform::ToUtf8(platform::ToQString(row.TypeName).toUpper());
    } else if (column == kDateColumn) {
        key.time = ParseModifiedText(row.ModifiedText);
    }
    return key;
}

template <typename T>
int ThreeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The folder's result code carries the order in its low 16 bits.
int OrderOfResult(int code) {
    return static_cast<int16_t>(static_cast<uint16_t>(code & 0xFFFF));
}

// The folder's order of the two rows' lists (CompareIDs); a row without a
// folder has no order.
int CompareNames(const filelist::PShellItem& a, const filelist::PShellItem& b) {
    if (!a.Folder) {
        return 0;
    }
    return OrderOfResult(a.Folder->CompareIDs(0, a.RelativeIDList.get(), b.RelativeIDList.get()));
}

// The same from the rows' keys, without a collation per comparison.
int CompareNames(const filelist::PShellItem& a, const SortKey& keyA, const SortKey& keyB) {
    if (!a.Folder) {
        return 0;
    }
    return OrderOfResult(platform::CompareIDListKeys(*keyA.name, *keyB.name));
}

int CompareWithKeys(const filelist::PShellItem& a, const SortKey& keyA, const filelist::PShellItem& b,
                    const SortKey& keyB, const SortOrder& order) {
    const int sign = order.descending ? -1 : 1;
    switch (order.column) {
        case kNameColumn:
            return order.descending ? CompareNames(b, keyB, keyA) : CompareNames(a, keyA, keyB);
        case kSizeColumn:
            return sign * ThreeWay(a.SizeKB, b.SizeKB);
        case kTypeColumn:
            return sign * ThreeWay(keyA.upperType, keyB.upperType);
        case kDateColumn:
            if (!keyA.time || !keyB.time) {
                return 0;
            }
            return sign * ThreeWay(*keyA.time, *keyB.time);
        case kAttributeColumn:
            return -sign * ThreeWay(a.Attributes, b.Attributes);
        default:
            return 0;
    }
}

}  // namespace

int CompareRows(const filelist::PShellItem& a, const filelist::PShellItem& b, const SortOrder& order) {
    if (order.column == kNameColumn) {
        // One comparison: the folder's own costs less than making two keys.
        return order.descending ? CompareNames(b, a) : CompareNames(a, b);
    }
    return CompareWithKeys(a, MakeSortKey(a, order.column), b, MakeSortKey(b, order.column), order);
}

void SortFolderItems(FolderItemList& rows, const SortOrder& order) {
    std::vector<SortKey> keys;
    keys.reserve(rows.size());
    for (const auto& row : rows) {
        keys.push_back(MakeSortKey(*row, order.column));
    }
    std::vector<size_t> positions(rows.size());
    std::iota(positions.begin(), positions.end(), size_t{0});
    // A merge sort: unlike an introsort it never leaves the range when the
    // comparison is inconsistent, as it is for rows without a date.
    std::stable_sort(positions.begin(), positions.end(), [&](size_t i, size_t j) {
        return CompareWithKeys(*rows[i], keys[i], *rows[j], keys[j], order) < 0;
    });
    FolderItemList sorted;
    sorted.reserve(rows.size());
    for (size_t position : positions) {
        sorted.push_back(std::move(rows[position]));
    }
    rows = std::move(sorted);
}

}  // namespace filelist
