#pragma once

// The strict text-to-number conversions of the settings: the whole text must
// be the number, or there is no number.

#include <optional>
#include <string>
#include <string_view>

namespace settings {

// Decimal integer with an optional sign ("03" is 3); nullopt for anything else,
// blanks included, and for values outside the 32-bit range.
std::optional<int> StrToInt(std::string_view text);

// Decimal number with an optional sign, fraction and exponent ("255", "1.5",
// "2e3"); nullopt for anything else and for infinities and NaN.
std::optional<double> StrToFloat(std::string_view text);

// The shortest text that StrToFloat reads back as the same number; whole
// numbers without a fraction ("16777215").
std::string FloatToStr(double value);

std::string IntToStr(int value);

}  // namespace settings
