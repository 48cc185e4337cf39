#include "settings/OptionsCommand.h"

#include "settings/Optionen.h"
#include "settings/SettingsStore.h"

namespace settings {

void RunOptionsDialog(QWidget* owner, int germanTexts, platform::Registry& registry,
                      const std::function<void()>& fileTypesChanged) {
    auto* dialog = new TForm6(
        owner, germanTexts, [&registry, &fileTypesChanged](const std::vector<FileTypeItem>& items) {
            SaveFileListEntries(registry, items);
            DeleteScanOptions(registry);
            if (fileTypesChanged) {
                fileTypesChanged();
            }
        });
    for (const FileTypeItem& item : ReadFileTypeItems(registry)) {
        dialog->AddItem(item.Caption, item.Checked);
    }
    dialog->exec();
}

}  // namespace settings
