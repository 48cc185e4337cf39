// The save commands of the icon pane: the save dialog with its icon, bitmap,
// JPEG and PNG saves, and the single "save as" through the system Save dialog.

#include "app/MainWindow.h"
#include "export/GroupSaves.h"
#include "export/IconSaves.h"
#include "export/SaveDlg.h"
#include "export/SaveFileDialog.h"
#include "export/SaveTargets.h"
#include "platform/paths/Paths.h"
#include "platform/ui/MessageBox.h"
#include "settings/Localisation.h"

namespace {

// In these pairs the German text comes first and the English second; they are filled by position,
// so the order matters.
constexpr settings::TextPair kSaveAsTitle = {"Speichern unter", "Save as ..."};
constexpr settings::TextPair kGroupSaveCaption = {"Speichern als Icon-Gruppe",
                                                  "Save as icon group"};
constexpr settings::TextPair kNoGroup = {"Die markierten Icons gehören zu keiner Gruppe.",
                                         "The selected icons belong to no group."};
constexpr settings::TextPair kMissingImages = {"nennt fehlende Bilder, ohne sie gespeichert:",
                                               "names missing images, saved without them:"};
constexpr settings::TextPair kNotWritten = {"Nicht geschrieben:", "Not written:"};

// The message about what a group save left out; empty when nothing was.
std::string GroupSaveProblems(const iconexport::GroupSaveReport& report, int germanTexts) {
    std::string text;
    for (const auto& missing : report.missing) {
        std::string ids;
        for (uint16_t id : missing.ids) {
            ids += (ids.empty() ? "" : ", ") + std::to_string(id);
        }
        text += iconexport::GroupFileName(missing.source, missing.label) + " " +
                std::string(settings::PickText(germanTexts, kMissingImages)) + " " + ids + "\n";
    }
    for (const std::string& target : report.failed) {
        text += std::string(settings::PickText(germanTexts, kNotWritten)) + " " + target + "\n";
    }
    return text;
}

}  // namespace

void TForm1::Speichern1Click() {
    OpenSaveDialog(iconexport::kSaveModeIcon);
}

void TForm1::SpeichernBitMAp1Click() {
    OpenSaveDialog(iconexport::kSaveModeBitmap);
}

void TForm1::SpeichernalsJPG1Click() {
    OpenSaveDialog(iconexport::kSaveModeJpeg);
}

void TForm1::SpeichernalsPNG1Click() {
    OpenSaveDialog(iconexport::kSaveModePng);
}

// Reads the data of the selected rows afresh on each call. A row without data is dropped, so the
// result can be shorter than the selection, or empty.
std::vector<iconpane::PaneRow> TForm1::SelectedPaneRowData() const {
    std::vector<iconexport::PaneRow> rows;
    for (int row : SelectedPaneRows()) {
        if (std::optional<iconpane::PaneRow> data = ListView2Data(row)) {
            rows.push_back(std::move(*data));
        }
    }
    return rows;
}

// Fills the dialog from the selection and runs it. The dialog does not save by itself: it calls
// back through the three functions set below, which use this window's state and, for the save, the
// dialog's own folder and captions.
void TForm1::OpenSaveDialog(int saveMode) {
    std::vector<iconexport::PaneRow> rows = SelectedPaneRowData();
    if (rows.empty()) {
        return;
    }
    const std::string current = platform::CurrentDirectory();
    // Set before the dialog runs, because RunDialogSave picks the kind of save from this member
    // and not from an argument.
    SaveMode = saveMode;
    iconexport::TForm2 form(this);
    form.SetSmallImages(&Icons.IconList16);
    for (const iconexport::PaneRow& row : rows) {
        form.AddRow(row.caption, row.imageIndex);
    }
    form.ApplyTexts(GermanTexts, SaveMode);
    // The folder confirmed last is offered again; the current directory stands in until there is
    // one.
    form.SetFolderText(SaveDir.empty() ? current : SaveDir);
    // Capturing the local form by reference works because the callback is stored in the form
    // itself and so cannot outlive it.
    form.runSave = [this, &form] { RunDialogSave(form); };
    form.folderConfirmed = [this](const std::string& folder) {
        SaveDir = folder;
        SaveTempDir(folder);
    };
    // The folder starts empty, so an empty result means that none was chosen.
    form.browseDirectory = [this] {
        std::string folder;
        BrowseDirectory(folder);
        return folder;
    };
    form.exec();
}

// Runs as the dialog's runSave callback; a mode outside the four saves nothing.
void TForm1::RunDialogSave(const iconexport::TForm2& dialog) {
    switch (SaveMode) {
        case iconexport::kSaveModeIcon:
            SaveIcons(dialog);
            break;
        case iconexport::kSaveModeBitmap:
            SaveIconsAsBMP(dialog);
            break;
        case iconexport::kSaveModeJpeg:
            SaveIconsAsJPG(dialog);
            break;
        case iconexport::kSaveModePng:
            SaveIconsAsPNG(dialog);
            break;
        default:
            break;
    }
}

// The rows are read from the pane again, while the captions come from the dialog, which was filled
// from the same selection. The two lists match only as long as the selection stays as it was when
// the dialog opened. The other three dialog saves rely on this too.
void TForm1::SaveIcons(const iconexport::TForm2& dialog) {
    const std::string dest = iconexport::PrepareDestination(dialog.FolderText());
    iconexport::SaveRowsAsIconFiles(SelectedPaneRowData(), dialog.RowCaptions(), dest,
                                    Icons.IconList32);
}

