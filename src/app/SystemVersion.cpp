#include "app/SystemVersion.h"

#include <sys/utsname.h>

#include <cstdio>

#include "base/MappedFile.h"
#include "platform/paths/Paths.h"

namespace app {

namespace {

using platform::Registry;

constexpr std::string_view kProductOptionsKey =
    "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
constexpr std::string_view kHotfixQ246009Key =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009";
// The buffer the product type is read into, its terminating NUL included.
constexpr size_t kProductTypeBufferSize = 80;
constexpr size_t kOsReleaseReadLimit = 64 * 1024;

bool SecondCharacterIs(const std::string& text, char a, char b = '\0') {
    return text.size() >= 2 && (text[1] == a || (b != '\0' && text[1] == b));
}

bool Has(uint16_t mask, uint16_t bit) {
    return (mask & bit) != 0;
}

std::string NamePiece(const OsVersionRecord& r, int& XPFamily) {
    uint32_t major = r.majorVersion;
    uint32_t minor = r.minorVersion;
    switch (r.platform) {
        case SystemPlatform::Win32s:
            return "Microsoft Win32s";
        case SystemPlatform::Windows:
            if (major == 4 && minor == 0) {
                return std::string("Microsoft Windows 95 ") +
                       (SecondCharacterIs(r.servicePack, 'C', 'B') ? "OSR2 " : "");
            }
            if (major == 4 && minor == 10) {
                return std::string("Microsoft Windows 98 ") +
                       (SecondCharacterIs(r.servicePack, 'A') ? " SE " : "");
            }
            if (major == 4 && minor == 90) {
                return "Microsoft Windows Millennium Edition";
            }
            return {};
        case SystemPlatform::NT:
            if (major == 5 && minor == 2) {
                XPFamily = 1;
                return "Microsoft Windows Server 2003 family, ";
            }
            if (major == 5 && minor == 1) {
                XPFamily = 1;
                return "Microsoft Windows XP ";
            }
            if (major == 5 && minor == 0) {
                return "Microsoft Windows 2000 ";
            }
            return major <= 4 ? "Microsoft Windows NT " : "";
        case SystemPlatform::Posix:
            return r.systemName.empty() ? std::string() : r.systemName + " ";
    }
    return {};
}

std::string ExtendedEditionPiece(const OsVersionRecord& r) {
    uint32_t major = r.majorVersion;
    uint32_t minor = r.minorVersion;
    uint16_t suite = r.suiteMask;
    if (r.productType == VER_NT_WORKSTATION) {
        if (major == 4) {
            return "Workstation 4.0 ";
        }
        return Has(suite, VER_SUITE_PERSONAL) ? "Home Edition " : "Professional ";
    }
    if (r.productType != VER_NT_SERVER) {
        return {};
    }
    if (major == 5 && minor == 2) {
        if (Has(suite, VER_SUITE_DATACENTER)) {
            return "Datacenter Edition ";
        }
        if (Has(suite, VER_SUITE_ENTERPRISE)) {
            return "Enterprise Edition ";
        }
        return suite == VER_SUITE_BLADE ? "Web Edition " : "Standard Edition ";
    }
    if (major == 5 && minor == 0) {
        if (Has(suite, VER_SUITE_DATACENTER)) {
            return "Datacenter Server ";
        }
        return Has(suite, VER_SUITE_ENTERPRISE) ? "Advanced Server " : "Server ";
    }
    return Has(suite, VER_SUITE_ENTERPRISE) ? "Server 4.0, Enterprise Edition " : "Server 4.0 ";
}

// The edition from the registry's product type; nullopt when it cannot be read.
std::optional<std::string> RegistryEditionPiece(const OsVersionRecord& r, Registry& registry) {
    registry.SetRootKey(platform::HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly(kProductOptionsKey) || !registry.ValueExists("ProductType")) {
        registry.CloseKey();
        return std::nullopt;
    }
    std::string type = platform::UpperAscii(registry.ReadString("ProductType"));
    registry.CloseKey();
    if (type.size() + 1 > kProductTypeBufferSize) {
        return std::nullopt;
    }
    std::string piece;
    if (type == "WINNT") {
        piece = "Workstation ";
    } else if (type == "LANMANNT") {
        piece = "Server ";
    } else if (type == "SERVERNT") {
        piece = "Advanced Server ";
    }
    return piece + std::to_string(r.majorVersion) + "." + std::to_string(r.minorVersion) + " ";
}

bool HotfixQ246009Installed(Registry& registry) {
    registry.SetRootKey(platform::HKEY_LOCAL_MACHINE);
    bool installed = registry.OpenKeyReadOnly(kHotfixQ246009Key);
    registry.CloseKey();
    return installed;
}

std::string ServicePackPiece(const OsVersionRecord& r, Registry& registry) {
    std::string build = " (Build " + std::to_string(r.buildNumber & 0xFFFF) + ") ";
    if (r.majorVersion == 4 && platform::UpperAscii(r.servicePack) == "SERVICE PACK 6" &&
        HotfixQ246009Installed(registry)) {
        return "Service Pack 6a" + build;
    }
    return r.servicePack + build;
}

// A shell-style value: "quoted" (with \" \\ \$ \` escapes), 'quoted' or bare.
std::string UnquoteOsReleaseValue(std::string_view value) {
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
        return std::string(value.substr(1, value.size() - 2));
    }
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return std::string(value);
    }
    value = value.substr(1, value.size() - 2);
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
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
    unsigned parts[3] = {0, 0, 0};
    std::sscanf(prefix.c_str(), "%u.%u.%u", &parts[0], &parts[1], &parts[2]);
    for (int i = 0; i < 3; ++i) {
        numbers[i] = parts[i];
    }
    return prefix;
}

}  // namespace

