#pragma once

// The rules of the version check and the update download that need no window:
// where the files lie on the server and on this computer, the version number
// of a version text, the first line of the version file, and the progress
// figures. Plain C++.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/Registry.h"

namespace update {

// The agent name the server sees.
inline constexpr std::string_view kAgentName = "Pixmarrow Update";
// The transfer moves the body in blocks of this many bytes.
inline constexpr size_t kTransferBlock = 256;
// The update location when the settings name none: a reserved domain, so the
// check fails honestly until a real server exists.
inline constexpr std::string_view kDefaultUpdateBaseUrl = "https://updates.pixmarrow.example/";
inline constexpr std::string_view kUpdateBaseUrlValue = "UpdateBaseUrl";
inline constexpr std::string_view kBuildValue = "Build";
inline constexpr std::string_view kVersionFileName = "pixmarrowversion.txt";
inline constexpr std::string_view kRemoteUpdateFile = "files/Pixmarrow.exe";
inline constexpr std::string_view kRemoteVersionFile = "files/pixmarrowversion.txt";

// This program's own version in the form of Build (a digit, a point, digits).
std::string_view OwnBuild();

// "UpdateBaseUrl" of the Options key when present, else the default; ends in
// "/" so that the file names can follow it.
std::string UpdateBaseUrl(platform::Registry& registry);

// "Build" of the Options key when present, else this program's own version.
std::string InstalledBuild(platform::Registry& registry);

// The version number of a version text: the text without its second
// character, read as a decimal number ("2.306" gives 2306). nullopt when the
// rest is no number. Numbers compare as meant only when both texts have the
// same count of digits after the point ("2.31" gives 231).
std::optional<double> VersionNumber(std::string_view versionText);

// The first line of the text file at path, without its line break; nullopt
// when the file cannot be read. Only the first line is read (at most
// kMaxVersionLine bytes of it).
inline constexpr size_t kMaxVersionLine = 4096;
// The most of the version file that is fetched and kept: a server sending
// without end cannot fill the disk, and the first line is all that is read.
inline constexpr uint64_t kMaxVersionFileBytes = 64 * 1024;
std::optional<std::string> ReadFirstLine(const std::string& path);

// Whole kilobytes of 1024 bytes, rounded down.
inline uint64_t WholeKilobytes(uint64_t bytes) {
    return bytes >> 10;
}

// The share received of the content length in percent, 0 to 100; nullopt
// without a content length above 0.
std::optional<int> ProgressPercent(uint64_t received, std::optional<uint64_t> total);

// "Übertragen 12 KB von 345 KB" / "Downloaded 12 KB of 345 KB"; without a
// content length above 0 only what arrived: "Übertragen 12 KB".
std::string ProgressText(int germanTexts, uint64_t received, std::optional<uint64_t> total);

// The error box text of a version text that is no number.
std::string NotANumberMessage(std::string_view text);

}  // namespace update
