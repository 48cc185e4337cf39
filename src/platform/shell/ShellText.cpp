/*
 * Converts between byte text and UTF-16 so that bytes which are not valid UTF-8 survive the way
 * there and back. WideFromText escapes each such byte as a lone low surrogate, and TextFromWide
 * undoes it; both depend on DecodeUtf8 being strict.
 */
#include <algorithm>

#include "base/Text.h"
#include "platform/shell/ShellTypes.h"

namespace platform {

void SetStrRetText(STRRET& name, std::string_view text) {
    name.pOleStr.clear();
    name.uOffset = 0;
    name.cStr.fill('\0');
    // At most 259 bytes, to leave room for the terminator. A zero inside the text would end it
    // early in cStr, so such text goes the wide way.
    if (text.size() < kMaxPath && text.find('\0') == std::string_view::npos) {
        name.uType = STRRET_CSTR;
        std::copy(text.begin(), text.end(), name.cStr.begin());
    } else {
        name.uType = STRRET_WSTR;
        name.pOleStr = WideFromText(text);
    }
}

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // + byte value (0x80..0xFF)
using pix::AppendUtf8;
using pix::CombineSurrogates;
using pix::IsHighSurrogate;
using pix::IsLowSurrogate;

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The code point of a well-formed UTF-8 sequence at text[i] and its length;
// length 0 when the bytes there are not one.
std::pair<char32_t, size_t> DecodeUtf8(std::string_view text, size_t i) {
    auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    // Stray continuation bytes (0x80 to 0xBF) get length 0.
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || text.size() - i < length) {
        return {0, 0};
    }
    // Keeps the lead's payload bits: for E2 82 AC, 0xE2 & 0x0F is 2, and the loop makes 0x82, then
    // 0x20AC.
    char32_t cp = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        auto c = static_cast<unsigned char>(text[i + k]);
        if (!IsContinuation(c)) {
            return {0, 0};
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 AF would decode to "/" and come back as one byte, not two. Encoded surrogates are refused
    // as well, since they could pass for escaped bytes.
    bool overlong = cp < kSmallest[length];
    bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (overlong || surrogate || cp > 0x10FFFF) {
        return {0, 0};
    }
    return {cp, length};
}

}  // namespace

std::u16string WideFromText(std::string_view text) {
    std::u16string wide;
    wide.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto [cp, length] = DecodeUtf8(text, i);
        if (length == 0) {
            wide += static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, which gives the pair D83D DE00.
            cp -= 0x10000;
            wide += static_cast<char16_t>(0xD800 + (cp >> 10));
            wide += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            wide += static_cast<char16_t>(cp);
        }
        i += length;
    }
    return wide;
}

std::string TextFromWide(std::u16string_view wide) {
    std::string text;
    text.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        char16_t c = wide[i];
        // Pairs are tested first, because their low half may lie in the escape range.
        if (IsHighSurrogate(c) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
            AppendUtf8(text, CombineSurrogates(c, wide[i + 1]));
            ++i;
        } else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
            text += static_cast<char>(c - kEscapeBase);  // an escaped raw byte
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            AppendUtf8(text, pix::kReplacementCharacter);
        } else {
            AppendUtf8(text, c);
        }
    }
    return text;
}

}  // namespace platform
