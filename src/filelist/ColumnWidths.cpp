/*
 * Moves the column widths between the settings key and the list, with column index and width both
 * stored as decimal text.
 */
#include "filelist/ColumnWidths.h"

#include "settings/Conversions.h"
#include "settings/SettingsStore.h"

namespace filelist {

void LoadColumnWidths(platform::Registry& registry, int columnCount,
                      const std::function<void(int column, int width)>& setWidth) {
    if (!registry.OpenKeyReadOnly(settings::kColumnsKey)) {
        return;
    }
    for (const std::string& name : registry.GetValueNames()) {
        std::optional<int> width = settings::StrToInt(registry.ReadString(name));
        std::optional<int> column = settings::StrToInt(name);
        // Leaves the loop, not the function, so that the key is still closed. With five columns, a
        // value named "5" ends the loading.
        if (!width || !column || *column < 0 || *column >= columnCount) {
            break;
        }
        setWidth(*column, *width);
    }
    registry.CloseKey();
}

void SaveColumnWidths(platform::Registry& registry, const std::vector<int>& widths) {
    if (!registry.OpenKey(settings::kColumnsKey, true)) {
        return;
    }
    // Values of columns beyond the end of widths are left as they are.
    for (size_t column = 0; column < widths.size(); ++column) {
        registry.WriteString(settings::IntToStr(static_cast<int>(column)),
                             settings::IntToStr(widths[column]));
    }
    registry.CloseKey();
}

}  // namespace filelist
