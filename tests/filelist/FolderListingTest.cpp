// Listing a folder through each file-type filter, and what a row holds and
// shows.

#include <sys/stat.h>

#include <QDateTime>
#include <algorithm>
#include <map>
#include <set>

#include "FileListTestSupport.h"
#include "filelist/FileFilter.h"
#include "filelist/FileIcons.h"
#include "filelist/FolderRows.h"
#include "filelist/RowTexts.h"
#include "icons/IconSources.h"
#include "platform/shell/ShellLanguage.h"
#include "platform/ui/TextLocale.h"

namespace {

using filelist::FilterRule;
using filelisttest::BoundFolder;
using filelisttest::Folder;
using filelisttest::Rows;
using Names = std::set<std::string>;

// A set makes the comparisons independent of the order in which the folder is listed. It would
// also merge equal names, which can't occur within one folder.
Names Sorted(const std::vector<std::string>& names) {
    return Names(names.begin(), names.end());
}

// The result is in upper case and cut to three characters, so ".icons" counts as ICO. A point in a
// directory name does not start an extension, a trailing point gives an empty one, and a leading
// point does start one: ".hidden" gives HID. The cut counts characters, not bytes: "jpég" keeps
// the two-byte é whole and becomes JPÉ.
TEST(FilterExtension, TakesUpToThreeCharactersAfterTheLastPoint) {
    struct Case {
        const char* name;
        const char* extension;
    } cases[] = {
        {"/d/a.ico", "ICO"},   {"/d/b.ICO", "ICO"},     {"/d/c.icons", "ICO"}, {"/d/d.ic", "IC"},
        {"/d/x.tar.gz", "GZ"}, {"/d/noext", ""},        {"/d.dir/noext", ""},  {"/d/file.", ""},
        {"/d/.hidden", "HID"}, {"/d/bild.jpég", "JPÉ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filelist::FilterExtension(c.name), c.extension) << c.name;
    }
}

// Filter 6 looks for the extension as a piece of the user's list, which is why XE and CO match
// inside EXE and ICO. The empty extension is refused there, although an empty text occurs in any
// string. Numbers outside the known filters, here 7 and -1, list no file, even when the user's
// list names its extension.
TEST(FileMatchesFilter, FollowsTheRuleOfEachFilter) {
    struct Case {
        int mode;
        const char* extension;
        bool listed;
    } cases[] = {
        {0, "", true},      {0, "TXT", true},  {2, "ICO", true},  {2, "IC", false},
        {3, "DLL", true},   {3, "EXE", false}, {4, "EXE", true},  {4, "DLL", false},
        {5, "ICL", true},   {5, "ICO", false}, {6, "BMP", true},  {6, "XE", true},
        {6, "CO", true},    {6, "", false},    {6, "TXT", false}, {7, "ICO", false},
        {-1, "ICO", false}, {1, "ICO", true},  {1, "TXT", false},
    };
    for (const Case& c : cases) {
        FilterRule rule;
        rule.mode = c.mode;
        rule.userExtensions = "EXE;ICO;DLL;ICL;CUR;BMP;SCR;CPL;";
        EXPECT_EQ(filelist::FileMatchesFilter(rule, c.extension, "/d/x"), c.listed)
            << c.mode << " " << c.extension;
    }
}

// An ICO passes without a look into the file and a TXT fails without one. The callback decides for
// EXE and DLL alone, so the costly test runs just where the extension can't settle the answer.
TEST(FileMatchesFilter, AsksForIconsOnlyOfModules) {
    std::vector<std::string> asked;
    FilterRule rule;
    rule.mode = filelist::kFilesWithIcons;
    // The lambda writes to the vector by reference, so the vector has to outlive the calls made
    // through the rule.
    rule.testIcons = [&asked](const std::string& path) {
        asked.push_back(path);
        return path == "/d/yes.exe";
    };
    EXPECT_TRUE(filelist::FileMatchesFilter(rule, "EXE", "/d/yes.exe"));
    EXPECT_FALSE(filelist::FileMatchesFilter(rule, "DLL", "/d/no.dll"));
    EXPECT_TRUE(filelist::FileMatchesFilter(rule, "ICO", "/d/pic.ico"));
    EXPECT_FALSE(filelist::FileMatchesFilter(rule, "TXT", "/d/readme.txt"));
    // Comparing the whole vector checks that each module is asked about once, with its full path,
    // and that neither the ICO nor the TXT reached the callback.
    EXPECT_EQ(asked, (std::vector<std::string>{"/d/yes.exe", "/d/no.dll"}));
}

// Unlike the filters, this check does not cut the extension to three characters: "x.exes" is
// refused here, while FilterExtension shortens "c.icons" to ICO. Case is ignored, and the last
// point must belong to the file name, not to a directory as in "/d.exe/readme".
TEST(MayShowOwnIcon, ModulesAndIconFilesByTheirWholeExtension) {
    struct Case {
        const char* path;
        bool own;
    };
    for (const Case& c : {Case{"/d/a.exe", true}, Case{"/d/B.Dll", true}, Case{"/d/c.scr", true},
                          Case{"/d/p.ico", true}, Case{"/d/l.ICL", true}, Case{"/d/x.ex", false},
                          Case{"/d/x.exes", false}, Case{"/d/x.exe.txt", false},
                          Case{"/d.exe/readme", false}, Case{"/d/exe", false}}) {
        EXPECT_EQ(filelist::MayShowOwnIcon(c.path), c.own) << c.path;
    }
}

// One folder for every filter: icon files by the three-letter rule, user
// types, modules with and without icons, a subfolder.
class FilterListingTest : public ::testing::Test {
protected:
    // The small files are plain filler, so what lists them is their name. The modules are fixtures
    // stored under new names: a DLL becomes setup.exe, which must then pass as an EXE and not as a
    // DLL.
    void SetUp() override {
        for (const char* name : {"a.ico", "b.ICO", "c.icons", "d.ic", "x.bmp", "x.cur", "x.xe",
                                 "noext", "readme.txt", "pic.icl"}) {
            folder_.file(name, 10);
        }
        folder_.folder("sub");
        folder_.fixture("grouped-x86_64.dll", "setup.exe");
        folder_.fixture("grouped-i686.dll", "lib.dll");
        folder_.fixture("noicons-x86_64.dll", "plain.dll");
    }

    Names listed(int mode, std::string_view userExtensions) {
        // The rows point to the bound folder. Declared before them, it is destroyed after them, so
        // that pointer stays valid for as long as the rows live.
        BoundFolder bound(folder_.path());
        FilterRule rule;
        rule.mode = mode;
        rule.userExtensions = userExtensions;
        rule.testIcons = [](const std::string& path) {
            return icons::IconCollection::TestIcons(path);
        };
        Rows rows;
        rows.items = filelist::ListFolderObjects(bound.folder(), bound.pidl(), rule, 1);
        return Sorted(filelisttest::DisplayNames(rows.items));
    }

    Folder folder_;
};

// The subfolder is expected in each case, even for filters 7 and -1 and for an empty user list,
// because filters apply to files and not to folders. Filter 1 drops plain.dll, which has no icons,
// yet keeps a.ico, whose ten filler bytes are never examined.
TEST_F(FilterListingTest, ListsWhatEachFilterLetThrough) {
    const std::string_view user = "EXE;ICO;DLL;ICL;CUR;BMP;SCR;CPL;";
    struct Case {
        int mode;
        std::string_view userExtensions;
        Names names;
    } cases[] = {
        {0,
         user,
         {"a.ico", "b.ICO", "c.icons", "d.ic", "x.bmp", "x.cur", "x.xe", "noext", "readme.txt",
          "pic.icl", "sub", "setup.exe", "lib.dll", "plain.dll"}},
        {1, user, {"a.ico", "b.ICO", "c.icons", "sub", "setup.exe", "lib.dll"}},
        {2, user, {"a.ico", "b.ICO", "c.icons", "sub"}},
        {3, user, {"sub", "lib.dll", "plain.dll"}},
        {4, user, {"sub", "setup.exe"}},
        {5, user, {"sub", "pic.icl"}},
        // IC and XE occur in the list as parts of ICO, ICL and EXE.
        {6,
         user,
         {"a.ico", "b.ICO", "c.icons", "d.ic", "x.bmp", "x.cur", "x.xe", "pic.icl", "sub",
          "setup.exe", "lib.dll", "plain.dll"}},
        {6, "", {"sub"}},
        {7, user, {"sub"}},
        {-1, user, {"sub"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listed(c.mode, c.userExtensions), c.names)
            << "filter " << c.mode << " with \"" << c.userExtensions << "\"";
    }
}

TEST(FolderListing, AnEmptyFolderGivesNoRows) {
    Folder folder;
    BoundFolder bound(folder.path());
    Rows rows;
    rows.items = filelist::ListFolderObjects(bound.folder(), bound.pidl(), FilterRule{}, 1);
    EXPECT_TRUE(rows.items.empty());
}

TEST(FolderListing, AFolderThatIsGoneRaisesTheSystemsText) {
    Folder folder;
    std::string gone = folder.folder("gone");
    // The folder is bound while it still exists and removed afterwards, so the error must come
    // from the listing and not from the binding.
    BoundFolder bound(gone);
    std::filesystem::remove(gone);
    try {
        filelist::ListFolderObjects(bound.folder(), bound.pidl(), FilterRule{}, 1);
        FAIL() << "no error raised";
    } catch (const filelist::ShellFailure& failure) {
        EXPECT_FALSE(std::string(failure.what()).empty());
    }
}

TEST(FolderListing, RowsHoldTheirListsNamesAndFileData) {
    Folder folder;
    std::string path = folder.file("data.bin", 2500);
    BoundFolder bound(folder.path());
    Rows rows;
    rows.items = filelist::ListFolderObjects(bound.folder(), bound.pidl(), FilterRule{}, 1);
    // A fatal check, since the next line indexes the first row and would read past the end of an
    // empty list.
    ASSERT_EQ(rows.items.size(), 1u);
    const filelist::PShellItem& row = *rows.items[0];
    EXPECT_EQ(row.Folder, &bound.folder());
    EXPECT_EQ(row.ParsingName, path);
    EXPECT_EQ(row.DisplayName, "data.bin");
    // A fresh listing leaves this flag set, although size, attributes, date and type name are
    // already filled in.
    EXPECT_TRUE(row.DetailsPending);
    // 2500 bytes divided by 1000 and rounded down gives 2.
    EXPECT_EQ(row.SizeKB, 2u);
    EXPECT_EQ(row.Attributes, platform::FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_FALSE(row.ModifiedText.empty());
    EXPECT_FALSE(row.TypeName.empty());
    std::string absolute;
    // The absolute list leads to the path by itself, while the relative one has to be resolved
    // through the folder it belongs to. Both must name the same file.
    ASSERT_TRUE(platform::SHGetPathFromIDListA(row.AbsoluteIDList.get(), absolute));
    EXPECT_EQ(absolute, path);
    EXPECT_EQ(platform::GetItemDisplayName(&bound.folder(), row.RelativeIDList.get(), true), path);
}

TEST(FolderListing, EveryListIsFreedAlsoOfObjectsLeftOut) {
    Folder folder;
    for (const char* name : {"a.txt", "b.ico", "c.txt"}) {
        folder.file(name);
    }
    BoundFolder bound(folder.path());
    // Counted after binding, so that the blocks the bound folder itself holds are part of the
    // starting figure and don't look like a leak.
    size_t before = platform::SHGetMalloc()->LiveBlocks();
    FilterRule rule;
    rule.mode = filelist::kIconFiles;
    filelist::FolderItemList rows =
        filelist::ListFolderObjects(bound.folder(), bound.pidl(), rule, 1);
    EXPECT_EQ(rows.size(), 1u);
    // The one row kept is released here. The lists of the two text files the filter refused have
    // no row to free them, so the listing must have done so itself for the count to match.
    filelist::ClearFolderItems(rows);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(platform::SHGetMalloc()->LiveBlocks(), before);
}

TEST(RowTexts, SizesAreInUnitsOfThousandBytesAndNeverZero) {
    struct Case {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "1KB"},    {999, "1KB"},    {1500, "1KB"},
        {2500, "2KB"}, {20000, "20KB"}, {5'000'000'000ull, "705032KB"},  // low 32 bits
    };
    for (const Case& c : cases) {
        // The cast drops the high bits before the division: 5,000,000,000 minus 4,294,967,296
        // leaves 705,032,704, which is shown as 705032KB. Below 1000 bytes the quotient would be 0
        // and is raised to 1.
        EXPECT_EQ(filelist::SizeText(filelist::SizeInKB(static_cast<uint32_t>(c.bytes))), c.text)
            << c.bytes;
    }
}

// The letters come in the fixed order R, H, S, A, however the flags are combined. The directory
// flag has no letter, but a folder's other flags still show.
TEST(RowTexts, AttributeLettersInTheirOrder) {
    using namespace platform;
    struct Case {
        uint32_t attributes;
        const char* text;
    } cases[] = {
        {0, ""},
        {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, "RHA"},
        {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN |
             FILE_ATTRIBUTE_READONLY,
         "RHSA"},
        {FILE_ATTRIBUTE_DIRECTORY, ""},
        {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM, "S"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filelist::AttributeText(c.attributes), c.text) << c.attributes;
    }
}

TEST(RowTexts, DetailsOfFilesAndFoldersOnDisk) {
    Folder folder;
    folder.folder("sub");
    folder.file("big", 5'000'000'000ull);
    // Each letter expected for this file has its own source: the leading point gives H, the write
    // permission removed below gives R, and A appears on the ordinary file "big" as well.
    std::string locked = folder.file(".locked", 1500);
    ::chmod(locked.c_str(), 0444);
    BoundFolder bound(folder.path());
    Rows rows;
    rows.items = filelist::ListFolderObjects(bound.folder(), bound.pidl(), FilterRule{}, 1);
    std::map<std::string, std::vector<std::string>> columns;
    for (const auto& row : rows.items) {
        // Keyed by name, the checks don't depend on the order of the rows. Column 0 holds the size
        // and column 3 the attribute letters.
        columns[row->DisplayName] = filelist::RowListItem(*row, true).columns;
    }
    // Stops the test when a row is missing. Otherwise operator[] would insert an empty vector for
    // the absent name, and indexing that would read past its end.
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns["sub"][0], "");
    EXPECT_EQ(columns["big"][0], "705032KB");
    EXPECT_EQ(columns["big"][3], "A");
    EXPECT_EQ(columns[".locked"][0], "1KB");
    EXPECT_EQ(columns[".locked"][3], "RHA");
    EXPECT_TRUE(filelist::RowListItem(*rows.items[0], false).columns.empty());
}

// In both languages, whatever the machine's locale.
TEST(RowTexts, TheDateLeavesOutMidnightAndReadsBack) {
    using namespace std::chrono;
    // The epoch value stands for "no date" and gives an empty text, which matches the empty text
    // being refused when read back below.
    EXPECT_EQ(filelist::ModifiedText(system_clock::time_point{}), "");

    // Both are local times, so midnight means midnight on the user's clock. They have no fraction
    // of a second, which the text could not carry and the round trip would lose.
    QDateTime afternoon(QDate(1999, 12, 31), QTime(13, 45, 30));
    QDateTime midnight(QDate(2004, 2, 29), QTime(0, 0, 0));
    auto at = [](const QDateTime& local) {
        return system_clock::time_point(milliseconds(local.toMSecsSinceEpoch()));
    };
    // The language is a setting shared by the whole process, so it is saved here and put back at
    // the end for the tests that run later.
    const bool before = platform::ShellGermanTexts();
    for (bool german : {true, false}) {
        platform::SetShellGermanTexts(german);
        std::string withTime = filelist::ModifiedText(at(afternoon));
        std::string dateOnly = filelist::ModifiedText(at(midnight));
        if (german) {
            EXPECT_EQ(withTime, "31.12.1999 13:45:30");
            EXPECT_EQ(dateOnly, "29.02.2004");
        }
        // The English form varies with the user's locale, so only its parts are checked: a space
        // between date and time, the minutes, and the four-digit year.
        EXPECT_NE(withTime.find(' '), std::string::npos) << withTime;
        EXPECT_NE(withTime.find("45"), std::string::npos) << withTime;
        EXPECT_NE(dateOnly.find("2004"), std::string::npos) << dateOnly;
        EXPECT_EQ(filelist::ParseModifiedText(withTime), afternoon.toMSecsSinceEpoch()) << german;
        EXPECT_EQ(filelist::ParseModifiedText(dateOnly), midnight.toMSecsSinceEpoch()) << german;
        EXPECT_EQ(filelist::ParseModifiedText(""), std::nullopt);
        EXPECT_EQ(filelist::ParseModifiedText("yesterday"), std::nullopt);
    }
    platform::SetShellGermanTexts(before);
}

// Dates are written in the user's locale when it speaks the window's
// language, else in that language's main locale.
TEST(RowTexts, TheDateLocaleFollowsTheLanguage) {
    // The system locale is passed in as an argument, so the cases run the same on any machine. An
    // Austrian keeps the Austrian form in German, a Briton gets Germany's, and the C locale is
    // kept when the window isn't German.
    struct Case {
        QLocale system;
        bool german;
        QLocale wanted;
    };
    const QLocale germany(QLocale::German, QLocale::Germany);
    const QLocale austria(QLocale::German, QLocale::Austria);
    const QLocale britain(QLocale::English, QLocale::UnitedKingdom);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale france(QLocale::French, QLocale::France);
    const Case cases[] = {
        {austria, true, austria},      {britain, true, germany},
        {QLocale::c(), true, germany}, {france, true, germany},
        {britain, false, britain},     {germany, false, us},
        {france, false, us},           {QLocale::c(), false, QLocale::c()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::TextLocale(c.german, c.system).name(), c.wanted.name())
            << c.system.name().toStdString() << " " << c.german;
    }
}

// Case is ignored and the start row itself is included. From row 4, "no" finds nothing without
// wrapping, as only "gamma" is left; with wrapping the search goes on at row 0 and stops at row 1.
// "notes" skips "Notepad.exe", which differs at the fifth letter, and an empty text matches the
// start row.
TEST(TypeAhead, FindsTheFirstRowBeginningWithTheTextFromTheStartRow) {
    Rows rows;
    for (const char* name : {"alpha", "Notepad.exe", "beta", "notes", "gamma"}) {
        // The search needs just the display names, so the rows are built by hand without a folder
        // behind them.
        rows.items.push_back(std::make_unique<filelist::PShellItem>());
        rows.items.back()->DisplayName = name;
    }
    struct Case {
        const char* text;
        int start;
        bool wrap;
        std::optional<int> found;
    } cases[] = {
        {"no", 0, false, 1}, {"NO", 2, false, 3},   {"nOtE", 4, true, 1}, {"no", 4, false, {}},
        {"no", 4, true, 1},  {"notes", 0, true, 3}, {"x", 0, true, {}},   {"", 2, false, 2},
        {"a", 0, false, 0},  {"no", 9, false, 1},  // a start past the end begins at row 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filelist::FindRowByPrefix(rows.items, c.text, c.start, c.wrap), c.found)
            << c.text << " from " << c.start << (c.wrap ? " with wrap" : "");
    }
}

}  // namespace
