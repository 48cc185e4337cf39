/*
 * Turns the records of found icons into what the icon pane displays: row data, the filter's
 * decision, the choice of menu items and the German or English texts. The functions keep no state
 * and work from their arguments alone, so they can be called in any order. A record reaches the
 * pane through PaneRowOf and is tested by PaneFilterShows, while PropertiesOf turns it into the
 * lines of the properties dialog with the help of ColourCountText. Records of the shell's
 * extraction are a special case in both the filter and the colours line, and the two places should
 * agree.
 */
#include "iconpane/PaneRows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "icons/IconGroups.h"
#include "platform/paths/Paths.h"
#include "settings/Localisation.h"

namespace iconpane {

namespace {

// The groups the properties name before they count the rest: an image can
// belong to 65,535 groups and more.
constexpr size_t kGroupsShown = 5;

constexpr int kShellExtractionKind = icons::kShellExtractionKind;
// Decides when a colour count changes to exponent form: 2 to the 49th has 15 digits and is written
// out, while 2 to the 50th has 16 and becomes 1.12589990684262E15.
constexpr int kSignificantDigits = 15;
// Side and depth assumed for the shell's extraction in place of the record's own values. Only the
// filter uses them; the properties print the record's Width and Height.
constexpr int kExtractedSide = 32;
constexpr int kExtractedBits = 32;

// The text of the language as a string to build on.
std::string Pick(int germanTexts, std::string_view german, std::string_view english) {
    return std::string(settings::PickText(germanTexts, german, english));
}

// "E+19" becomes "E19", "E-05" becomes "E-5".
std::string PlainExponent(const std::string& text) {
    auto e = text.find('E');
    if (e == std::string::npos) {
        return text;
    }
    std::string mantissa = text.substr(0, e);
    // atoi reads the sign and drops leading zeros, and to_string writes no plus sign, which gives
    // the short form: "+19" yields 19 and "-05" yields -5.
    int exponent = std::atoi(text.c_str() + e + 1);
    return mantissa + "E" + std::to_string(exponent);
}

}  // namespace

std::optional<PaneRow> PaneRowOf(const std::vector<TFoundFile>& records, int row) {
    if (row < 0 || static_cast<size_t>(row) >= records.size()) {
        return std::nullopt;
    }
    PaneRow pane;
    pane.file = records[static_cast<size_t>(row)];
    pane.caption = icons::FoundFileCaption(pane.file);
    // The row doubles as the image index, so the image lists have to keep the order of records.
    // The record itself is copied, and the result stays valid when records changes later.
    pane.imageIndex = row;
    return pane;
}

// An icon must pass both the size and the depth test. With size 32, a 32 x 16 image fails because
// both sides have to match. An extracted icon is replaced by its assumed values first, so a marker
// in its Bits never reaches the comparison.
bool PaneFilterShows(const PaneFilter& filter, const TFoundFile& file) {
    const bool extracted = file.Kind == kShellExtractionKind;
    const int width = extracted ? kExtractedSide : file.Width;
    const int height = extracted ? kExtractedSide : file.Height;
    const int bits = extracted ? kExtractedBits : file.Bits;
    if (filter.size != 0 && (width != filter.size || height != filter.size)) {
        return false;
    }
    // Has to be decided before the comparison of bits: kPngDepth is -1, which is no real depth. A
    // 32-bit PNG image therefore passes under kPngDepth as well as under 32.
    if (filter.depth == kPngDepth) {
        return file.Png;
    }
    return filter.depth == 0 || bits == filter.depth;
}

std::string SearchProgressText(int state, const SearchCounts& counts, int germanTexts) {
    const bool german = germanTexts != 0;
    // Only exactly 1 takes the singular, so 0 gives "0 files".
    auto count = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string text;
    switch (state) {
        case kSearchRunning:
            text = german ? "Suche läuft: " : "Searching: ";
            break;
        case kSearchFinished:
            text = german ? "Suche beendet: " : "Search finished: ";
            break;
        case kSearchStopped:
            text = german ? "Suche angehalten: " : "Search stopped: ";
            break;
        // Covers kSearchNone and any other number, since state is a plain int.
        default:
            return {};
    }
    text += german ? count(counts.folders, "Ordner", "Ordner") + ", " +
                         count(counts.files, "Datei", "Dateien") + ", " +
                         count(counts.icons, "Icon", "Icons")
                   : count(counts.folders, "folder", "folders") + ", " +
                         count(counts.files, "file", "files") + ", " +
                         count(counts.icons, "icon", "icons");
    if (counts.unreadableFolders > 0) {
        text += " (" +
                (german ? count(counts.unreadableFolders, "Ordner", "Ordner") + " nicht lesbar"
                        : count(counts.unreadableFolders, "folder", "folders") + " not readable") +
                ")";
    }
    return text;
}

std::string SelectionCountText(int selected, int germanTexts) {
    return std::to_string(selected) + Pick(germanTexts, " Icon(s) markiert", " Icon(s) seleted");
}

std::string FilterCountText(int shown, int total, int germanTexts) {
    // Equal numbers mean that nothing is hidden, so 63 of 63 gives no text, and neither does an
    // empty pane with 0 of 0.
    if (shown >= total) {
        return {};
    }
    return std::to_string(shown) + Pick(germanTexts, " von ", " of ") + std::to_string(total) +
           Pick(germanTexts, " Icons angezeigt", " icons shown");
}

// The items start out all false, which is the answer for an empty selection. For 1 only saveAs is
// set; from 2 upwards the four other items are set and saveAs is not, so the two kinds never
// appear together.
PaneMenuItems PaneMenuFor(int selected) {
    PaneMenuItems items;
    if (selected <= 0) {
        return items;
    }
    items.showMenu = true;
    const bool single = selected == 1;
    items.saveIcon = !single;
    items.saveBitmap = !single;
    items.saveJpg = !single;
    items.savePng = !single;
    items.saveAs = single;
    return items;
}

std::string GroupsText(const std::vector<std::string>& labels, const std::string& fileName,
                       int germanTexts) {
    if (labels.empty()) {
        return {};
    }
    std::string text = Pick(germanTexts, labels.size() == 1 ? "Gruppe : " : "Gruppen : ",
                            labels.size() == 1 ? "Group : " : "Groups : ");
    // Stops at the end of the labels or after kGroupsShown, whichever comes first. With 7 labels
    // five are named and MoreText receives the remaining 2; with exactly 5 nothing is added.
    for (size_t i = 0; i < labels.size() && i < kGroupsShown; ++i) {
        text += (i == 0 ? "" : ", ") + (labels[i].empty() ? fileName : labels[i]);
    }
    if (labels.size() > kGroupsShown) {
        text += ", " + icons::MoreText(labels.size() - kGroupsShown, germanTexts != 0);
    }
    return text;
}

std::string HotspotText(int x, int y) {
    return "Hotspot : " + std::to_string(x) + ", " + std::to_string(y);
}

std::string ColourCountText(int bits, const std::string& decimalPoint) {
    // A double holds powers of two exactly, so rounding happens only when the text is made. With
    // 24 bits the text is 16777216.
    double count = std::pow(2.0, bits);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*G", kSignificantDigits, count);
    std::string text = PlainExponent(buffer);
    // Only a count in exponent form contains a point. For 64 bits and a decimal comma the text
    // becomes 1,84467440737096E19.
    if (auto point = text.find('.'); point != std::string::npos) {
        text.replace(point, 1, decimalPoint);
    }
    return text;
}

IconProperties PropertiesOf(const TFoundFile& file, int germanTexts,
                            const std::string& decimalPoint) {
    IconProperties p;
    p.caption = Pick(germanTexts, "Icon Eigenschaften", "Icon Properties");
    p.page = Pick(germanTexts, "", "General");
    p.location = Pick(germanTexts, "Ort : ", "Location : ") + platform::FolderPartOf(file.Path());
    p.fileName = Pick(germanTexts, "Dateiname : ", "Filename : ") +
                 std::string(platform::FileNameOf(file.Path()));
    p.width = Pick(germanTexts, "Breite : ", "Width : ") + std::to_string(file.Width) + " Pixel";
    p.height = Pick(germanTexts, "Höhe : ", "Height : ") + std::to_string(file.Height) + " Pixel";
    p.number =
        Pick(germanTexts, "Interne Nummer : ", "Internal ID : ") + std::to_string(file.Number);
    // The shell's extraction hands icons over at the depth of the screen, and
    // the entry carries no real depth for them (its 256 is a marker): they are
    // shown as what they are on a true-colour screen.
    std::string colours = file.Kind == kShellExtractionKind
                              ? Pick(germanTexts, "Echtfarben (32 Bit)", "True color (32 bit)")
                              : ColourCountText(file.Bits, decimalPoint);
    p.colours = Pick(germanTexts, "Farben : ", "Colors : ") + colours;
    // Source may be null and is tested before it is used. Otherwise readFrom stays empty, which
    // tells the dialog that there is no such line.
    if (file.Source && !file.Source->readFrom.empty()) {
        p.readFrom = Pick(germanTexts, "Gelesen aus : ", "Read from : ") + file.Source->readFrom;
    }
    return p;
}

}  // namespace iconpane
