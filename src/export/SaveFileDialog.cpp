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
// the extension a name without one takes is lower case for every type, as the
// desktop's own programs write it.
constexpr std::array<SaveFilter, 4> kSaveFilters = {{
    {{"Icon-Dateien (*.ico)", "Icon-Files (*.ico)"}, "*.ICO", "ico"},
    {{"Bitmap-Dateien (*.bmp)", "Bitmap-Files (*.bmp)"}, "*.BMP", "bmp"},
    {{"JPG-Dateien (*.jpg)", "JPG-Files (*.jpg)"}, "*.jpg", "jpg"},
    {{"PNG-Dateien (*.png)", "PNG-Files (*.png)"}, "*.png", "png"},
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
        request.filters.push_back(
            {std::string(settings::PickText(germanTexts, filter.description)), filter.pattern});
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
