/*
 * Runs the settings functions against a registry file in a scratch folder and checks the number
 * conversions by themselves. Values go in through write() or a saving function on registry_; a
 * loader then copies them into fields_ or returns a struct, while valuesOf() reads the same file
 * through a second Registry. Several tests first give a field a stale value, which shows whether a
 * loader replaces it or leaves it alone when the stored value is missing or bad. registry_ is
 * shared by the calls of a test, so a key opened on it is closed again before the next function
 * runs.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "settings/Conversions.h"
#include "settings/SettingsStore.h"
#include "support/TestFiles.h"

namespace settings {
namespace {

namespace fs = std::filesystem;
using platform::Registry;

using Values = std::vector<std::pair<std::string, std::string>>;

class SettingsStoreTest : public ::testing::Test {
protected:
    Values valuesOf(std::string_view key) {
        Registry reader(file());
        Values values;
        // A key that cannot be opened gives an empty list, the same as a key without values; tests
        // that care about the difference ask KeyExists or FileOptionsExist as well.
        if (reader.OpenKeyReadOnly(key)) {
            for (const std::string& name : reader.GetValueNames()) {
                values.emplace_back(name, reader.ReadString(name));
            }
        }
        return values;
    }

    void write(std::string_view key, const Values& values) {
        // Creates the key when it is missing and keeps the values it already has, so a second
        // write() to a key replaces only the names it is given.
        ASSERT_TRUE(registry_.OpenKey(key, true));
        for (const auto& [name, data] : values) {
            ASSERT_TRUE(registry_.WriteString(name, data));
        }
        registry_.CloseKey();
    }

    std::string file() const { return (fs::path(folder_.path()) / "registry.reg").string(); }

    // The order of these members matters: registry_ is initialised from file(), which needs the
    // path of folder_, so folder_ has to be declared first.
    pixtest::ScratchDir folder_;
    Registry registry_{file()};
    SettingsFields fields_;
};

TEST_F(SettingsStoreTest, FirstRunWritesTheDefaultsThatTheLoadersTakeUp) {
    EXPECT_FALSE(FileOptionsExist(registry_));
    SetDefaults(registry_);
    EXPECT_TRUE(FileOptionsExist(registry_));

    EXPECT_EQ(valuesOf(kFileOptionsKey), (Values{{"0", "exe|1"},
                                                 {"1", "ico|1"},
                                                 {"2", "dll|1"},
                                                 {"3", "icl|1"},
                                                 {"4", "cur|1"},
                                                 {"5", "bmp|1"},
                                                 {"6", "scr|1"},
                                                 {"7", "cpl|1"}}));
    EXPECT_EQ(valuesOf(kRootKey),
              (Values{{"BigIcon", "1"}, {"scandir", "c:\\Temp"}, {"explorerscanall", "6"}}));

    // Set away from 6, so that the 6 expected below must have come from the stored
    // explorerscanall.
    fields_.FileFilterMode = 0;
    GetScanList(registry_, fields_);
    GetFileList(registry_, fields_);
    // Types are stored in lower case but loaded in upper case, each followed by a semicolon, the
    // last one included.
    EXPECT_EQ(fields_.UserExtensions, "EXE;ICO;DLL;ICL;CUR;BMP;SCR;CPL;");
    EXPECT_EQ(fields_.FileFilterMode, 6);
    EXPECT_EQ(fields_.BigIcon, 1);
    EXPECT_EQ(fields_.ScanDir, "c:\\Temp");
    EXPECT_EQ(fields_.SaveAsKind, 1);
    EXPECT_TRUE(fields_.ScanList.empty());
}

TEST_F(SettingsStoreTest, OnlyEntriesEndingInBarOneAreActiveTypes) {
    // Only exe and Dll give named types. A flag of 0, a missing bar and a blank after the 1 make
    // an entry inactive, and nothing of "a|b|1" shows up either. The lone semicolon at the end of
    // the result is an empty type, which fits "|1" with no text before its bar.
    write(kFileOptionsKey, {{"0", "exe|1"},
                            {"1", "ico|0"},
                            {"2", "nobar"},
                            {"3", "1"},
                            {"4", "Dll|1"},
                            {"5", "a|b|1"},
                            {"6", "sp|1 "},
                            {"7", "|1"}});
    // The loader has to start the list afresh; appending would leave "stale;" in front.
    fields_.UserExtensions = "stale;";
    GetFileList(registry_, fields_);
    EXPECT_EQ(fields_.UserExtensions, "EXE;DLL;;");
}

TEST_F(SettingsStoreTest, SavingTheFileTypesReplacesTheWholeKey) {
    SetDefaults(registry_);
    // Two entries replace the eight defaults. If values were only overwritten by number, entries 2
    // to 7 would survive.
    SaveFileListEntries(registry_, {{"exe", true}, {"Ico", false}});
    EXPECT_EQ(valuesOf(kFileOptionsKey), (Values{{"0", "exe|1"}, {"1", "Ico|0"}}));

    SaveFileListEntries(registry_, {});
    // Saving no types leaves an empty key rather than none, so an emptied list is still told apart
    // from a first run.
    EXPECT_TRUE(FileOptionsExist(registry_));
    EXPECT_TRUE(valuesOf(kFileOptionsKey).empty());
    fields_.UserExtensions = "stale;";
    fields_.FileFilterMode = 0;
    GetFileList(registry_, fields_);
    EXPECT_EQ(fields_.UserExtensions, "");
    EXPECT_EQ(fields_.FileFilterMode, 6);  // the root value, read again
}

TEST_F(SettingsStoreTest, ScanListAndRootValuesLoadAndAreDeleted) {
    // Value names need not be numbers. The entry with the flag "yes" is dropped, since the flag
    // has to be 1 or 0, which leaves two of the three.
    write(kScanOptionsKey, {{"x", "C:\\Temp\\|1"}, {"y", "D:\\|0"}, {"bad", "E:\\|yes"}});
    write(kRootKey, {{"saveasicon", "2"}, {"systemscanall", "4"}, {"BigIcon", "big"}});
    fields_.BigIcon = 9;
    fields_.ScanDir = "stale";

    GetScanList(registry_, fields_);
    ASSERT_EQ(fields_.ScanList.size(), 2u);
    EXPECT_EQ(fields_.ScanList[0].Text, "C:\\Temp\\");
    EXPECT_TRUE(fields_.ScanList[0].Flag);
    EXPECT_EQ(fields_.ScanList[1].Text, "D:\\");
    EXPECT_FALSE(fields_.ScanList[1].Flag);
    EXPECT_EQ(fields_.SaveAsKind, 2);
    EXPECT_EQ(fields_.SystemScanAll, 4);
    EXPECT_EQ(fields_.BigIcon, 9);   // not a number: skipped
    EXPECT_EQ(fields_.ScanDir, "");  // read without a presence test: empty when missing

    // Deleting the scan options leaves nothing to load again.
    fields_.ScanList.clear();
    DeleteScanOptions(registry_);
    GetScanList(registry_, fields_);
    EXPECT_TRUE(fields_.ScanList.empty());
    EXPECT_FALSE(registry_.KeyExists("\\Software\\Pixmarrow\\ScanOptions"));
}

TEST_F(SettingsStoreTest, TempDirAndInstallDirRoundTrip) {
    fields_.SaveDir = "kept";
    GetTempDir(registry_, fields_);
    // With nothing stored, the loader keeps the field as it was.
    EXPECT_EQ(fields_.SaveDir, "kept");
    SaveTempDir(registry_, "/home/me/icons");
    GetTempDir(registry_, fields_);
    EXPECT_EQ(fields_.SaveDir, "/home/me/icons");

    LoadInstallDir(registry_, fields_, "/first/cwd");
    EXPECT_EQ(fields_.InstallDir, "/first/cwd");
    // The folder passed in counts only while none is stored; the first call stored its own, so the
    // second call gets that one back.
    LoadInstallDir(registry_, fields_, "/second/cwd");
    EXPECT_EQ(fields_.InstallDir, "/first/cwd");
    EXPECT_EQ(valuesOf(kOptionsKey), (Values{{"InstallDir", "/first/cwd"}}));
}

TEST_F(SettingsStoreTest, ScreenSettingsAreWrittenInTheirOrderAndReadBack) {
    EXPECT_FALSE(ReadScreenSettings(registry_));
    // Reading must not create the key as a side effect.
    EXPECT_FALSE(registry_.KeyExists("\\Software\\Pixmarrow\\Options\\ScreenSettings"));

    // The initialiser is positional, with height before width. Its values are all different, so
    // two mixed-up fields would show.
    ScreenSettings screen{2, 255.0, 30, 40, 600, 900, 220, 150, 4, "/usr/share", 3};
    WriteScreenSettings(registry_, screen);
    EXPECT_EQ(valuesOf(kScreenSettingsKey), (Values{{"DialogInd", "2"},
                                                    {"savecolor", "255"},
                                                    {"left", "30"},
                                                    {"top", "40"},
                                                    {"height", "600"},
                                                    {"width", "900"},
                                                    {"treewidth", "220"},
                                                    {"bottomlistviewheight", "150"},
                                                    {"explorerscanall", "4"},
                                                    {"startpath", "/usr/share"},
                                                    {"viewstyle", "3"}}));

    std::optional<StoredScreenSettings> stored = ReadScreenSettings(registry_);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->FilterIndex, 4);
    EXPECT_EQ(stored->DialogIndex, 2);
    EXPECT_EQ(stored->SaveColor, 255.0);
    EXPECT_EQ(stored->Left, 30);
    EXPECT_EQ(stored->Top, 40);
    EXPECT_EQ(stored->Width, 900);
    EXPECT_EQ(stored->Height, 600);
    EXPECT_EQ(stored->TreeWidth, 220);
    EXPECT_EQ(stored->IconPaneHeight, 150);
    EXPECT_EQ(stored->StartPath, "/usr/share");
    EXPECT_EQ(stored->ViewStyle, 3);
}

// A close's values are one save: the file is replaced once, also when the key
// is new and when it is already there. The first run's defaults are one save
// per key.
TEST_F(SettingsStoreTest, ScreenSettingsAreSavedInOneWrite) {
    {
        pixtest::WriteWatch writes(folder_.path(), "registry.reg");
        SetDefaults(registry_);
        // The defaults fill two keys, the file types and the root values, with one save for each.
        EXPECT_EQ(writes.count(), 2);
    }
    ScreenSettings screen{1, 0.0, 5, 6, 500, 700, 200, 120, 2, "/tmp", 2};
    for (const char* round : {"new key", "existing key"}) {
        // A new watch for each round starts counting at zero, so the second round does not include
        // the first one's save.
        pixtest::WriteWatch writes(folder_.path(), "registry.reg");
        WriteScreenSettings(registry_, screen);
        EXPECT_EQ(writes.count(), 1) << round;
        EXPECT_EQ(valuesOf(kScreenSettingsKey).size(), 11u) << round;
        // Changed between the rounds, so that the 50 found afterwards proves that the second save
        // replaced the existing value.
        screen.Left = 50;
    }
    EXPECT_EQ(valuesOf(kScreenSettingsKey)[2], (std::pair<std::string, std::string>{"left", "50"}));
    // No key may stay open after the save, as later calls on the same registry_ would otherwise
    // start with it current.
    EXPECT_FALSE(registry_.HasCurrentKey());
}

TEST_F(SettingsStoreTest, ABadScreenValueSkipsOnlyItself) {
    // Each value fails in its own way: 9 is a number but out of range, "white" and "x" are no
    // numbers, and "12px" only begins with one. The valid top has to get through all the same.
    write(kScreenSettingsKey, {{"explorerscanall", "9"},
                               {"savecolor", "white"},
                               {"left", "12px"},
                               {"top", "77"},
                               {"viewstyle", "x"}});
    ::testing::internal::CaptureStderr();
    std::optional<StoredScreenSettings> stored = ReadScreenSettings(registry_);
    std::string notes = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->FilterIndex);
    EXPECT_FALSE(stored->SaveColor);
    EXPECT_FALSE(stored->Left);
    EXPECT_EQ(stored->Top, 77);
    EXPECT_FALSE(stored->ViewStyle);
    // Width was never written: a missing value and a rejected one both end up as an empty
    // optional.
    EXPECT_FALSE(stored->Width);
    EXPECT_NE(notes.find("12px"), std::string::npos);
}

TEST_F(SettingsStoreTest, ViewStyleIsTakenAsANumberFromZeroToThree) {
    struct Case {
        const char* text;
        std::optional<int> style;
    };
    for (const Case& c : {Case{"3", 3}, Case{"03", 3}, Case{"0", 0}, Case{"7", std::nullopt},
                          Case{"-1", std::nullopt}, Case{"", std::nullopt}}) {
        write(kScreenSettingsKey, {{"viewstyle", c.text}});
        ::testing::internal::CaptureStderr();
        std::optional<StoredScreenSettings> stored = ReadScreenSettings(registry_);
        ::testing::internal::GetCapturedStderr();
        // The result exists as soon as the key does, even when its only value is rejected.
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->ViewStyle, c.style) << '"' << c.text << '"';
    }
}

TEST(ConversionsTest, NumbersAreReadStrictly) {
    struct IntCase {
        const char* text;
        std::optional<int> value;
    };
    for (const IntCase& c :
         {IntCase{"03", 3}, IntCase{"-5", -5}, IntCase{"+5", 5}, IntCase{" 5", std::nullopt},
          IntCase{"5 ", std::nullopt}, IntCase{"", std::nullopt}, IntCase{"+-5", std::nullopt},
          IntCase{"0x10", std::nullopt}, IntCase{"2147483647", 2147483647},
          IntCase{"2147483648", std::nullopt}, IntCase{"1.0", std::nullopt}}) {
        // 2147483647 is the largest 32-bit int; one more gives no value instead of wrapping round
        // to a negative number.
        EXPECT_EQ(StrToInt(c.text), c.value) << '"' << c.text << '"';
    }
    struct FloatCase {
        const char* text;
        std::optional<double> value;
    };
    for (const FloatCase& c : {FloatCase{"255", 255.0}, FloatCase{"16777215", 16777215.0},
                               FloatCase{"1.5", 1.5}, FloatCase{"-2e3", -2000.0},
                               FloatCase{"1,5", std::nullopt}, FloatCase{"inf", std::nullopt},
                               FloatCase{"nan", std::nullopt}, FloatCase{"1e999", std::nullopt},
                               FloatCase{"", std::nullopt}, FloatCase{" 1", std::nullopt}}) {
        // 1e999 is beyond the range of a double and is refused like "inf" and "nan", so a parsed
        // number is finite in these cases.
        EXPECT_EQ(StrToFloat(c.text), c.value) << '"' << c.text << '"';
    }
    // Written in full: a six-digit default format would give 1.67772e+07 and lose the exact value.
    EXPECT_EQ(FloatToStr(16777215.0), "16777215");
    for (double value : {0.1, 255.75, 1e300, -3.0}) {
        // The text has to carry enough digits to give back the identical double, which is why 0.1,
        // with no exact binary form, is among the values.
        EXPECT_EQ(StrToFloat(FloatToStr(value)), value);
    }
}

}  // namespace
}  // namespace settings
