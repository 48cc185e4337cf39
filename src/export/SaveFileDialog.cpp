/*
 * Turns a save or folder question into a request for the platform's dialog service and returns the
 * path it answers with. The two save functions differ only in the filters they offer: each builds
 * its request from filter rows, then hands it to AskFileName, which adds what both share and shows
 * the dialog. Texts are picked by language at the moment of the call, and nothing is kept between
 * calls.
 */
#include "export/SaveFileDialog.h"

#include <array>

#include "platform/paths/Paths.h"
#include "platform/ui/DialogService.h"
#include "settings/Localisation.h"

namespace iconexport {

namespace {

// One file type of the list. The pattern is what the list filters by; defaultExtension carries no
// dot and completes a typed name.
struct SaveFilter {
    settings::TextPair description;
    const char* pattern;
    const char* defaultExtension;
};

// In the order of DialogIndex. The patterns are shown in the filter list;
// a name typed without an extension takes the type's extension, in lower case
// for every type (the case is part of a name here, and "*.ico" is what the
// user looks for), whether the type was preselected or chosen in the dialog.
constexpr std::array<SaveFilter, 4> kSaveFilters = {{
    {{"Icon-Dateien (*.ico)", "Icon-Files (*.ico)"}, "*.ICO", "ico"},
    {{"Bitmap-Dateien (*.bmp)", "Bitmap-Files (*.bmp)"}, "*.BMP", "bmp"},
    {{"JPG-Dateien (*.jpg)", "JPG-Files (*.jpg)"}, "*.jpg", "jpg"},
    {{"PNG-Dateien (*.png)", "PNG-Files (*.png)"}, "*.png", "png"},
}};

constexpr SaveFilter kCursorFilter = {
    {"Cursor-Dateien (*.cur)", "Cursor-Files (*.cur)"}, "*.CUR", "cur"};

// The sign is tested first because the cast would turn -1 into a huge size_t.
bool IsFilterIndex(int dialogIndex) {
    return dialogIndex >= 0 && static_cast<size_t>(dialogIndex) < kSaveFilters.size();
}

platform::FileFilter FilterEntry(const SaveFilter& filter, int germanTexts) {
    return {std::string(settings::PickText(germanTexts, filter.description)), filter.pattern,
            filter.defaultExtension};
}

constexpr settings::TextPair kNotRegularFile = {
    "„%1“ ist keine reguläre Datei und wird nicht ersetzt.",
    "“%1” is not a regular file and is not replaced."};

// Takes the request by value and fills in the fields common to both callers; filters, filterIndex
// and defaultExtension must be set before the call.
std::string AskFileName(platform::SaveDialogRequest request, const std::string& defaultName,
                        const std::string& title, int germanTexts,
                        const std::string& initialFolder) {
    request.title = title;
    request.notRegularFileText = std::string(settings::PickText(germanTexts, kNotRegularFile));
    request.fileName = defaultName;
    request.initialFolder = initialFolder;
    request.overwritePrompt = true;
    return platform::Dialogs().SaveFile(request).path;
}

}  // namespace

std::string AskSaveFileName(const std::string& defaultName, const std::string& title,
                            int germanTexts, int dialogIndex, const std::string& initialFolder) {
    platform::SaveDialogRequest request;
    for (const SaveFilter& filter : kSaveFilters) {
        request.filters.push_back(FilterEntry(filter, germanTexts));
    }
    // filterIndex counts from 1, dialogIndex from 0: JPEG is 2 here and 3 in the request.
    request.filterIndex = dialogIndex + 1;
    // An index outside 0 to 3 would read past the table, so the request then keeps its initial
    // defaultExtension.
    if (IsFilterIndex(dialogIndex)) {
        request.defaultExtension = kSaveFilters[static_cast<size_t>(dialogIndex)].defaultExtension;
    }
    return AskFileName(std::move(request), defaultName, title, germanTexts, initialFolder);
}

std::string AskIconFileName(const std::string& defaultName, const std::string& title,
                            int germanTexts, bool cursor, const std::string& initialFolder) {
    // Both choices are constants of this file, so the reference stays valid for the whole call and
    // no row is copied.
    const SaveFilter& filter = cursor ? kCursorFilter : kSaveFilters[0];
    platform::SaveDialogRequest request;
    request.filters.push_back(FilterEntry(filter, germanTexts));
    request.filterIndex = 1;
    request.defaultExtension = filter.defaultExtension;
    return AskFileName(std::move(request), defaultName, title, germanTexts, initialFolder);
}

std::string BrowseDirectory(int germanTexts, const std::string& startFolder, QWidget* owner) {
    return platform::Dialogs().BrowseForFolder(
        {std::string(settings::PickText(germanTexts, settings::kFolderPickerTitle)),
         startFolder.empty() ? platform::CurrentDirectory() : startFolder, owner});
}

}  // namespace iconexport
