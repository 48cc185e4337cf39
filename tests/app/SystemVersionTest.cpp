/*
 * Checks how a system record becomes the version texts, from fixed records, from no record and
 * from the machine running the tests, and how a system name is taken out of os-release text. The
 * fixed records pin the exact wording; the live one can only be checked for what holds on any
 * Linux.
 */
#include <gtest/gtest.h>

#include "app/SystemVersion.h"

namespace app {
namespace {

TEST(DetectWindowsVersionTest, DescribesTheRecord) {
    struct Case {
        const char* systemName;
        const char* text;
    };
    // With an empty system name the text starts at the kernel name, with no space before it.
    for (const Case& c : {Case{"Debian GNU/Linux 12 (bookworm)",
                               "Debian GNU/Linux 12 (bookworm) Linux 6.1.0 Version 6.1"},
                          Case{"", "Linux 6.1.0 Version 6.1"}}) {
        OsVersionRecord r;
        r.majorVersion = 6;
        r.minorVersion = 1;
        r.systemName = c.systemName;
        r.kernelName = "Linux";
        r.kernelRelease = "6.1.0";
        // Stale values at the start show that the call overwrites every field.
        SystemVersionText out{"stale", "stale", 1};
        EXPECT_EQ(DetectWindowsVersion(r, out), 1);
        EXPECT_EQ(out.OSVersionText, c.text);
        EXPECT_EQ(out.OSVersionNumber, "Version 6.1");
        EXPECT_EQ(out.XPFamily, 0);
    }
}

TEST(DetectWindowsVersionTest, NoRecordGivesEmptyTexts) {
    SystemVersionText out{"stale", "stale", 1};
    EXPECT_EQ(DetectWindowsVersion(std::nullopt, out), 0);
    EXPECT_EQ(out.OSVersionText, "");
    EXPECT_EQ(out.OSVersionNumber, "");
    EXPECT_EQ(out.XPFamily, 0);
}

TEST(DetectWindowsVersionTest, NamesTheRunningSystem) {
    std::optional<OsVersionRecord> record = QueryRunningSystem();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kernelName, "Linux");
    SystemVersionText out;
    EXPECT_EQ(DetectWindowsVersion(record, out), 1);
    // The system name in front differs between machines, so only the end is compared.
    std::string expectedEnd = "Linux " + record->kernelRelease + " " + out.OSVersionNumber;
    EXPECT_TRUE(out.OSVersionText.ends_with(expectedEnd)) << out.OSVersionText;
    EXPECT_EQ(out.XPFamily, 0);
}

TEST(OsReleaseTest, TakesThePrettyNameElseTheName) {
    // PRETTY_NAME wins although NAME stands before it in the text.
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
