// The plain rules of the update: version numbers, the first line of the
// version file, the progress figures and the settings the check reads.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "settings/SettingsStore.h"
#include "update/UpdateRules.h"

namespace {

using update::ProgressPercent;
using update::ProgressText;
using update::VersionNumber;

// The second character goes whatever it is, so "2.306" and "2,306" both read as 2306, and what is
// left must be a number from end to end: "2.3x6" becomes "23x6" and gives no value. Blanks and a
// trailing "\r" must be gone before the drop; otherwise " 2.306 " would lose its 2 instead of its
// point.
TEST(VersionNumber, DropsTheSecondCharacterAndReadsTheRestAsANumber) {
    struct Case {
        const char* text;
        std::optional<double> number;
    };
    const Case cases[] = {
        {"2.306", 2306.0},
        {"2.307", 2307.0},
        {"2.31", 231.0},
        {"0.010", 10.0},
        {"2.306\r", 2306.0},
        {" 2.306 ", 2306.0},
        {"7", 7.0},
        {"", std::nullopt},
        {"2,306", 2306.0},
        {"2.3x6", std::nullopt},
        {"<html>", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VersionNumber(c.text), c.number) << c.text;
    }
    // Only texts with as many digits after the point compare as versions.
    EXPECT_GE(*VersionNumber("2.306"), *VersionNumber("2.31"));
    EXPECT_LT(*VersionNumber("2.306"), *VersionNumber("2.307"));
}

// One digit, a point, then digits: in that form the dropped second character is the point, and the
// program's own version compares like one from the server.
TEST(VersionNumber, OwnBuildHasTheFormOfTheInstalledBuild) {
    const std::string own(update::OwnBuild());
    EXPECT_TRUE(std::regex_match(own, std::regex("[0-9]\\.[0-9]+"))) << own;
    EXPECT_TRUE(VersionNumber(own).has_value());
}

TEST(Progress, KilobytesRoundDownAndThePercentageNeedsALength) {
    struct Case {
        uint64_t received;
        std::optional<uint64_t> total;
        const char* german;
        const char* english;
        std::optional<int> percent;
    };
    // Both figures divide by 1024 and round down, so 1500 bytes show as 1 KB. The percentage comes
    // from the bytes: 256 of 1500 is 17. A length of 0 counts as unknown, and more bytes than
    // announced stop at 100.
    const Case cases[] = {
        {256, 1500, "Übertragen 0 KB von 1 KB", "Downloaded 0 KB of 1 KB", 17},
        {1500, 1500, "Übertragen 1 KB von 1 KB", "Downloaded 1 KB of 1 KB", 100},
        {12 * 1024 + 1023, 345 * 1024, "Übertragen 12 KB von 345 KB", "Downloaded 12 KB of 345 KB",
         3},
        {3000, std::nullopt, "Übertragen 2 KB", "Downloaded 2 KB", std::nullopt},
        {3000, 0, "Übertragen 2 KB", "Downloaded 2 KB", std::nullopt},
        {2000, 1000, "Übertragen 1 KB von 0 KB", "Downloaded 1 KB of 0 KB", 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressText(1, c.received, c.total), c.german);
        EXPECT_EQ(ProgressText(0, c.received, c.total), c.english);
        EXPECT_EQ(ProgressPercent(c.received, c.total), c.percent) << c.received;
    }
}

class UpdateFiles : public ::testing::Test {
protected:
    // Process ID and test name together keep test processes that run side by side out of each
    // other's folder.
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("pix-update-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Binary mode keeps "\r\n" as written, and the temporary stream closes at the end of its
    // statement, so the bytes can be read back on return.
    std::string write(const std::string& name, const std::string& contents) {
        std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    std::filesystem::path folder;
};

TEST_F(UpdateFiles, FirstLineEndsAtTheLineBreakOfEitherKind) {
    EXPECT_EQ(update::ReadFirstLine(write("a", "2.307\r\nsecond\r\n")), "2.307");
    EXPECT_EQ(update::ReadFirstLine(write("b", "2.307\nsecond")), "2.307");
    EXPECT_EQ(update::ReadFirstLine(write("c", "2.307")), "2.307");
    EXPECT_EQ(update::ReadFirstLine(write("d", "")), "");
    // A line without a break is cut at the limit. An empty file gives an empty line, while a
    // missing one gives no value at all.
    EXPECT_EQ(update::ReadFirstLine(write("e", std::string(10000, '9'))),
              std::string(update::kMaxVersionLine, '9'));
    EXPECT_EQ(update::ReadFirstLine((folder / "missing").string()), std::nullopt);
}

TEST_F(UpdateFiles, BaseUrlAndBuildComeFromTheOptionsWhenPresent) {
    platform::Registry registry((folder / "registry.reg").string());
    EXPECT_EQ(update::UpdateBaseUrl(registry), "https://updates.pixmarrow.example/");
    EXPECT_EQ(update::InstalledBuild(registry), update::OwnBuild());

    ASSERT_TRUE(registry.OpenKey(settings::kOptionsKey, true));
    registry.WriteString("UpdateBaseUrl", "http://127.0.0.1:8080/pix");
    registry.WriteString("Build", "2.306");
    registry.CloseKey();
    // The stored address had no slash at its end; the rule adds one so that file paths can be
    // appended.
    EXPECT_EQ(update::UpdateBaseUrl(registry), "http://127.0.0.1:8080/pix/");
    EXPECT_EQ(update::InstalledBuild(registry), "2.306");
}

}  // namespace
