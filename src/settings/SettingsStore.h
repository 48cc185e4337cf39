#pragma once

// The settings of Pixmarrow in HKEY_CURRENT_USER "Software\Pixmarrow": the
// keys and values, their text forms and defaults, and the routines that load
// and save them. The routines work on a record of the loaded values
// (SettingsFields) through a registry object, so they run and are tested
// without a window; the program holds both in one SettingsStore, which it
// hands to the parts of the window that read or change a setting.
//
// Every value is a string; numbers are decimal text. A stored text that is not
// a number (or, for the filter and the view style, not one of the known codes)
// skips only that value, with a note on stderr; the rest is loaded as usual.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"

namespace settings {

inline constexpr std::string_view kRootKey = "Software\\Pixmarrow";
inline constexpr std::string_view kFileOptionsKey = "Software\\Pixmarrow\\FileOptions";
inline constexpr std::string_view kScanOptionsKey = "Software\\Pixmarrow\\ScanOptions";
inline constexpr std::string_view kOptionsKey = "Software\\Pixmarrow\\Options";
inline constexpr std::string_view kScreenSettingsKey =
    "Software\\Pixmarrow\\Options\\ScreenSettings";
inline constexpr std::string_view kColumnsKey = "Software\\Pixmarrow\\Options\\Columns";

// The user-defined file types of the first run, as value "0" to "7" of
// FileOptions: the extension, a bar, 1 for active.
inline constexpr std::array<std::string_view, 8> kDefaultFileTypes = {
    "exe|1", "ico|1", "dll|1", "icl|1", "cur|1", "bmp|1", "scr|1", "cpl|1"};

inline constexpr int kFilterCount = 7;     // filter items 0 to 6
inline constexpr int kViewStyleCount = 4;  // view styles 0 to 3
inline constexpr double kWhiteColor = 16777215.0;

// One entry of ScanOptions: a text and a flag.
struct PScan {
    std::string Text;
    bool Flag = false;
};

// One item of the file-type options list: the extension as typed and its tick.
struct FileTypeItem {
    std::string Caption;
    bool Checked = false;
    bool operator==(const FileTypeItem&) const = default;
};

// The values the settings fill, with their values before anything is loaded.
struct SettingsFields {
    std::string UserExtensions;  // active user file types, upper case, each + ";"
    int FileFilterMode = 6;      // the file-type filter in use
    int SaveAsKind = 1;          // file kind of the single-icon save
    int DialogIndex = 0;         // file type preselected in the Save dialog
    double SaveColor = kWhiteColor;
    std::string SaveDir;     // last destination folder of the save dialogs
    std::string InstallDir;  // folder of language.dat and the version file
    std::vector<PScan> ScanList;
    // Read from the root key without further effect.
    int BigIcon = 0;
    std::string ScanDir;
    int SystemScanAll = 0;
};

// The first-run test: does the FileOptions key exist (it is not created here)?
bool FileOptionsExist(platform::Registry& registry);

// Writes the first-run values: the eight file types, then BigIcon, scandir and
// explorerscanall of the root key.
void SetDefaults(platform::Registry& registry);

// Loads ScanList and the values of the root key.
void GetScanList(platform::Registry& registry, SettingsFields& fields);

// Loads UserExtensions and the filter from FileOptions and the root key.
void GetFileList(platform::Registry& registry, SettingsFields& fields);

// The items of FileOptions in the order the key lists its values: the text
// before the first "|" as caption, ticked when the text after it is exactly
// "1". Empty when the key is missing.
std::vector<FileTypeItem> ReadFileTypeItems(platform::Registry& registry);

// Replaces the FileOptions key by the items: value i is item i's caption and
// "|1" when ticked or "|0" when not. (Reloading is the caller's next step.)
void SaveFileListEntries(platform::Registry& registry, const std::vector<FileTypeItem>& items);

// Deletes the ScanOptions key (when it exists).
void DeleteScanOptions(platform::Registry& registry);

void GetTempDir(platform::Registry& registry, SettingsFields& fields);
void SaveTempDir(platform::Registry& registry, const std::string& folder);

// InstallDir from Options; when missing, currentDirectory is taken and stored.
void LoadInstallDir(platform::Registry& registry, SettingsFields& fields,
                    const std::string& currentDirectory);

// The screen settings as stored; a field is empty when its value is missing
// or does not convert.
struct StoredScreenSettings {
    std::optional<int> FilterIndex;   // explorerscanall, 0 to 6
    std::optional<int> DialogIndex;   // DialogInd
    std::optional<double> SaveColor;  // savecolor
    std::optional<int> Left, Top, Width, Height;
    std::optional<int> TreeWidth;          // treewidth
    std::optional<int> IconPaneHeight;     // bottomlistviewheight
    std::optional<std::string> StartPath;  // startpath
    std::optional<int> ViewStyle;          // viewstyle, 0 to 3
};

// The stored screen settings, or nullopt when their key does not exist (it is
// not created here).
std::optional<StoredScreenSettings> ReadScreenSettings(platform::Registry& registry);

// What the window saves at close.
struct ScreenSettings {
    int DialogIndex = 0;
    double SaveColor = kWhiteColor;
    int Left = 0, Top = 0, Height = 0, Width = 0;
    int TreeWidth = 0;
    int IconPaneHeight = 0;
    int FilterIndex = 0;
    std::string StartPath;
    int ViewStyle = 0;
};

// Writes the eleven screen settings in their order.
void WriteScreenSettings(platform::Registry& registry, const ScreenSettings& screen);

// The user's settings: the registry file under Software\Pixmarrow and the
// values loaded from it. Each part of the window reads and changes the values
// it needs through the named accessors; the store writes a value where it is
// saved at once (the save folder, the file types) and the screen settings
// when the window closes.
class SettingsStore {
public:
    // The user's registry file, or the one given (tests).
    SettingsStore();
    explicit SettingsStore(std::unique_ptr<platform::Registry> registry);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    platform::Registry& registry() { return *registry_; }

