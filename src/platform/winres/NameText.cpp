/*
 * Decodes resource names in single forward passes that keep no state between calls, putting
 * replacement characters in place of malformed input instead of reporting an error.
 */
#include "platform/winres/NameText.h"

#include <array>
#include <cstdint>

#include "base/Text.h"

namespace winres::detail {

using pix::AppendUtf8;
using pix::CombineSurrogates;
using pix::IsHighSurrogate;
using pix::IsLowSurrogate;
using pix::kReplacementCharacter;

namespace {

// Code points of the bytes 0x80 to 0x9F in Windows-1252; the rest of the code
// page equals Latin-1.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

}  // namespace

std::string Utf16LeToUtf8(const pix::ByteReader& units) {
    std::string out;
    const size_t count = units.size() / 2;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint16_t unit = *units.u16(2 * i);
        // A high surrogate in the last unit has no successor to read, so it falls through to the
        // replacement below.
        if (IsHighSurrogate(unit) && i + 1 < count) {
            const uint16_t next = *units.u16(2 * (i + 1));
            if (IsLowSurrogate(next)) {
                AppendUtf8(out, CombineSurrogates(unit, next));
                // Without this step the low half would be visited again and replaced as unpaired.
                ++i;
                continue;
            }
        }
        // Only this unit is replaced; the next is decoded on its own, so D800 0041 gives U+FFFD
        // and then "A".
        if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacementCharacter);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::string Cp1252ToUtf8(const pix::ByteReader& chars) {
    std::string out;
    out.reserve(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
        const uint8_t c = *chars.u8(i);
        if (c >= 0x80 && c < 0xA0) {
            // Byte 0x99, for example, takes index 25, which holds U+2122.
            AppendUtf8(out, kCp1252High[c - 0x80]);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

}  // namespace winres::detail
