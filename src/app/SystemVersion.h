#pragma once

// The system's version in words, as the information dialog shows it and as
// start-up uses it to learn whether it runs on Windows XP or Server 2003.
//
// The description is a function of a version record: the fields of the
// system's extended version information on Windows, and on a POSIX system the
// distribution's name (os-release) and the kernel's name and release.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/registry/Registry.h"

namespace app {

enum class SystemPlatform { Win32s, Windows, NT, Posix };

// Product types and suite bits of the extended version information.
inline constexpr int VER_NT_WORKSTATION = 1;
inline constexpr int VER_NT_DOMAIN_CONTROLLER = 2;
inline constexpr int VER_NT_SERVER = 3;
inline constexpr uint16_t VER_SUITE_ENTERPRISE = 0x0002;
inline constexpr uint16_t VER_SUITE_DATACENTER = 0x0080;
inline constexpr uint16_t VER_SUITE_PERSONAL = 0x0200;
inline constexpr uint16_t VER_SUITE_BLADE = 0x0400;

struct OsVersionRecord {
    SystemPlatform platform = SystemPlatform::Posix;
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    std::string servicePack;  // the service-pack text; " A " on Windows 98 SE
    // The extended form: product type and suite mask are known.
    bool extended = false;
    uint16_t suiteMask = 0;
    int productType = 0;
    // POSIX: "Debian GNU/Linux 12 (bookworm)", "Linux", "6.1.0".
    std::string systemName;
    std::string kernelName;
    std::string kernelRelease;
};

struct SystemVersionText {
    std::string OSVersionText;    // the full description
    std::string OSVersionNumber;  // "Version <major>.<minor>"
    int XPFamily = 0;             // 1 on Windows XP and Server 2003
};

// Describes the system of the record. The edition of an NT system without the
// extended information and the NT 4 hotfix are looked up in the registry's
// HKEY_LOCAL_MACHINE (through registry, whose root it changes). Returns 1 when
// the description is complete and 0 when it ended early: no record, or an
// edition that could not be read.
int DetectWindowsVersion(const std::optional<OsVersionRecord>& record, platform::Registry& registry,
                         SystemVersionText& out);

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
