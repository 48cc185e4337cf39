#pragma once

// The system's version in words, as the information dialog shows it, and the
// flag start-up reads to learn whether it runs on Windows XP or Server 2003
// (never here).
//
// The description is a function of a version record: the distribution's name
// (os-release) and the kernel's name and release.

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
    // Describes the running system (HKEY_LOCAL_MACHINE read through a registry
    // object of its own); 1 when the description is complete.
    int DetectWindowsVersion();

    const std::string& OSVersionText() const { return text_.OSVersionText; }
    const std::string& OSVersionNumber() const { return text_.OSVersionNumber; }
    int XPFamily() const { return text_.XPFamily; }

private:
    SystemVersionText text_;
};

// PRETTY_NAME (else NAME) of an os-release text, unquoted.
std::string OsReleaseName(std::string_view osRelease);

}  // namespace app
