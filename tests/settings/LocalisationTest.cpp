/*
 * Writes a language.dat into a scratch install folder, reads it back through ReadLanguageFile and
 * GermanTextsFor, and expects 0 (English) for a first line of exactly "0" and 1 (German) for the
 * other contents, an absent file or a folder of that name. The flag is what PickText takes to
 * choose between a German and an English text, which is tested on its own with literal pairs. Each
 * case makes its own folder, so none sees the file of another.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "settings/Localisation.h"
#include "support/TestFiles.h"

namespace settings {
namespace {

namespace fs = std::filesystem;

struct LanguageCase {
    const char* name;
    const char* contents;  // nullptr: no file
    int germanTexts;

    friend void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }
};

class LanguageFileTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageFileTest, OnlyAFirstLineOfExactlyZeroSelectsEnglish) {
    pixtest::ScratchDir install;
    if (GetParam().contents != nullptr) {
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before it is read. Binary mode keeps "\r\n" as written.
        std::ofstream(install.path() + "/language.dat", std::ios::binary) << GetParam().contents;
    }
    EXPECT_EQ(GermanTextsFor(ReadLanguageFile(install.path())), GetParam().germanTexts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFileTest,
    ::testing::Values(LanguageCase{"Zero", "0", 0},
                      LanguageCase{"ZeroThenMoreLines", "0\nrest\n", 0},
                      LanguageCase{"ZeroWithCrLf", "0\r\n", 0},
                      LanguageCase{"ZeroTrailingBlank", "0 ", 1},
                      LanguageCase{"LeadingBlank", " 0", 1}, LanguageCase{"DoubleZero", "00", 1},
                      LanguageCase{"One", "1", 1}, LanguageCase{"AnyText", "english", 1},
                      LanguageCase{"ZeroOnSecondLine", "\n0", 1}, LanguageCase{"Empty", "", 1},
                      LanguageCase{"Missing", nullptr, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageFileTest, AFolderNamedLikeTheFileKeepsGerman) {
    pixtest::ScratchDir install;
    fs::create_directory(install.path() + "/language.dat");
    EXPECT_EQ(GermanTextsFor(ReadLanguageFile(install.path())), 1);
}

TEST(PairRuleTest, GermanUnlessTheFlagIsZero) {
    EXPECT_EQ(PickText(1, "Ordner", "Folders"), "Ordner");
    EXPECT_EQ(PickText(2, "Ordner", "Folders"), "Ordner");
    EXPECT_EQ(PickText(0, "Ordner", "Folders"), "Folders");
    EXPECT_EQ(PickText(0, kFilterItems[6]), "User-Defined ");
}

}  // namespace
}  // namespace settings
