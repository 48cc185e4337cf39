#pragma once

// The record the icon pane builds from one entry line, and the row's caption.

#include <optional>
#include <string>
#include <string_view>

namespace iconpane {

struct TFoundFile {
    int Number = 0;
    int Kind = 0;
    int Bits = 0;
    int Width = 0;
    int Height = 0;
    std::string BaseName;
    std::string Path;
};

// Parses path|number|kind|bits|width|height|pane index, the six numbers from
// the end of the line, so that the path may hold "|"; the pane index is
// checked but not kept. Nullopt when a field is missing or not a decimal
// integer.
std::optional<TFoundFile> ParseFoundFile(std::string_view entry);

// BaseName-Number(Height-Bits), for example shell32-1(32-4); a cursor image
// has a C before its number: user32-C105(32-1).
std::string FoundFileCaption(const TFoundFile& file);

}  // namespace iconpane
