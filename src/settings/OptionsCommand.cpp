// The main window's "Optionen" command: the options dialog over the stored
// file types; OK stores them and the file list applies them at once.

#include <QPointer>

#include "app/MainWindow.h"
#include "settings/Optionen.h"

void TForm1::Optionen1Click() {
    auto* dialog = new settings::TForm6(this, GermanTexts,
                                        [this](const std::vector<settings::FileTypeItem>& items) {
                                            SaveFileList(items);
                                            SaveScanList();
                                        });
    for (const settings::FileTypeItem& item : settings::ReadFileTypeItems(*Registry)) {
        dialog->AddItem(item.Caption, item.Checked);
    }
    dialog->exec();
}
