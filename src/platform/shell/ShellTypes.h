#pragma once

// Flags, values and records of the shell's interface, with the values the
// original platform gives them, and the conversion between the shell's wide
// text and the program's 8-bit text. Plain C++.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The length of the shell's fixed name buffers, terminator included.
inline constexpr size_t kMaxPath = 260;

// EnumObjects: what to list.
inline constexpr uint32_t SHCONTF_FOLDERS = 0x20;
inline constexpr uint32_t SHCONTF_NONFOLDERS = 0x40;
inline constexpr uint32_t SHCONTF_INCLUDEHIDDEN = 0x80;

// GetDisplayNameOf: which name.
inline constexpr uint32_t SHGDN_NORMAL = 0;
inline constexpr uint32_t SHGDN_INFOLDER = 0x1;
inline constexpr uint32_t SHGDN_FORPARSING = 0x8000;

// GetAttributesOf: the attribute bits we answer.
inline constexpr uint32_t SFGAO_FILESYSTEM = 0x40000000;
inline constexpr uint32_t SFGAO_FOLDER = 0x20000000;
inline constexpr uint32_t SFGAO_HASSUBFOLDER = 0x80000000;

// The forms of a returned name.
inline constexpr uint32_t STRRET_WSTR = 0;    // wide text in pOleStr
inline constexpr uint32_t STRRET_OFFSET = 1;  // 8-bit text inside the item list at uOffset
inline constexpr uint32_t STRRET_CSTR = 2;    // 8-bit text in cStr

struct STRRET {
    uint32_t uType = STRRET_CSTR;
    std::u16string pOleStr;
    uint32_t uOffset = 0;
    std::array<char, kMaxPath> cStr{};  // zero-terminated
};

// Special folder locations.
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_DRIVES = 0x0011;

// SHGetFileInfoA flags.
inline constexpr uint32_t SHGFI_LARGEICON = 0x0;
inline constexpr uint32_t SHGFI_SMALLICON = 0x1;
inline constexpr uint32_t SHGFI_OPENICON = 0x2;
inline constexpr uint32_t SHGFI_PIDL = 0x8;
inline constexpr uint32_t SHGFI_USEFILEATTRIBUTES = 0x10;
inline constexpr uint32_t SHGFI_ICON = 0x100;
inline constexpr uint32_t SHGFI_DISPLAYNAME = 0x200;
inline constexpr uint32_t SHGFI_TYPENAME = 0x400;
inline constexpr uint32_t SHGFI_ATTRIBUTES = 0x800;
inline constexpr uint32_t SHGFI_SYSICONINDEX = 0x4000;

// File attribute bits.
inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x2;
inline constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x4;
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;

// Puts text into the STRRET form that suits it: STRRET_CSTR when it fits the
// fixed buffer, STRRET_WSTR otherwise.
void SetStrRetText(STRRET& name, std::string_view text);

// The shell's wide text and our 8-bit text (UTF-8). File names on this system
// are bytes and need not be valid UTF-8; such bytes travel through the wide
// form as the lone surrogates U+DC80 to U+DCFF and come back unchanged.
std::u16string WideFromText(std::string_view text);
std::string TextFromWide(std::u16string_view wide);

}  // namespace platform