    // The start: the first-run defaults when the file types were never
    // stored, then the scan and file-type settings, the install folder (the
    // current directory at the first start) and the save folder.
    void load(const std::string& currentDirectory);

    // The screen settings as stored (nullopt when none are), and the ones
    // written at close. Reading them takes the dialog index and the save
    // colour into the loaded values.
    std::optional<StoredScreenSettings> readScreenSettings();
    // Writes the screen settings; the dialog index and the save colour come
    // from the loaded values.
    void writeScreenSettings(ScreenSettings screen);

    // The file types: the active user extensions ("EXE;ICO;") and the filter.
    const std::string& userExtensions() const { return fields_.UserExtensions; }
    int fileFilterMode() const { return fields_.FileFilterMode; }
    void setFileFilterMode(int mode) { fields_.FileFilterMode = mode; }
    std::vector<FileTypeItem> fileTypeItems();
    // Stores the file types, drops the stored scan options and loads both
    // again (the filter becomes the one of the file-type settings).
    void saveFileTypes(const std::vector<FileTypeItem>& items);

    // The saves: the kind of the single-icon save, the type preselected in
    // the Save dialog, the background colour of pictures, the last folder.
    int saveAsKind() const { return fields_.SaveAsKind; }
    void setSaveAsKind(int kind) { fields_.SaveAsKind = kind; }
    int dialogIndex() const { return fields_.DialogIndex; }
    void setDialogIndex(int index) { fields_.DialogIndex = index; }
    double saveColor() const { return fields_.SaveColor; }
    void setSaveColor(double color) { fields_.SaveColor = color; }
    const std::string& saveDir() const { return fields_.SaveDir; }
    // Kept and stored at once: the next start opens the save dialogs there.
    void setSaveDir(const std::string& folder);

    // Where language.dat and the version file are looked for.
    const std::string& installDir() const { return fields_.InstallDir; }

private:
    std::unique_ptr<platform::Registry> registry_;
    SettingsFields fields_;
};

}  // namespace settings
