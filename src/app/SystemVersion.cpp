/*
 * Builds the version text in two steps: QueryRunningSystem gathers the kernel's and the
 * distribution's names into a record, and DetectWindowsVersion joins that record into words
 * without asking the system itself. RunningSystemVersion runs both and keeps the result, so its
 * texts are empty until its first detection.
 */
#include "app/SystemVersion.h"

#include <sys/utsname.h>

#include <cstdio>

#include "base/MappedFile.h"

namespace app {

namespace {

constexpr size_t kOsReleaseReadLimit = 64 * 1024;

// A shell-style value: "quoted" (with \" \\ \$ \` escapes), 'quoted' or bare.
std::string UnquoteOsReleaseValue(std::string_view value) {
    // Single quotes know no escapes, so backslashes between them stay. The size check keeps a lone
    // quote from counting as both ends.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
        return std::string(value.substr(1, value.size() - 2));
    }
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return std::string(value);
    }
    value = value.substr(1, value.size() - 2);
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // The backslash is dropped before whichever character follows, which is then copied
        // unexamined: a\\b gives a\b. One at the very end has nothing to escape and is kept.
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
        }
        out.push_back(value[i]);
    }
    return out;
}

// "6.1.0-18-amd64" -> "6.1.0", with its first three numbers.
std::string NumericPrefix(std::string_view release, uint32_t (&numbers)[3]) {
    size_t end = 0;
    while (end < release.size() &&
           ((release[end] >= '0' && release[end] <= '9') || release[end] == '.')) {
        ++end;
    }
    std::string prefix(release.substr(0, end));
    // Numbers that sscanf does not reach stay 0: "6.1" gives 6, 1, 0.
    unsigned parts[3] = {0, 0, 0};
    std::sscanf(prefix.c_str(), "%u.%u.%u", &parts[0], &parts[1], &parts[2]);
    for (int i = 0; i < 3; ++i) {
        numbers[i] = parts[i];
    }
    return prefix;
}

}  // namespace

int DetectWindowsVersion(const std::optional<OsVersionRecord>& record, SystemVersionText& out) {
    // Cleared first, so that a missing record leaves no text from an earlier call.
    out = SystemVersionText();
    if (!record) {
        return 0;
    }
    const OsVersionRecord& r = *record;
    if (!r.systemName.empty()) {
        out.OSVersionText = r.systemName + " ";
    }
    out.OSVersionText += r.kernelName + " " + r.kernelRelease + " ";
    out.OSVersionNumber =
        "Version " + std::to_string(r.majorVersion) + "." + std::to_string(r.minorVersion);
    out.OSVersionText += out.OSVersionNumber;
    return 1;
}

int RunningSystemVersion::DetectWindowsVersion() {
    // The qualification is needed: inside the class the member's own name hides the free function.
    return app::DetectWindowsVersion(QueryRunningSystem(), text_);
}

std::string OsReleaseName(std::string_view osRelease) {
    std::string name;
    size_t start = 0;
    while (start < osRelease.size()) {
        size_t end = osRelease.find('\n', start);
        std::string_view line = osRelease.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Moved on before the line is examined; a last line without a newline sets it to the size,
        // which ends the loop.
        start = end == std::string_view::npos ? osRelease.size() : end + 1;
        if (line.starts_with("PRETTY_NAME=")) {
            return UnquoteOsReleaseValue(line.substr(12));
        }
        // Only remembered, since a PRETTY_NAME further down still takes precedence. Of several
        // NAME lines the last counts.
        if (line.starts_with("NAME=")) {
            name = UnquoteOsReleaseValue(line.substr(5));
        }
    }
    return name;
}

std::optional<OsVersionRecord> QueryRunningSystem() {
    struct utsname kernel {};
    if (::uname(&kernel) != 0) {
        return std::nullopt;
    }
    OsVersionRecord record;
    record.kernelName = kernel.sysname;
    uint32_t numbers[3] = {0, 0, 0};
    record.kernelRelease = NumericPrefix(kernel.release, numbers);
    record.majorVersion = numbers[0];
    record.minorVersion = numbers[1];
    record.buildNumber = numbers[2];
    std::string osRelease = pix::ReadFileHead("/etc/os-release", kOsReleaseReadLimit).bytes;
    // The second file is read only when the first yields nothing. If both are empty, the system
    // name is empty too and the description starts with the kernel's name.
    if (osRelease.empty()) {
        osRelease = pix::ReadFileHead("/usr/lib/os-release", kOsReleaseReadLimit).bytes;
    }
    record.systemName = OsReleaseName(osRelease);
    return record;
}

}  // namespace app
