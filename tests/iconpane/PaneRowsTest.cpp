// The pane's row data, selection text, menu per selection size and the texts
// of the icon properties.

#include <gtest/gtest.h>

#include "iconpane/PaneRows.h"
#include "support/FoundRecords.h"

namespace iconpane {
namespace {

// Checks the functions that turn found-file records, selection sizes and search counts into the
// pane's captions, texts and menu flags. Records come from pixtest::RecordOf, which parses one
// line of fields split by bars, beginning with the path and number. Where a function takes a
// language, 1 gives German and 0 gives English. The tests share no state, so they can run in any
// order, and the table-driven ones mostly stream their input to name the failing case.
TEST(PaneRows, RowDataComesFromTheRecordAtTheRowsIndex) {
    std::vector<TFoundFile> entries = {pixtest::RecordOf("/win/system32/shell32.dll|1|0|4|32|32|0"),
                                       pixtest::RecordOf("/d/x/cards.icl|5|1|256|32|32|1")};
    auto first = PaneRowOf(entries, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->caption, "shell32-1(32-4)");
    EXPECT_EQ(first->imageIndex, 0);
    EXPECT_EQ(first->file.Path(), "/win/system32/shell32.dll");
    auto second = PaneRowOf(entries, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->caption, "cards-5(32-256)");
    EXPECT_EQ(second->imageIndex, 1);
    // Valid rows run from 0 to size - 1. The index just past the end and a negative one both give
    // an empty result.
    EXPECT_FALSE(PaneRowOf(entries, 2));
    EXPECT_FALSE(PaneRowOf(entries, -1));
}

TEST(PaneRows, SelectionCountInBothLanguages) {
    EXPECT_EQ(SelectionCountText(3, 1), "3 Icon(s) markiert");
    EXPECT_EQ(SelectionCountText(2, 0), "2 Icon(s) seleted");
    // An empty selection still gives a text, unlike a filter that hides nothing, which gives an
    // empty one below.
    EXPECT_EQ(SelectionCountText(0, 1), "0 Icon(s) markiert");
    EXPECT_EQ(FilterCountText(3, 63, 1), "3 von 63 Icons angezeigt");
    EXPECT_EQ(FilterCountText(0, 5, 0), "0 of 5 icons shown");
    EXPECT_EQ(FilterCountText(5, 5, 1), "");
}

// One selected row offers only saveAs, while several offer only the four format items, so the two
// sets never appear together. The case of 40 shows that the rule for two also holds for larger
// selections.
TEST(PaneRows, TheMenuFitsTheSelection) {
    struct Case {
        int selected;
        bool menu, icon, bitmap, jpg, png, saveAs;
    } cases[] = {
        {0, false, false, false, false, false, false},
        {1, true, false, false, false, false, true},
        {2, true, true, true, true, true, false},
        {40, true, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        PaneMenuItems items = PaneMenuFor(c.selected);
        EXPECT_EQ(items.showMenu, c.menu) << c.selected;
        EXPECT_EQ(items.saveIcon, c.icon) << c.selected;
        EXPECT_EQ(items.saveBitmap, c.bitmap) << c.selected;
        EXPECT_EQ(items.saveJpg, c.jpg) << c.selected;
        EXPECT_EQ(items.savePng, c.png) << c.selected;
        EXPECT_EQ(items.saveAs, c.saveAs) << c.selected;
    }
}

// The text is 2 to the power of bits with at most 15 significant digits. 32 bits fit as
// 4294967296, but 2^64 has 20 digits and becomes 1.84467440737096E19, with no plus sign in the
// exponent. Zero and negative depths follow the same formula: -1 gives 0,5. The caller passes the
// decimal separator.
TEST(PaneRows, ColourCountsAsGeneralNumbers) {
    struct Case {
        int bits;
        const char* point;
        const char* text;
    } cases[] = {
        {1, ".", "2"},
        {4, ".", "16"},
        {8, ".", "256"},
        {24, ".", "16777216"},
        {32, ".", "4294967296"},
        {64, ".", "1.84467440737096E19"},
        {256, ".", "1.15792089237316E77"},
        {256, ",", "1,15792089237316E77"},
        {0, ",", "1"},
        {-1, ",", "0,5"},
        {-20, ".", "9.5367431640625E-7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColourCountText(c.bits, c.point), c.text) << c.bits;
    }
}

TEST(PaneRows, PropertiesInGermanAndEnglish) {
    const auto file = std::optional(pixtest::RecordOf("/win/system32/shell32.dll|-3|0|32|48|48|9"));
    IconProperties german = PropertiesOf(*file, 1, ",");
    EXPECT_EQ(german.caption, "Icon Eigenschaften");
    EXPECT_EQ(german.page, "");
    // The path is split after its last slash, so the folder keeps its trailing slash and the file
    // name has none.
    EXPECT_EQ(german.location, "Ort : /win/system32/");
    EXPECT_EQ(german.fileName, "Dateiname : shell32.dll");
    EXPECT_EQ(german.width, "Breite : 48 Pixel");
    EXPECT_EQ(german.height, "Höhe : 48 Pixel");
    EXPECT_EQ(german.colours, "Farben : 4294967296");
    EXPECT_EQ(german.number, "Interne Nummer : -3");

    IconProperties english = PropertiesOf(*file, 0, ".");
    EXPECT_EQ(english.caption, "Icon Properties");
    EXPECT_EQ(english.page, "General");
    EXPECT_EQ(english.location, "Location : /win/system32/");
    EXPECT_EQ(english.fileName, "Filename : shell32.dll");
    EXPECT_EQ(english.width, "Width : 48 Pixel");
    EXPECT_EQ(english.height, "Height : 48 Pixel");
    EXPECT_EQ(english.colours, "Colors : 4294967296");
    EXPECT_EQ(english.number, "Internal ID : -3");
}

// No labels give an empty text, one gives the singular word and several the plural. An empty label
// is replaced by the file name passed in. Long lists show five labels and count the rest: 65535 -
// 5 leaves 65530, grouped with a comma in English and a dot in German.
TEST(PaneRows, GroupLines) {
    struct Case {
        std::vector<std::string> labels;
        int germanTexts;
        std::string text;
    } cases[] = {
        {{}, 1, ""},
        {{"1"}, 1, "Gruppe : 1"},
        {{"1", "MAINICON"}, 1, "Gruppen : 1, MAINICON"},
        {{""}, 0, "Group : a.ico"},
        {{"7", "2"}, 0, "Groups : 7, 2"},
        {{"1", "2", "3", "4", "5", "6", "7"}, 1, "Gruppen : 1, 2, 3, 4, 5, ... und 2 weitere"},
        {std::vector<std::string>(65535, "G"), 0, "Groups : G, G, G, G, G, ... and 65,530 more"},
        {std::vector<std::string>(65535, "G"), 1,
         "Gruppen : G, G, G, G, G, ... und 65.530 weitere"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GroupsText(c.labels, "a.ico", c.germanTexts), c.text);
    }
    EXPECT_EQ(HotspotText(3, 14), "Hotspot : 3, 14");
}

// The third field, 1 here, marks the shell's extraction. Its depth field of 256 must not reach the
// power-of-two count, which would print 1,15792089237316E77.
TEST(PaneRows, IconsOfTheShellsExtractionShowTrueColour) {
    const auto file = std::optional(pixtest::RecordOf("/d/x/cards.icl|5|1|256|32|32|7"));
    EXPECT_EQ(PropertiesOf(*file, 1, ",").colours, "Farben : Echtfarben (32 Bit)");
    EXPECT_EQ(PropertiesOf(*file, 0, ".").colours, "Colors : True color (32 bit)");
}

TEST(PaneRows, TheFilterShowsIconsBySizeAndDepth) {
    struct Case {
        const char* entry;
        bool png;
        // Size comes first, then depth, and 0 in either place accepts every value. A set size must
        // match both width and height.
        PaneFilter filter;
        bool shown;
    };
    const Case cases[] = {
        {"/a.dll|1|0|4|16|16|0", false, {0, 0}, true},
        {"/a.dll|1|0|4|16|16|0", false, {16, 0}, true},
        {"/a.dll|1|0|4|16|16|0", false, {32, 0}, false},
        {"/a.dll|1|0|4|16|16|0", false, {16, 4}, true},
        {"/a.dll|1|0|4|16|16|0", false, {16, 8}, false},
        {"/a.dll|1|0|4|16|32|0", false, {16, 0}, false},  // not square
        {"/a.dll|2|0|32|256|256|1", true, {256, kPngDepth}, true},
        {"/a.dll|2|0|32|256|256|1", true, {0, 32}, true},  // PNG at its own depth
        {"/a.dll|3|0|32|48|48|2", false, {48, kPngDepth}, false},
        // The shell's extraction: 32 x 32 in true colour, whatever its marker says.
        {"/a.icl|0|1|256|32|32|3", false, {32, 32}, true},
        {"/a.icl|0|1|256|32|32|3", false, {0, 8}, false},
    };
    for (const Case& c : cases) {
        // The entry text has no field for PNG, so the flag is passed separately.
        const TFoundFile file = pixtest::RecordOf(c.entry, c.png);
        EXPECT_EQ(PaneFilterShows(c.filter, file), c.shown)
            << c.entry << " size " << c.filter.size << " depth " << c.filter.depth;
    }
}

TEST(PaneRows, SearchProgressInBothLanguages) {
    // The order is folders, files, icons, unreadable folders. The last is 0 here, so the texts end
    // without the bracketed note.
    SearchCounts counts{12, 340, 1, 0};
    EXPECT_EQ(SearchProgressText(kSearchRunning, counts, 1),
              "Suche läuft: 12 Ordner, 340 Dateien, 1 Icon");
    EXPECT_EQ(SearchProgressText(kSearchFinished, counts, 0),
              "Search finished: 12 folders, 340 files, 1 icon");
    SearchCounts few{1, 1, 7, 2};
    EXPECT_EQ(SearchProgressText(kSearchStopped, few, 1),
              "Suche angehalten: 1 Ordner, 1 Datei, 7 Icons (2 Ordner nicht lesbar)");
    EXPECT_EQ(SearchProgressText(kSearchStopped, few, 0),
              "Search stopped: 1 folder, 1 file, 7 icons (2 folders not readable)");
    // Without a search the text is empty even though the counts are not zero.
    EXPECT_EQ(SearchProgressText(kSearchNone, few, 0), "");
}

}  // namespace
}  // namespace iconpane
