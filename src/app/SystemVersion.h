#pragma once

// The system's version in words, as the information dialog shows it.
//
// The description is a function of a version record: the distribution's name
// (os-release) and the kernel's name and release. The record keeps the flag
// for Windows XP and Server 2003, which is never set here.

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct OsVersionRecord {
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    // "Debian GNU/Linux 12 (bookworm)", "Linux", "6.1.0".
    std::string systemName;
    std::string kernelName;
    std::string kernelRelease;
};

struct SystemVersionText {
    std::string OSVersionText;    // the full description
    std::string OSVersionNumber;  // "Version <major>.<minor>"
    int XPFamily = 0;             // 1 on Windows XP and Server 2003: always 0 here
};

// Describes the system of the record: "<system name> <kernel name> <kernel
// release> Version <major>.<minor>". Returns 1, or 0 with empty texts when
// there is no record.
int DetectWindowsVersion(const std::optional<OsVersionRecord>& record, SystemVersionText& out);

// The record of the running system; nullopt when the kernel cannot be asked.
std::optional<OsVersionRecord> QueryRunningSystem();

// The running system in words: detected at start-up and again each time the
// information dialog shows it.
class RunningSystemVersion {
public:
    // Describes the running system from os-release and the kernel's name
    // (QueryRunningSystem); 1 when the description is complete.
    int DetectWindowsVersion();

    const std::string& OSVersionText() const { return text_.OSVersionText; }
    const std::string& OSVersionNumber() const { return text_.OSVersionNumber; }

private:
    SystemVersionText text_;
};

// PRETTY_NAME (else NAME) of an os-release text, unquoted.
std::string OsReleaseName(std::string_view osRelease);

}  // namespace app
