#pragma once

// Found-icon records for tests: written as their entry lines
// (path|number|kind|bits|width|height|index) for tables of cases, and the
// entry lines of a collection's records for comparing them as text.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "icons/IconSources.h"

namespace pixtest {

// The record an entry line describes, without image bytes. The six numbers
// are read from the end, so the path may hold "|"; png marks a PNG image.
inline icons::TFoundFile RecordOf(std::string_view entry, bool png = false) {
    int values[6] = {};
    std::string_view rest = entry;
    for (int field = 5; field >= 0; --field) {
        const size_t bar = rest.rfind('|');
        values[field] = std::atoi(std::string(rest.substr(bar + 1)).c_str());
        rest = rest.substr(0, bar == std::string_view::npos ? 0 : bar);
    }
    icons::TFoundFile found;
    found.Number = values[0];
    found.Kind = values[1];
    found.Bits = values[2];
    found.Width = values[3];
    found.Height = values[4];
    found.Index = values[5];
    found.Png = png;
    found.Source = icons::MakeIconSource(std::string(rest), nullptr);
    return found;
}

// The record a reading of the file gives for that number (a resource
// identifier's low 16 bits) and kind, with its image bytes; a record without
// image bytes (a lost source) when the reading gives none.
inline icons::TFoundFile RecordIn(const std::string& path, int number, int kind = 0) {
    if (icons::FileIcons read = icons::ReadFileIcons(path)) {
        for (icons::TFoundFile& found : read.value()) {
            if (static_cast<uint16_t>(found.Number) == static_cast<uint16_t>(number) &&
                found.Kind == kind) {
                return found;
            }
        }
    }
    return RecordOf(path + "|" + std::to_string(number) + "|" + std::to_string(kind) +
                    "|8|32|32|0");
}

inline std::vector<std::string> EntryLines(const icons::IconCollection& icons) {
    std::vector<std::string> lines;
    for (const icons::TFoundFile& found : icons.FoundIcons) {
        lines.push_back(icons::IconEntryOf(found));
    }
    return lines;
}

}  // namespace pixtest
