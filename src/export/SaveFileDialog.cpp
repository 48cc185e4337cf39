#include "export/SaveFileDialog.h"

#include <array>

#include "platform/ui/DialogService.h"
#include "settings/Localisation.h"

namespace iconexport {

namespace {

struct SaveFilter {
    settings::TextPair description;
    const char* pattern;
    const char* defaultExtension;
};

// In the order of DialogIndex. The patterns are shown in the filter list;
// a name typed without an extension takes the type's extension, in upper case
// for every type, whether the type was preselected or chosen in the dialog.
constexpr std::array<SaveFilter, 4> kSaveFilters = {{
    {{"Icon-Dateien (*.ico)", "Icon-Files (*.ico)"}, "*.ICO", "ICO"},
    {{"Bitmap-Dateien (*.bmp)", "Bitmap-Files (*.bmp)"}, "*.BMP", "BMP"},
    {{"JPG-Dateien (*.jpg)", "JPG-Files (*.jpg)"}, "*.jpg", "JPG"},
    {{"PNG-Dateien (*.png)", "PNG-Files (*.png)"}, "*.png", "PNG"},
}};

bool IsFilterIndex(int dialogIndex) {
    return dialogIndex >= 0 && static_cast<size_t>(dialogIndex) < kSaveFilters.size();
}

}  // namespace

std::string AskSaveFileName(const std::string& defaultName, const std::string& title,
                            int germanTexts, int dialogIndex, const std::string& initialFolder) {
    platform::SaveDialogRequest request;
    request.title = title;
    for (const SaveFilter& filter : kSaveFilters) {
        request.filters.push_back({std::string(settings::PickText(germanTexts, filter.description)),
                                   filter.pattern, filter.defaultExtension});
    }
    request.filterIndex = dialogIndex + 1;
    if (IsFilterIndex(dialogIndex)) {
        request.defaultExtension = kSaveFilters[static_cast<size_t>(dialogIndex)].defaultExtension;
    }
    request.fileName = defaultName;
    request.initialFolder = initialFolder;
    request.overwritePrompt = true;
    return platform::Dialogs().SaveFile(request).path;
}

}  // namespace iconexport
