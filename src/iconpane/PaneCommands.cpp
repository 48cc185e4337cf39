// The icon pane's commands: its menu and the items the selection allows, the
// selection count, the saves and the clipboard (handed to
// iconexport::IconSaving with the selected icons), and the properties dialog.

#include <QAction>
#include <QCursor>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <algorithm>
#include <new>

#include "export/SaveDlg.h"
#include "iconpane/IconInfo.h"
#include "iconpane/IconPane.h"
#include "iconpane/IconPaneModel.h"
#include "platform/gfx/Gfx.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SelectedRows.h"
#include "platform/ui/UpdateLock.h"
#include "settings/Localisation.h"

namespace iconpane {

namespace {

// The size limit's text is set between this half and kBeyondLimitsAfter, so the space at the end
// here and the one at the start there must stay. German comes first in a pair, English second.
constexpr settings::TextPair kBeyondLimitsBefore = {"Icon-Dateien über ",
                                                    "Icon files larger than "};
constexpr settings::TextPair kBeyondLimitsAfter = {
    " liegen jenseits der Grenzen dieses Programms und werden nicht gelesen:",
    " are beyond this program's limits and are not read:"};
constexpr settings::TextPair kNotEnoughMemory = {"Nicht genug Arbeitsspeicher.",
                                                 "Not enough memory."};

// Every row of the pane as one selection range (none for an empty pane).
QItemSelection AllRows(const QAbstractItemModel& rows) {
    const int count = rows.rowCount();
    // An empty model has no row 0 and would give -1 as the last row, so it is answered before the
    // corners are built. With 7 rows the range runs from row 0 to row 6.
    if (count == 0) {
        return {};
    }
    return QItemSelection(rows.index(0, 0), rows.index(count - 1, 0));
}

}  // namespace

// --- Rows and selection ---------------------------------------------------------------

std::optional<PaneRow> IconPane::rowData(int row) const {
    return rows_->rowData(row);
}

std::vector<int> IconPane::selectedRows() const {
    return platform::SelectedRows(*view_->selectionModel());
}

// Takes the rows by value, so sorting and dropping repeats leaves the caller's list alone: {5, 2,
// 5} becomes {2, 5}. The sort has to come first because std::unique removes only neighbouring
// repeats. A row without data is skipped, so the result can hold fewer icons than rows were given.
// The image lists are passed as pointers into icons_, and the result must not be used once those
// lists are gone.
iconexport::ChosenIcons IconPane::chosenIcons(std::vector<int> rows) const {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    iconexport::ChosenIcons chosen;
    chosen.images32 = &icons_.IconList32;
    chosen.images16 = &icons_.IconList16;
    for (int row : rows) {
        if (std::optional<PaneRow> data = rowData(row)) {
            // Only the file member is moved from; caption and imageIndex are separate members and
            // can still be read after it.
            chosen.icons.push_back({std::move(data->file), data->caption, data->imageIndex});
        }
    }
    return chosen;
}

iconexport::ChosenIcons IconPane::selectedIcons() const {
    return chosenIcons(selectedRows());
}

void IconPane::ListView2SelectItem() {
    const int selected = static_cast<int>(selectedRows().size());
    // Set before the signal goes out, so that a slot called directly already finds the flag set.
    countShown_ = true;
    emit selectionCountChanged(platform::ToQString(SelectionCountText(selected, germanTexts_)));
}

void IconPane::ListView2Change() {
    const bool any = view_->selectionModel()->hasSelection();
    for (QAction* action : {actions_.save, actions_.saveBitmap, actions_.savePng, actions_.copy,
                            actions_.saveGroups, actions_.saveAsOneIcon}) {
        action->setEnabled(any);
    }
}

void IconPane::ListView2ContextPopup() {
    const PaneMenuItems items = PaneMenuFor(static_cast<int>(selectedRows().size()));
    if (!items.showMenu) {
        return;
    }
    const QPoint at = QCursor::pos();
    // The same menu serves every popup, so each of these is written anew, or the items of the
    // previous selection would linger. One selected row leaves only saveAs of the five; three rows
    // leave the other four.
    actions_.saveJpeg->setVisible(items.saveJpg);
    actions_.save->setVisible(items.saveIcon);
    actions_.saveBitmap->setVisible(items.saveBitmap);
    actions_.savePng->setVisible(items.savePng);
    actions_.saveAs->setVisible(items.saveAs);
    // popup() returns at once instead of waiting for a choice. The save handlers therefore read
    // the selection themselves when they run.
    menu_->popup(at);
}

void IconPane::Allesmarkieren1Click() {
    view_->setFocus();
    platform::UpdateLock lock(view_);
    // Select adds to what is already marked, and a single range covers the whole pane in one call
    // instead of one call per row.
    view_->selectionModel()->select(AllRows(*rows_), QItemSelectionModel::Select);
}

void IconPane::Markierungumdrehen1Click() {
    platform::UpdateLock lock(view_);
    // Toggle flips each row of the range: of five rows with 1 and 3 marked, rows 0, 2 and 4 are
    // marked afterwards.
    view_->selectionModel()->select(AllRows(*rows_), QItemSelectionModel::Toggle);
}

// --- Saving -------------------------------------------------------------------------------

void IconPane::Speichern1Click() {
    // The four OpenSaveDialog commands differ only in the mode they pass. Each collects the
    // selected icons at the moment it runs, so nothing is kept from an earlier selection.
    saving_->OpenSaveDialog(iconexport::kSaveModeIcon, selectedIcons());
}

void IconPane::SpeichernalsBitmap1Click() {
    saving_->OpenSaveDialog(iconexport::kSaveModeBitmap, selectedIcons());
}

void IconPane::SpeichernalsJPG1Click() {
    saving_->OpenSaveDialog(iconexport::kSaveModeJpeg, selectedIcons());
}

void IconPane::SpeichernalsPNG1Click() {
    saving_->OpenSaveDialog(iconexport::kSaveModePng, selectedIcons());
}

// The context menu offers this for exactly one selected icon, but the number is not checked here:
// whatever is selected is handed on.
void IconPane::Speichernunter1Click() {
    saving_->SaveAs(selectedIcons());
}

void IconPane::SpeichernalsIconGruppe1Click() {
    saving_->SaveGroups(selectedIcons());
}

void IconPane::AuswahlalsIcon1Click() {
    saving_->SaveSelectionAsOneIcon(selectedIcons());
}

void IconPane::Kopieren1Click() {
    saving_->CopyToClipboard(selectedIcons());
}

void IconPane::HintergrundfarbeBitmap1Click() {
    saving_->ChooseBackground();
}

// --- Properties and messages -------------------------------------------------------------

void IconPane::Eigenschaften3Click() {
    const std::vector<int> rows = selectedRows();
    // -1 stands for an empty selection, so the one test of data below covers both no selection and
    // a row without data.
    std::optional<PaneRow> data = rowData(rows.empty() ? -1 : rows.front());
    if (!data) {
        return;
    }
    const gfx::LazyImageList& list32 = icons_.IconList32;
    // The index is compared with the list's count first, because the list may be shorter: index 12
    // in a list of 12 pictures gives nullptr, and the dialog is called without a picture. The
    // pointer refers into icons_ and owns nothing.
    const gfx::Icon* picture =
        data->imageIndex < list32.count() ? &list32.icon(data->imageIndex) : nullptr;
    // Must live on the heap: open() returns while the dialog is still on screen, and
    // WA_DeleteOnClose frees it when it is closed.
    auto* dialog = new TForm10(window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    try {
        dialog->ShowIcon(data->file, picture, germanTexts_);
    } catch (const std::bad_alloc&) {
        // The groups of a hostile module could still exhaust memory: the
        // properties are not shown, the program goes on.
        const std::string title = platform::ToUtf8(dialog->windowTitle());
        // The dialog was never opened, so no close will free it. Its title is copied beforehand
        // because the message box still needs it.
        delete dialog;
        platform::ShowMessageBox(std::string(settings::PickText(germanTexts_, kNotEnoughMemory)),
                                 title, platform::MessageIcon::Error);
        return;
    }
    dialog->open();
}

// Builds one message with a heading and each path on a line of its own. The heading ends in a
// colon, so callers should pass at least one path.
void IconPane::reportFilesBeyondLimits(const std::vector<std::string>& paths) {
    std::string text = std::string(settings::PickText(germanTexts_, kBeyondLimitsBefore)) +
                       gfx::kMaxIconFileSizeText +
                       std::string(settings::PickText(germanTexts_, kBeyondLimitsAfter));
    for (const std::string& path : paths) {
        text += "\n" + path;
    }
    platform::ShowMessageBox(text, "Pixmarrow", platform::MessageIcon::Warning);
}

}  // namespace iconpane
