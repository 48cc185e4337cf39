#pragma once

// Small text helpers shared by the readers and the settings: UTF-8 output,
// UTF-16 surrogates, and ASCII case, which file extensions, resource names and
// registry names are compared in.

#include <cstdint>
#include <string>
#include <string_view>

namespace pix {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

void AppendUtf8(std::string& out, char32_t codePoint);

// A byte that continues a UTF-8 sequence (10xxxxxx): text is never cut before one.
inline bool IsUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

inline bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
inline char32_t CombineSurrogates(char32_t high, char32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

inline char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// text without the spaces, tabs, carriage returns and line feeds at its two
// ends; empty when it holds nothing else.
std::string_view TrimBlanks(std::string_view text);

// The number in decimal with the separator between groups of three digits
// ("65,530" in English, "65.530" in German).
std::string GroupedNumber(uint64_t value, char separator);

}  // namespace pix
