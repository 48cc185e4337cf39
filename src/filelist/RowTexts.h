#pragma once

// The texts of a file-list row: size, attribute letters and the date, and the
// date read back for sorting.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace filelist {

// The size in units of 1000 bytes from the low 32 bits of a file's size; 1
// for anything below 1000 bytes, an empty file included.
uint32_t SizeInKB(uint32_t sizeLow);

// "%dKB": 20KB.
std::string SizeText(uint32_t sizeKB);

// R, H, S and A for read-only, hidden, system and archive, in this order.
std::string AttributeText(uint32_t attributes);

// The short date, a blank and the long time (without a time zone) of the
// shell's language (ShellLanguage.h; the user's locale when it is of that
// language, else German or US English: "15.12.2026 13:08:15"); the time is
// left out at exactly midnight. Two-digit years are written with four digits,
// so that the text reads back as the same date. Empty for the zero time and
// for times that cannot be shown as a date.
std::string ModifiedText(std::chrono::system_clock::time_point lastWrite);

// The text read back (in the same language) as milliseconds since 1970 in
// local time; nullopt for an empty or unreadable text.
std::optional<int64_t> ParseModifiedText(const std::string& text);

}  // namespace filelist
