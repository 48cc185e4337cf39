#include "iconpane/FoundFile.h"

#include <charconv>

#include "platform/paths/Paths.h"

namespace iconpane {

namespace {

// Takes the text up to the next "|" off the front of rest.
std::string_view TakeField(std::string_view& rest) {
    auto bar = rest.find('|');
    std::string_view field = rest.substr(0, bar);
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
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

std::optional<TFoundFile> ParseFoundFile(std::string_view entry) {
    if (entry.find('|') == std::string_view::npos) {
        return std::nullopt;
    }
    TFoundFile file;
    std::string_view rest = entry;
    file.Path = std::string(TakeField(rest));
    for (int* field : {&file.Number, &file.Kind, &file.Bits, &file.Width, &file.Height}) {
        auto value = ParseInt(TakeField(rest));
        if (!value) {
            return std::nullopt;
        }
        *field = *value;
    }
    file.BaseName = BaseNameOf(file.Path);
    return file;
}

std::string FoundFileCaption(const TFoundFile& file) {
    return file.BaseName + "-" + std::to_string(file.Number) + "(" + std::to_string(file.Height) +
           "-" + std::to_string(file.Bits) + ")";
}

}  // namespace iconpane
