#pragma once

// What the icon pane shows and offers for its rows: a row's caption and
// record, the selection count text, the context menu for
// a selection, and the texts of the icon properties. Plain C++.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "icons/FoundIcon.h"

namespace iconpane {

using icons::TFoundFile;

// Row data of pane row i (ListView2Data): the record, its caption and its
// image index (the record's own index). nullopt for a row out of range.
struct PaneRow {
    TFoundFile file;
    std::string caption;
    int imageIndex = 0;
};
std::optional<PaneRow> PaneRowOf(const std::vector<TFoundFile>& records, int row);

// The pane's filter: which icons it shows by size and by colour depth.
// A size of 0 shows every size, else the icons of size x size pixels; a depth
// of 0 shows every depth, kPngDepth the PNG images, else the images of that
// many bits per pixel (a PNG image counts with its own depth too). The shell's
// extraction hands its icons over at 32 x 32 in true colour, and they count so.
inline constexpr int kPngDepth = -1;
struct PaneFilter {
    int size = 0;
    int depth = 0;
};
// The choices of the filter's two lists, in their order.
inline constexpr std::array<int, 5> kPaneFilterSizes = {0, 16, 32, 48, 256};
inline constexpr std::array<int, 7> kPaneFilterDepths = {0, 1, 4, 8, 24, 32, kPngDepth};
bool PaneFilterShows(const PaneFilter& filter, const TFoundFile& file);

// The folder search's progress line: how the search stands and its counts,
// for example "Suche läuft: 12 Ordner, 340 Dateien, 1200 Icons" or
// "Search stopped: 1 folder, 3 files, 7 icons (1 folder not readable)".
// Empty for kSearchNone.
enum SearchProgress { kSearchNone = 0, kSearchRunning, kSearchFinished, kSearchStopped };
struct SearchCounts {
    int folders = 0;
    int files = 0;
    int icons = 0;
    int unreadableFolders = 0;
};
std::string SearchProgressText(int state, const SearchCounts& counts, int germanTexts);

// "3 Icon(s) markiert" or, in English, "3 Icon(s) seleted".
std::string SelectionCountText(int selected, int germanTexts);
// "3 von 63 Icons angezeigt" / "3 of 63 icons shown" while the pane's filter
// hides some of the icons read; empty when it hides none.
std::string FilterCountText(int shown, int total, int germanTexts);

// Which save items the pane's context menu shows for a selection of this
// size; no menu at all without a selection.
struct PaneMenuItems {
    bool showMenu = false;
    bool saveIcon = false;    // Speichern1
    bool saveBitmap = false;  // SpeichernalsBitmap1
    bool saveJpg = false;     // SpeichernalsJPG1
    bool savePng = false;     // SpeichernalsPNG1
    bool saveAs = false;      // Speichernunter1, the single-icon save
};
PaneMenuItems PaneMenuFor(int selected);

// The lines of the icon properties dialog for one row.
struct IconProperties {
    std::string caption;  // the dialog's
    std::string page;     // empty: the page keeps "Allgemein"
    std::string location;
    std::string fileName;
    std::string width;
    std::string height;
    std::string colours;
    std::string number;
    // Where the image was read when that is another file than the one named
    // (a system library's resource module); empty otherwise.
    std::string readFrom;
};

// decimalPoint: the user's decimal separator, for colour counts that need one.
IconProperties PropertiesOf(const TFoundFile& file, int germanTexts,
                            const std::string& decimalPoint);

// "Gruppe : 1, MAINICON" / "Group : ..." for the labels of the groups an
// image belongs to; a label that is empty stands for the whole source file.
// The first five are named, the rest counted ("..., ... und 65.530 weitere").
// Empty without groups.
std::string GroupsText(const std::vector<std::string>& labels, const std::string& fileName,
                       int germanTexts);

// "Hotspot : 3, 4" (the same in both languages).
std::string HotspotText(int x, int y);

// 2 to the power bits as a general number of at most 15 significant digits:
// 16777216, 4294967296, 1.84467440737096E19.
std::string ColourCountText(int bits, const std::string& decimalPoint);

}  // namespace iconpane
