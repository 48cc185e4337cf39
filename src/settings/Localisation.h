#pragma once

// German and English. German is the language the windows are designed in;
// English is chosen by the first line "0" of language.dat in the installation
// folder and applied when the main window is built. GermanTexts (1 German, 0
// English) then picks every text that exists in both languages.

#include <array>
#include <string>
#include <string_view>

namespace settings {

// A text of the main window that changes with the language. column is the
// file list column for "ListView1" and -1 for every other control.
struct ControlText {
    std::string_view control;
    int column;
    std::string_view german;
    std::string_view english;
};

// The main window's texts, the one place each is written: the window is built
// with the German column and Language shows the column GermanTexts picks, in
// this order. English texts carry no accelerator "&". The last ones read the
// same in both languages.
inline constexpr std::array<ControlText, 43> kMainWindowTexts = {{
    {"SpeichernalsJPG1", -1, "Speichern als JPG", "Save as JPG"},
    {"Speichernunter1", -1, "Speichern unter...", "Save as ..."},
    {"SpeichernalsIconGruppe1", -1, "Speichern als Icon-Gruppe ...", "Save as icon group ..."},
    {"AuswahlalsIcon1", -1, "Auswahl als ein Icon speichern ...", "Save selection as one icon ..."},
    {"SpeichernalsPNG1", -1, "Speichern als PNG", "Save as PNG"},
    {"Kopieren1", -1, "Kopieren", "Copy"},
    {"NeueVersionverfgbar1", -1, "Neue Version verfügbar ?", "New Version available ?"},
    {"Aktualisieren1", -1, "&Aktualiisieren", "Refresh"},
    {"Label1", -1, "Adresse", "Adress"},
    {"Ordner1", -1, "Ordner ", "Folders"},
    {"ListView1", 0, "Dateiname", "File"},
    {"ListView1", 1, "Grösse(KB)", "Size"},
    {"ListView1", 2, "Typ", "Type"},
    {"ListView1", 3, "Geändert am", "Date"},
    {"ListView1", 4, "Attribute", "Attributes"},
    {"Label17", -1, "Ordner", "Folders"},
    {"ToolButton1", -1, " &Datei ", "File"},
    {"ToolButton3", -1, "&Bearbeiten", "Edit"},
    {"ToolButton5", -1, " &Ansicht ", "View"},
    {"ToolButton6", -1, "Optionen", "Options"},
    {"Speichern1", -1, "Speichern als &Icon", "Save as Icon"},
    {"SpeichernalsBitmap1", -1, "Speichern als &Bitmap", "Save as Bitmap "},
    {"Eigenschaften3", -1, "Eigenschaften", "Properties"},
    {"HintergrundfarbeBitmap1", -1, "Hintergrundfarbe Bitmap", "SaveColor Bitmap"},
    {"Allesmarkieren1", -1, "Alles &markieren", "Select all"},
    {"Markierungumdrehen1", -1, "Markierung &umdrehen", "Invert selection"},
    {"N1", -1, "&Ansicht", "View"},
    {"GroeSymbole1", -1, "&Große Symbole", "Big icons"},
    {"KleineSymbole1", -1, "&Kleine Symbole", "Small Icons"},
    {"Liste1", -1, "&Liste", "List"},
    {"Details1", -1, "&Details", "Details"},
    {"Label2", -1, "Dateifilter", "Filter"},
    {"SpeichernalsIcon2", -1, "Speichern als &Icon", "Save as Icon"},
    {"SpeichernalsBitmap3", -1, "Speichern als &Bitmap", "Save as Bitmap "},
    {"Schlieen3", -1, "&Schließen", "Exit"},
    {"Allesmarkieren3", -1, "Alles &markieren", "Select all"},
    {"Markierungumdrehen3", -1, "Markierung &umdrehen", "Invert selection"},
    {"GroeSymbole3", -1, "&Große Symbole", "Big icons"},
    {"KleineSymbole3", -1, "&Kleine Symbole", "Small Icons"},
    {"Liste3", -1, "&Liste", "List"},
    {"Details3", -1, "&Details", "Details"},
    {"ToolButton8", -1, "Info", "Info"},
    {"SpeedButton1", -1, "X", "X"},
}};

struct TextPair {
    std::string_view german;
    std::string_view english;
};

// The items of the file-type filter; the index is the filter index.
inline constexpr std::array<TextPair, 7> kFilterItems = {{
    {"Alle Dateien (*.*)", "All Files (*.*)"},
    {"Alle Dateien mit Icons", "All Files containing icons"},
    {"Icon Dateien (*.ico)", "Icon Files (*.ico)"},
    {"DLL-Dateien (*.dll)", "Application extension files (*.dll)"},
    {"EXE-Dateien (*.exe)", "Application Files (*.exe)"},
    {"ICL-Dateien (*.icl)", "Icon Library Files (*.icl)"},
    {"Benutzerdefiniert", "User-Defined "},
}};

// The folder picker's title, for the save dialog's folder button.
inline constexpr TextPair kFolderPickerTitle = {"Ordner bestimmen", "Search folder"};

// The information dialog's line about what the program does.
inline constexpr TextPair kInfoPurposeLine = {"Icons aus Windows-Dateien",
                                              "Icons from Windows files"};

// The pair rule: the German text unless germanTexts is 0.
inline std::string_view PickText(int germanTexts, std::string_view german,
                                 std::string_view english) {
    return germanTexts != 0 ? german : english;
}
inline std::string_view PickText(int germanTexts, const TextPair& pair) {
    return PickText(germanTexts, pair.german, pair.english);
}

std::string LanguageFilePath(const std::string& installDir);

struct LanguageFile {
    bool exists = false;    // a regular file that could be read
    std::string firstLine;  // without its line break; empty when the file is
};

// Reads the first line of language.dat (only as much of the file as that line
// needs). A file that exists but cannot be read is reported on stderr and
// treated as missing.
LanguageFile ReadLanguageFile(const std::string& installDir);

// 0 (English) when the first line is exactly "0", else 1 (German).
int GermanTextsFor(const LanguageFile& file);

}  // namespace settings
