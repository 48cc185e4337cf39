#include "iconpane/FoundFile.h"

#include <charconv>

#include "platform/paths/Paths.h"

namespace iconpane {

namespace {

// The fields after the path: number, kind, bits, width, height, pane index.
constexpr int kNumberFields = 6;
// The entry kind of a cursor image.
constexpr int kCursorKind = 2;

// Takes the text after the last "|" off the back of rest; nullopt when rest
// holds no "|".
std::optional<std::string_view> TakeLastField(std::string_view& rest) {
    auto bar = rest.rfind('|');
    if (bar == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view field = rest.substr(bar + 1);
    rest = rest.substr(0, bar);
    return field;
}

std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The file name without its last four characters (a dot and a three-letter
// extension); names of four characters or fewer give nothing.
std::string BaseNameOf(std::string_view path) {
    std::string_view name = platform::FileNameOf(path);
    return name.size() <= 4 ? std::string() : std::string(name.substr(0, name.size() - 4));
}

}  // namespace

// A path may hold "|" itself; the six fields after it are numbers, so they are
// read from the end of the line and the path is whatever stands before them.
std::optional<TFoundFile> ParseFoundFile(std::string_view entry) {
    int values[kNumberFields] = {};
    std::string_view rest = entry;
    for (int field = kNumberFields - 1; field >= 0; --field) {
        std::optional<std::string_view> text = TakeLastField(rest);
        std::optional<int> value = text ? ParseInt(*text) : std::nullopt;
        if (!value) {
            return std::nullopt;
        }
        values[field] = *value;
    }
    TFoundFile file;
    file.Path = std::string(rest);
    file.Number = values[0];
    file.Kind = values[1];
    file.Bits = values[2];
    file.Width = values[3];
    file.Height = values[4];
    file.BaseName = BaseNameOf(file.Path);
    return file;
}

std::string FoundFileCaption(const TFoundFile& file) {
    const char* marker = file.Kind == kCursorKind ? "C" : "";
    return file.BaseName + "-" + marker + std::to_string(file.Number) + "(" +
           std::to_string(file.Height) + "-" + std::to_string(file.Bits) + ")";
}

}  // namespace iconpane
