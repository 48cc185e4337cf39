/*
 * Keeps settings as text values under registry keys and the loaded ones in a single
 * SettingsFields. The functions share one Registry object whose value calls act on the key that is
 * open, so a key is closed before the next function opens its own. SettingsStore owns that object
 * and the fields and sets the order of the steps: defaults are written before the first reading,
 * and changed file types are saved before they are loaded again. A number that does not convert is
 * skipped and leaves the earlier value in place.
 */
#include "settings/SettingsStore.h"

#include <cstdio>
#include <limits>

#include "platform/paths/Paths.h"
#include "platform/registry/RegistryFile.h"
#include "settings/Conversions.h"

namespace settings {

namespace {

using platform::Registry;

// The same value is read at several steps of a start; it is noted once.
void NoteSkipped(const Registry& registry, std::string_view name, const std::string& text) {
    // The full key path and the rejected text go into the message, so equal values under different
    // keys are reported separately.
    platform::ReportOnce("pixmarrow: setting " + registry.CurrentPath() + "\\" + std::string(name) +
                         " = \"" + text + "\" is not valid and was skipped\n");
}

// The value as an integer when it exists; a text that does not convert, or a
// number outside [low, high], is skipped.
std::optional<int> ReadInteger(const Registry& registry, std::string_view name,
                               int low = std::numeric_limits<int>::min(),
                               int high = std::numeric_limits<int>::max()) {
    if (!registry.ValueExists(name)) {
        return std::nullopt;
    }
    std::string text = registry.ReadString(name);
    std::optional<int> value = StrToInt(text);
    // The conversion is tested first, as *value may be read only when there is one. With the range
    // 0 to 5, "5" passes while "6" and "x" are noted and skipped.
    if (!value || *value < low || *value > high) {
        NoteSkipped(registry, name, text);
        return std::nullopt;
    }
    return value;
}

// Like ReadInteger but without a range; infinities and NaN are already refused by StrToFloat.
std::optional<double> ReadFloat(const Registry& registry, std::string_view name) {
    if (!registry.ValueExists(name)) {
        return std::nullopt;
    }
    std::string text = registry.ReadString(name);
    std::optional<double> value = StrToFloat(text);
    if (!value) {
        NoteSkipped(registry, name, text);
    }
    return value;
}

// Copies a value that was read and leaves the target alone otherwise, so a missing or skipped
// setting keeps what the field held before.
template <typename T>
void Assign(T& target, const std::optional<T>& value) {
    if (value) {
        target = *value;
    }
}

// Splits "text|rest" at the first bar; no bar gives an empty text and the
// whole data as the rest.
std::pair<std::string, std::string> SplitAtBar(const std::string& data) {
    auto bar = data.find('|');
    if (bar == std::string::npos) {
        return {std::string(), data};
    }
    return {data.substr(0, bar), data.substr(bar + 1)};
}

// Appends to ScanList without clearing it; GetScanList does that first. The data has the form
// "text|number", and a number other than 0 means ticked: "abc|2" gives "abc" and true.
void ReadScanOptions(Registry& registry, SettingsFields& fields) {
    if (!registry.OpenKey(kScanOptionsKey, false)) {
        return;
    }
    for (const std::string& name : registry.GetValueNames()) {
        std::string data = registry.ReadString(name);
        auto [text, rest] = SplitAtBar(data);
        std::optional<int> flag = StrToInt(rest);
        // Data without a bar comes here as a whole, so "abc" is noted and skipped, while a bare
        // "1" becomes a ticked entry with an empty text.
        if (!flag) {
            NoteSkipped(registry, name, data);
            continue;
        }
        fields.ScanList.push_back({text, *flag != 0});
    }
    registry.CloseKey();
}

}  // namespace

// Tells load whether defaults are needed. The key is opened with false because a test that created
// it would find it at the next start.
bool FileOptionsExist(Registry& registry) {
    bool exists = registry.OpenKey(kFileOptionsKey, false);
    registry.CloseKey();
    return exists;
}

// Each key with its values is one save: a first run cut short cannot leave a
// FileOptions key with only some of the types, which would keep the defaults
// from being written at the next start.
void SetDefaults(Registry& registry) {
    std::vector<platform::RegValue> fileTypes;
    for (size_t i = 0; i < kDefaultFileTypes.size(); ++i) {
        // The value names are the running numbers "0", "1" and so on, the same scheme
        // SaveFileListEntries uses.
        fileTypes.push_back({std::to_string(i), std::string(kDefaultFileTypes[i])});
    }
    registry.WriteValues(kFileOptionsKey, fileTypes);
    registry.CloseKey();
    registry.WriteValues(kRootKey,
                         {{"BigIcon", "1"}, {"scandir", "c:\\Temp"}, {"explorerscanall", "6"}});
    registry.CloseKey();
}

// Reloads the scan list and the values of the root key. The list is cleared before any key is
// opened, so a missing ScanOptions key yields an empty list, not the old one.
void GetScanList(Registry& registry, SettingsFields& fields) {
    fields.ScanList.clear();
    // This must finish before the root key is opened below, since it opens and closes a key on the
    // same registry object.
    ReadScanOptions(registry, fields);
    if (!registry.OpenKey(kRootKey, false)) {
        return;
    }
    Assign(fields.BigIcon, ReadInteger(registry, "BigIcon"));
    fields.ScanDir = registry.ReadString("scandir");
    // The value selects a filter, so a number outside the filter range is dropped and the present
    // mode stays.
    Assign(fields.FileFilterMode, ReadInteger(registry, "explorerscanall", 0, kFilterCount - 1));
    Assign(fields.SystemScanAll, ReadInteger(registry, "systemscanall"));
    Assign(fields.SaveAsKind, ReadInteger(registry, "saveasicon"));
    registry.CloseKey();
}

// Joins the ticked extensions into one upper-case text with a semicolon after each: "ico|1",
// "dll|0" and "exe|1" give "ICO;EXE;". With nothing ticked the text is empty.
void GetFileList(Registry& registry, SettingsFields& fields) {
    fields.UserExtensions.clear();
    if (registry.OpenKey(kFileOptionsKey, false)) {
        for (const std::string& name : registry.GetValueNames()) {
            std::string data = registry.ReadString(name);
            auto bar = data.find('|');
            // The part after the bar must be exactly "1". Data without a bar, or with "01", counts
            // as not ticked.
            if (bar != std::string::npos && data.compare(bar + 1, std::string::npos, "1") == 0) {
                fields.UserExtensions += data.substr(0, bar) + ";";
            }
        }
        registry.CloseKey();
    }
    fields.UserExtensions = platform::UpperAscii(fields.UserExtensions);
    if (registry.OpenKey(kRootKey, false)) {
        Assign(fields.FileFilterMode,
               ReadInteger(registry, "explorerscanall", 0, kFilterCount - 1));
        Assign(fields.SystemScanAll, ReadInteger(registry, "systemscanall"));
        registry.CloseKey();
    }
}

// Returns the file types for the options dialog, unticked ones included and with their case
// unchanged, unlike GetFileList. A missing key gives an empty list.
std::vector<FileTypeItem> ReadFileTypeItems(Registry& registry) {
    std::vector<FileTypeItem> items;
    if (!registry.OpenKey(kFileOptionsKey, false)) {
        return items;
    }
    for (const std::string& name : registry.GetValueNames()) {
        std::string data = registry.ReadString(name);
        auto bar = data.find('|');
        FileTypeItem item;
        // Without a bar the position is npos and substr returns the whole data, so "ico" becomes
        // an unticked entry named "ico".
        item.Caption = data.substr(0, bar);
        item.Checked =
            bar != std::string::npos && data.compare(bar + 1, std::string::npos, "1") == 0;
        items.push_back(std::move(item));
    }
    registry.CloseKey();
    return items;
}

// Replaces the stored file types by items, numbered from 0 in list order. A ticked "ico" in first
// place is written as value "0" with the data "ico|1".
void SaveFileListEntries(Registry& registry, const std::vector<FileTypeItem>& items) {
    if (registry.OpenKey(kRootKey, false)) {
        if (registry.KeyExists("FileOptions")) {
            // The old key goes first: after shortening five entries to three, the values "3" and
            // "4" would otherwise remain and come back at the next reading.
            registry.DeleteKey("FileOptions");
        }
        registry.CloseKey();
    }
    if (registry.OpenKey(kFileOptionsKey, true)) {
        for (size_t i = 0; i < items.size(); ++i) {
            registry.WriteString(std::to_string(i),
                                 items[i].Caption + (items[i].Checked ? "|1" : "|0"));
        }
        registry.CloseKey();
    }
}

void DeleteScanOptions(Registry& registry) {
    if (registry.OpenKey(kRootKey, true)) {
        if (registry.KeyExists("ScanOptions")) {
            registry.DeleteKey("ScanOptions");
        }
        registry.CloseKey();
    }
}

// Takes over the stored save folder; when none is stored, SaveDir keeps its value.
void GetTempDir(Registry& registry, SettingsFields& fields) {
    if (registry.OpenKey(kRootKey, true)) {
        if (registry.ValueExists("TempSaveDir")) {
            fields.SaveDir = registry.ReadString("TempSaveDir");
        }
        registry.CloseKey();
    }
}

void SaveTempDir(Registry& registry, const std::string& folder) {
    if (registry.OpenKey(kRootKey, true)) {
        registry.WriteString("TempSaveDir", folder);
        registry.CloseKey();
    }
}

// Uses the stored installation folder, or else currentDirectory, which is then stored and so stays
// the answer at later starts from other folders.
void LoadInstallDir(Registry& registry, SettingsFields& fields,
                    const std::string& currentDirectory) {
    bool opened = registry.OpenKey(kOptionsKey, true);
    if (opened && registry.ValueExists("InstallDir")) {
        fields.InstallDir = registry.ReadString("InstallDir");
    } else {
        fields.InstallDir = currentDirectory;
        // Without an open key the folder is still set for this run, just not written.
        if (opened) {
            registry.WriteString("InstallDir", currentDirectory);
        }
    }
    registry.CloseKey();
}

// nullopt means that there is no screen settings key at all. Inside the result each number is
// optional by itself, so one bad value does not cost the others.
std::optional<StoredScreenSettings> ReadScreenSettings(Registry& registry) {
    if (!registry.OpenKey(kScreenSettingsKey, false)) {
        return std::nullopt;
    }
    StoredScreenSettings stored;
    stored.FilterIndex = ReadInteger(registry, "explorerscanall", 0, kFilterCount - 1);
    stored.DialogIndex = ReadInteger(registry, "DialogInd");
    stored.SaveColor = ReadFloat(registry, "savecolor");
    stored.Left = ReadInteger(registry, "left");
    stored.Top = ReadInteger(registry, "top");
    stored.Width = ReadInteger(registry, "width");
    stored.Height = ReadInteger(registry, "height");
    stored.TreeWidth = ReadInteger(registry, "treewidth");
    stored.IconPaneHeight = ReadInteger(registry, "bottomlistviewheight");
    if (registry.ValueExists("startpath")) {
        stored.StartPath = registry.ReadString("startpath");
    }
    // Any other number leaves the view style as it is; no note needed.
    if (registry.ValueExists("viewstyle")) {
        std::optional<int> style = StrToInt(registry.ReadString("viewstyle"));
        // A number out of range, such as -1, is dropped silently, while text such as "abc" reaches
        // the branch below and is noted.
        if (style && *style >= 0 && *style < kViewStyleCount) {
            stored.ViewStyle = style;
        } else if (!style) {
            NoteSkipped(registry, "viewstyle", registry.ReadString("viewstyle"));
        }
    }
    registry.CloseKey();
    return stored;
}

void WriteScreenSettings(Registry& registry, const ScreenSettings& screen) {
    // One save for all of them: a close that is cut short leaves the old
    // settings or the new ones, never a mixture, and a large settings file is
    // written once rather than once per value.
    registry.WriteValues(kScreenSettingsKey,
                         {
                             {"DialogInd", IntToStr(screen.DialogIndex)},
                             {"savecolor", FloatToStr(screen.SaveColor)},
                             {"left", IntToStr(screen.Left)},
                             {"top", IntToStr(screen.Top)},
                             {"height", IntToStr(screen.Height)},
                             {"width", IntToStr(screen.Width)},
                             {"treewidth", IntToStr(screen.TreeWidth)},
                             {"bottomlistviewheight", IntToStr(screen.IconPaneHeight)},
                             {"explorerscanall", IntToStr(screen.FilterIndex)},
                             {"startpath", screen.StartPath},
                             {"viewstyle", IntToStr(screen.ViewStyle)},
                         });
    registry.CloseKey();
}

SettingsStore::SettingsStore() : SettingsStore(std::make_unique<platform::Registry>()) {}

// The root key is set before any method can open a key, because the key names used here are
// relative to it.
SettingsStore::SettingsStore(std::unique_ptr<platform::Registry> registry)
    : registry_(std::move(registry)) {
    registry_->SetRootKey(platform::HKEY_CURRENT_USER);
}

// Defaulted here, where the full Registry type is included; unique_ptr needs it to delete the
// object.
SettingsStore::~SettingsStore() = default;

// Defaults come first so that the readings below already find them on a first run.
// currentDirectory matters only while no installation folder is stored.
void SettingsStore::load(const std::string& currentDirectory) {
    if (!FileOptionsExist(*registry_)) {
        SetDefaults(*registry_);
    }
    GetScanList(*registry_, fields_);
    GetFileList(*registry_, fields_);
    LoadInstallDir(*registry_, fields_, currentDirectory);
    GetTempDir(*registry_, fields_);
}

// Returns the stored values for the window and also copies the dialog index and save colour into
// the fields, from where writeScreenSettings takes them.
std::optional<StoredScreenSettings> SettingsStore::readScreenSettings() {
    std::optional<StoredScreenSettings> stored = ReadScreenSettings(*registry_);
    if (stored) {
        Assign(fields_.DialogIndex, stored->DialogIndex);
        Assign(fields_.SaveColor, stored->SaveColor);
    }
    return stored;
}

void SettingsStore::writeScreenSettings(ScreenSettings screen) {
    // The fields override whatever the caller put into these two members. Writing before
    // readScreenSettings has run would therefore replace the stored pair with the fields' present
    // values.
    screen.DialogIndex = fields_.DialogIndex;
    screen.SaveColor = fields_.SaveColor;
    WriteScreenSettings(*registry_, screen);
}

std::vector<FileTypeItem> SettingsStore::fileTypeItems() {
    return ReadFileTypeItems(*registry_);
}

// Both deletions and writes come before the two readings, so the fields end up matching the store.
// With the ScanOptions key gone, GetScanList leaves an empty scan list.
void SettingsStore::saveFileTypes(const std::vector<FileTypeItem>& items) {
    SaveFileListEntries(*registry_, items);
    DeleteScanOptions(*registry_);
    GetFileList(*registry_, fields_);
    GetScanList(*registry_, fields_);
}

// Changes the field and the stored value together, so the folder applies at once and is found
// again by GetTempDir at the next load.
void SettingsStore::setSaveDir(const std::string& folder) {
    fields_.SaveDir = folder;
    SaveTempDir(*registry_, folder);
}

}  // namespace settings
