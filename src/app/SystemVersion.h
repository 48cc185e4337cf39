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

#include "platform/registry/Registry.h"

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
// there is no record. The registry, where the Windows editions were looked up,
// holds nothing this system's description needs; it is not read.
int DetectWindowsVersion(const std::optional<OsVersionRecord>& record, platform::Registry& registry,
                         SystemVersionText& out);

// The record of the running system; nullopt when the kernel cannot be asked.
std::optional<OsVersionRecord> QueryRunningSystem();

// PRETTY_NAME (else NAME) of an os-release text, unquoted.
std::string OsReleaseName(std::string_view osRelease);

}  // namespace app