void TForm1::SaveIconsAsBMP(const iconexport::TForm2& dialog) {
    const std::string dest = iconexport::PrepareDestination(dialog.FolderText());
    iconexport::SaveRowsAsPictures(
        SelectedPaneRowData(), dialog.RowCaptions(), dest, Icons.IconList32, Icons.IconModule,
        iconexport::SaveColorValue(SaveColor), iconexport::PictureFormat::Bitmap);
}

void TForm1::SaveIconsAsJPG(const iconexport::TForm2& dialog) {
    const std::string dest = iconexport::PrepareDestination(dialog.FolderText());
    iconexport::SaveRowsAsPictures(
        SelectedPaneRowData(), dialog.RowCaptions(), dest, Icons.IconList32, Icons.IconModule,
        iconexport::SaveColorValue(SaveColor), iconexport::PictureFormat::Jpeg);
}

// No background colour is passed here, unlike in the bitmap and JPEG saves.
void TForm1::SaveIconsAsPNG(const iconexport::TForm2& dialog) {
    const std::string dest = iconexport::PrepareDestination(dialog.FolderText());
    iconexport::SaveRowsAsPng(SelectedPaneRowData(), dialog.RowCaptions(), dest, Icons.IconList32,
                              Icons.IconModule);
}

// Saves only the first selected row, with its caption as the suggested file name. An empty path
// from the dialog ends the command without a message.
void TForm1::Speichernunter1Click() {
    std::optional<iconpane::PaneRow> row = ListView2Data(FirstSelectedPaneRow());
    if (!row) {
        return;
    }
    const std::string title(settings::PickText(GermanTexts, kSaveAsTitle));
    const std::string path = iconexport::AskSaveFileName(
        iconexport::SaveAsDefaultName(row->caption), title, GermanTexts, DialogIndex);
    if (path.empty()) {
        return;
    }
    // A failed save is reported here, so that the exception does not leave the click handler.
    try {
        SaveScanIconAs(path);
    } catch (const std::exception& error) {
        iconexport::ShowSaveError(error);
    }
}

// The path alone decides the format: its kind is worked out first, then PNG and icon files are
// written from here and the remaining kinds go on to SaveAsIconsAsBMP.
void TForm1::SaveScanIconAs(const std::string& path) {
    // DialogIndex is handed to the next Save dialog, so the kind used last carries over to it;
    // SaveAsKind is what SaveAsIconsAsBMP reads.
    SaveAsKind = DialogIndex = iconexport::SaveAsKindOfPath(path);
    std::optional<iconpane::PaneRow> row = ListView2Data(FirstSelectedPaneRow());
    if (!row) {
        return;
    }
    if (SaveAsKind == iconexport::kSaveAsPng) {
        iconexport::SaveRowAsPngAt(*row, path, Icons.IconList32, Icons.IconModule);
        return;
    }
    if (SaveAsKind != iconexport::kSaveAsIcon) {
        SaveAsIconsAsBMP(path);
        return;
    }
    iconexport::SaveRowAsIconFileAt(*row, path, Icons.IconList32);
}

// Despite its name it writes JPEG as well. SaveAsKind must be set before the call, as
// SaveScanIconAs does; with any kind but these two, nothing is written.
void TForm1::SaveAsIconsAsBMP(const std::string& path) {
    std::optional<iconpane::PaneRow> row = ListView2Data(FirstSelectedPaneRow());
    if (!row ||
        (SaveAsKind != iconexport::kSaveAsBitmap && SaveAsKind != iconexport::kSaveAsJpeg)) {
        return;
    }
    // The check above leaves only two kinds, so whatever is not a bitmap is a JPEG here.
    const auto format = SaveAsKind == iconexport::kSaveAsBitmap ? iconexport::PictureFormat::Bitmap
                                                                : iconexport::PictureFormat::Jpeg;
    iconexport::SaveRowAsPictureAt(*row, path, Icons.IconList32, Icons.IconModule,
                                   iconexport::SaveColorValue(SaveColor), format);
}

// Saves the groups that the selected images belong to, not just the images. The user is asked for
// a folder first, and only then are the source files read for their groups.
void TForm1::SpeichernalsIconGruppe1Click() {
    std::vector<iconpane::TFoundFile> rows;
    for (const iconpane::PaneRow& row : SelectedPaneRowData()) {
        rows.push_back(row.file);
    }
    if (rows.empty()) {
        return;
    }
    std::string folder;
    BrowseDirectory(folder);
    if (folder.empty()) {
        return;
    }
    const std::string caption(settings::PickText(GermanTexts, kGroupSaveCaption));
    // Looked up before the destination is prepared, so a selection without groups leaves SaveDir
    // and the destination untouched.
    std::vector<iconexport::GroupSave> saves = iconexport::GroupSavesOfRows(rows);
    if (saves.empty()) {
        platform::ShowMessageBox(std::string(settings::PickText(GermanTexts, kNoGroup)), caption);
        return;
    }
    const std::string dest = iconexport::PrepareDestination(folder);
    // Without an ExistingTargets argument, files already in the folder are replaced without a
    // question.
    iconexport::GroupSaveReport report = iconexport::WriteGroupSaves(saves, dest);
    // The folder is remembered even when some groups could not be written, and the save dialog
    // offers it next time.
    SaveDir = folder;
    SaveTempDir(folder);
    if (std::string problems = GroupSaveProblems(report, GermanTexts); !problems.empty()) {
        platform::ShowMessageBox(problems, caption);
    }
}
