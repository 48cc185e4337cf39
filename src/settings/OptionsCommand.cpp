/*
 * Fills a TForm6 from the settings store, shows it without blocking, and on confirmation saves the
 * items before announcing the change.
 */
#include "settings/OptionsCommand.h"

#include <QWidget>

#include "settings/Optionen.h"
#include "state/WindowState.h"

namespace settings {

OptionsCommand::OptionsCommand(QWidget* owner, SettingsStore& store,
                               const state::WindowState& state)
    : QObject(owner), owner_(owner), store_(store), state_(state) {}

void OptionsCommand::Optionen1Click() {
    // The QPointer turns null when the dialog is deleted, which allows a new one.
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    dialog_ = new TForm6(owner_, state_.germanTexts(),
                         [this](const std::vector<FileTypeItem>& items) {
                             store_.saveFileTypes(items);
                             // Emitted after the save, which also reloads the fields, so receivers
                             // see current values.
                             emit fileTypesChanged();
                         });
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    for (const FileTypeItem& item : store_.fileTypeItems()) {
        dialog_->AddItem(item.Caption, item.Checked);
    }
    dialog_->open();
}

}  // namespace settings
