#pragma once

// The text form of the settings hive: the .reg syntax of the registry editor.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Pixmarrow\Options]
//   "InstallDir"="/home/me/pixmarrow"
//
// Only string values exist. Inside quotes "\\" stands for a backslash and "\""
// for a quote; "\n" and "\r" stand for line breaks, which a value (a folder
// name, say) may hold but a line cannot. "@" names the key's default value;
// lines starting with ";" are comments. Anything else the registry editor knows
// (other hives, dword: and hex: data, "[-...]" deletions) is not ours and makes
// the text invalid, so that such a file is moved aside instead of being
// rewritten without the parts we did not understand.
//
// ParseRegText is a pure function of the bytes: no recursion, work and memory
// bounded by the size of the text, which the caller limits.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/RegTree.h"

namespace platform {

// Files above this size are not read: far more than any settings hive holds.
inline constexpr size_t kMaxRegTextSize = 4 * 1024 * 1024;

inline constexpr std::string_view kRegTextHeader = "Windows Registry Editor Version 5.00";
inline constexpr std::string_view kCurrentUserHiveName = "HKEY_CURRENT_USER";

struct RegParseResult {
    std::optional<RegTree> tree;  // nullopt when the text is not valid
    size_t errorLine = 0;         // 1-based line of the first fault
    std::string error;            // what is wrong there
};

// Parses the text of a HKEY_CURRENT_USER hive. An empty text (or one of blank
// lines only) is the empty hive.
RegParseResult ParseRegText(std::string_view text);

// The text of the hive; ParseRegText gives the same tree back for every tree
// whose names and data hold no NUL.
std::string FormatRegText(const RegTree& tree);

}  // namespace platform
