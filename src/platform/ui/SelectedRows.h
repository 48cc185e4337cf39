#pragma once

// The selected rows of a view: every row that a range of its selection
// touches, once each, in ascending order (a selection may hold overlapping
// ranges, and ranges in the order the user made them).

#include <QItemSelectionModel>
#include <set>
#include <vector>

namespace platform {

inline std::vector<int> SelectedRows(const QItemSelectionModel& selection) {
    std::set<int> rows;
    for (const QItemSelectionRange& range : selection.selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.insert(row);
        }
    }
    return {rows.begin(), rows.end()};
}

}  // namespace platform
