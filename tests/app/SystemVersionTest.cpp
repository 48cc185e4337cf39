#include <gtest/gtest.h>

#include "app/SystemVersion.h"

namespace app {
namespace {

constexpr const char* kProductOptions = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
constexpr const char* kHotfix = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009";

OsVersionRecord Windows(SystemPlatform platform, uint32_t major, uint32_t minor, uint32_t build,
                        std::string servicePack) {
    OsVersionRecord r;
    r.platform = platform;
    r.majorVersion = major;
    r.minorVersion = minor;
    r.buildNumber = build;
    r.servicePack = std::move(servicePack);
    return r;
}

OsVersionRecord Extended(OsVersionRecord r, int productType, uint16_t suite = 0) {
    r.extended = true;
    r.productType = productType;
    r.suiteMask = suite;
    return r;
}

struct VersionCase {
    const char* name;
    OsVersionRecord record;
    const char* productType;  // HKLM ProductType; nullptr: no such key
    bool hotfix;              // HKLM holds the Q246009 key
    const char* text;
    int xpFamily;
    int result;

    friend void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }
};

class DetectWindowsVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(DetectWindowsVersionTest, DescribesTheRecord) {
    const VersionCase& c = GetParam();
    platform::RegTree machine;
    if (c.productType != nullptr) {
        machine.createKey(kProductOptions)->set("ProductType", c.productType);
    }
    if (c.hotfix) {
        machine.createKey(kHotfix);
    }
    platform::Registry registry("/nonexistent/registry.reg", machine);