int DetectWindowsVersion(const std::optional<OsVersionRecord>& record, Registry& registry,
                         SystemVersionText& out) {
    out = SystemVersionText();
    if (!record) {
        return 0;
    }
    const OsVersionRecord& r = *record;
    out.OSVersionText = NamePiece(r, out.XPFamily);
    if (r.platform == SystemPlatform::NT) {
        if (r.extended) {
            out.OSVersionText += ExtendedEditionPiece(r);
        } else {
            std::optional<std::string> edition = RegistryEditionPiece(r, registry);
            if (!edition) {
                return 0;
            }
            out.OSVersionText += *edition;
        }
        out.OSVersionText += ServicePackPiece(r, registry);
    } else if (r.platform == SystemPlatform::Posix) {
        out.OSVersionText += r.kernelName + " " + r.kernelRelease + " ";
    }
    out.OSVersionNumber =
        "Version " + std::to_string(r.majorVersion) + "." + std::to_string(r.minorVersion);
    out.OSVersionText += out.OSVersionNumber;
    return 1;
}

int RunningSystemVersion::DetectWindowsVersion() {
    Registry machine;
    return app::DetectWindowsVersion(QueryRunningSystem(), machine, text_);
}

std::string OsReleaseName(std::string_view osRelease) {
    std::string name;
    size_t start = 0;
    while (start < osRelease.size()) {
        size_t end = osRelease.find('\n', start);
        std::string_view line = osRelease.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? osRelease.size() : end + 1;
        if (line.starts_with("PRETTY_NAME=")) {
            return UnquoteOsReleaseValue(line.substr(12));
        }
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
    record.platform = SystemPlatform::Posix;
    record.kernelName = kernel.sysname;
    uint32_t numbers[3] = {0, 0, 0};
    record.kernelRelease = NumericPrefix(kernel.release, numbers);
    record.majorVersion = numbers[0];
    record.minorVersion = numbers[1];
    record.buildNumber = numbers[2];
    std::string osRelease = pix::ReadFileHead("/etc/os-release", kOsReleaseReadLimit).bytes;
    if (osRelease.empty()) {
        osRelease = pix::ReadFileHead("/usr/lib/os-release", kOsReleaseReadLimit).bytes;
    }
    record.systemName = OsReleaseName(osRelease);
    return record;
}

}  // namespace app
