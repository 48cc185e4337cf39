/*
 * Converts settings between text and numbers; ParseWhole does the strict parsing for both readers,
 * and the two writers produce text those readers accept.
 */
#include "settings/Conversions.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace settings {

namespace {

template <typename Number, typename... Format>
std::optional<Number> ParseWhole(std::string_view text, Format... format) {
    // from_chars takes no "+"; a sign before another sign is not a number.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-') || text.starts_with('+')) {
            return std::nullopt;
        }
    }
    Number value{};
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value, format...);
    // Trailing characters leave ptr short of end, so "12a" fails although from_chars read 12; a
    // lone "+" is empty by now.
    if (text.empty() || error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<int> StrToInt(std::string_view text) {
    return ParseWhole<int>(text);
}

std::optional<double> StrToFloat(std::string_view text) {
    std::optional<double> value = ParseWhole<double>(text, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", which are refused here.
    if (value && !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

std::string FloatToStr(double value) {
    char buffer[64];
    // Without a precision argument to_chars picks the shortest text that reads back exactly.
    auto [ptr, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

std::string IntToStr(int value) {
    return std::to_string(value);
}

}  // namespace settings