    SystemVersionText out;
    out.OSVersionText = "stale";
    out.XPFamily = 1;
    EXPECT_EQ(DetectWindowsVersion(c.record, registry, out), c.result);
    EXPECT_EQ(out.OSVersionText, c.text);
    EXPECT_EQ(out.XPFamily, c.xpFamily);
    if (c.result == 1) {
        EXPECT_TRUE(out.OSVersionText.ends_with(out.OSVersionNumber));
        EXPECT_TRUE(out.OSVersionNumber.starts_with("Version "));
    } else {
        EXPECT_EQ(out.OSVersionNumber, "");
    }
}

using P = SystemPlatform;

INSTANTIATE_TEST_SUITE_P(
    Cases, DetectWindowsVersionTest,
    ::testing::Values(
        VersionCase{"XpProfessionalSp2",
                    Extended(Windows(P::NT, 5, 1, 2600, "Service Pack 2"), VER_NT_WORKSTATION),
                    nullptr, false,
                    "Microsoft Windows XP Professional Service Pack 2 (Build 2600) Version 5.1",
                    1, 1},
        VersionCase{"XpHome",
                    Extended(Windows(P::NT, 5, 1, 2600, ""), VER_NT_WORKSTATION,
                             VER_SUITE_PERSONAL),
                    nullptr, false, "Microsoft Windows XP Home Edition  (Build 2600) Version 5.1",
                    1, 1},
        VersionCase{"Windows98SecondEdition", Windows(P::Windows, 4, 10, 0x040A08AE, " A "),
                    nullptr, false, "Microsoft Windows 98  SE Version 4.10", 0, 1},
        VersionCase{"Windows95Osr2", Windows(P::Windows, 4, 0, 950, " B "), nullptr, false,
                    "Microsoft Windows 95 OSR2 Version 4.0", 0, 1},
        VersionCase{"WindowsMe", Windows(P::Windows, 4, 90, 3000, ""), nullptr, false,
                    "Microsoft Windows Millennium EditionVersion 4.90", 0, 1},
        VersionCase{"Win32s", Windows(P::Win32s, 1, 30, 0, ""), nullptr, false,
                    "Microsoft Win32sVersion 1.30", 0, 1},
        VersionCase{"Windows2000ServerSp4",
                    Extended(Windows(P::NT, 5, 0, 2195, "Service Pack 4"), VER_NT_SERVER),
                    nullptr, false,
                    "Microsoft Windows 2000 Server Service Pack 4 (Build 2195) Version 5.0", 0, 1},
        VersionCase{"Windows2000AdvancedServer",
                    Extended(Windows(P::NT, 5, 0, 2195, ""), VER_NT_SERVER, VER_SUITE_ENTERPRISE),
                    nullptr, false,
                    "Microsoft Windows 2000 Advanced Server  (Build 2195) Version 5.0", 0, 1},
        VersionCase{"Nt4WorkstationSp6aExtended",
                    Extended(Windows(P::NT, 4, 0, 1381, "Service Pack 6"), VER_NT_WORKSTATION),
                    nullptr, true,
                    "Microsoft Windows NT Workstation 4.0 Service Pack 6a (Build 1381) Version 4.0",
                    0, 1},
        VersionCase{"Nt4WorkstationSp6aFromRegistry",
                    Windows(P::NT, 4, 0, 1381, "service pack 6"), "WinNT", true,
                    "Microsoft Windows NT Workstation 4.0 Service Pack 6a (Build 1381) Version 4.0",
                    0, 1},
        VersionCase{"Nt4ServerSp6WithoutHotfix", Windows(P::NT, 4, 0, 1381, "Service Pack 6"),
                    "LANMANNT", false,
                    "Microsoft Windows NT Server 4.0 Service Pack 6 (Build 1381) Version 4.0", 0,
                    1},
        VersionCase{"Server2003Enterprise",
                    Extended(Windows(P::NT, 5, 2, 3790, "Service Pack 1"), VER_NT_SERVER,
                             VER_SUITE_ENTERPRISE),
                    nullptr, false,
                    "Microsoft Windows Server 2003 family, Enterprise Edition Service Pack 1 "
                    "(Build 3790) Version 5.2",
                    1, 1},
        VersionCase{"Server2003Web",
                    Extended(Windows(P::NT, 5, 2, 3790, ""), VER_NT_SERVER, VER_SUITE_BLADE),
                    nullptr, false,
                    "Microsoft Windows Server 2003 family, Web Edition  (Build 3790) Version 5.2", 1,
                    1},
        VersionCase{"DomainControllerHasNoEdition",
                    Extended(Windows(P::NT, 5, 2, 3790, ""), VER_NT_DOMAIN_CONTROLLER,
                             VER_SUITE_DATACENTER),
                    nullptr, false,
                    "Microsoft Windows Server 2003 family,  (Build 3790) Version 5.2", 1, 1},
        VersionCase{"NtVersion6",
                    Extended(Windows(P::NT, 6, 0, 0x10001771, "Service Pack 1"),
                             VER_NT_WORKSTATION),
                    nullptr, false, "Professional Service Pack 1 (Build 6001) Version 6.0", 0, 1},
        VersionCase{"NoProductTypeEndsEarly", Windows(P::NT, 4, 0, 1381, ""), nullptr, false,
                    "Microsoft Windows NT ", 0, 0},
        VersionCase{"LongProductTypeEndsEarly", Windows(P::NT, 5, 0, 2195, ""),
                    "WINNTWINNTWINNTWINNTWINNTWINNTWINNTWINNTWINNTWINNTWINNTWINNTWINNTWINNTWINNT"
                    "WINNT",
                    false, "Microsoft Windows 2000 ", 0, 0},
        VersionCase{"DebianOnLinux",
                    [] {
                        OsVersionRecord r = Windows(P::Posix, 6, 1, 0, "");
                        r.systemName = "Debian GNU/Linux 12 (bookworm)";
                        r.kernelName = "Linux";
                        r.kernelRelease = "6.1.0";
                        return r;
                    }(),
                    nullptr, false, "Debian GNU/Linux 12 (bookworm) Linux 6.1.0 Version 6.1", 0,
                    1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DetectWindowsVersionTest, NoRecordGivesEmptyTexts) {
    platform::Registry registry("/nonexistent/registry.reg");
    SystemVersionText out{"stale", "stale", 1};
    EXPECT_EQ(DetectWindowsVersion(std::nullopt, registry, out), 0);
    EXPECT_EQ(out.OSVersionText, "");
    EXPECT_EQ(out.OSVersionNumber, "");
    EXPECT_EQ(out.XPFamily, 0);
}

TEST(DetectWindowsVersionTest, NamesTheRunningSystem) {
    std::optional<OsVersionRecord> record = QueryRunningSystem();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kernelName, "Linux");
    platform::Registry registry("/nonexistent/registry.reg");
    SystemVersionText out;
    EXPECT_EQ(DetectWindowsVersion(record, registry, out), 1);
    std::string expectedEnd = "Linux " + record->kernelRelease + " " + out.OSVersionNumber;
    EXPECT_TRUE(out.OSVersionText.ends_with(expectedEnd)) << out.OSVersionText;
    EXPECT_EQ(out.XPFamily, 0);
}

TEST(OsReleaseTest, TakesThePrettyNameElseTheName) {
    EXPECT_EQ(OsReleaseName("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 "
                            "(bookworm)\"\nID=debian\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(OsReleaseName("NAME=Fedora\nID=fedora"), "Fedora");
    EXPECT_EQ(OsReleaseName("PRETTY_NAME='Single quoted'\n"), "Single quoted");
    EXPECT_EQ(OsReleaseName("PRETTY_NAME=\"Say \\\"hi\\\"\"\n"), "Say \"hi\"");
    EXPECT_EQ(OsReleaseName(""), "");
}

}  // namespace
}  // namespace app
