#include "export/IconSaving.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>

#include "export/GroupSaves.h"
#include "export/IconSaves.h"
#include "export/SaveDlg.h"
#include "export/SaveFileDialog.h"
#include "export/SaveTargets.h"
#include "iconpane/IconPane.h"
#include "platform/paths/Paths.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageBox.h"
#include "settings/Localisation.h"

namespace iconexport {

namespace {

constexpr settings::TextPair kSaveAsTitle = {"Speichern unter", "Save as ..."};
constexpr settings::TextPair kGroupSaveCaption = {"Speichern als Icon-Gruppe",
                                                  "Save as icon group"};
constexpr settings::TextPair kNoGroup = {"Die markierten Icons gehören zu keiner Gruppe.",
                                         "The selected icons belong to no group."};
constexpr settings::TextPair kMissingImages = {"nennt fehlende Bilder, ohne sie gespeichert:",
                                               "names missing images, saved without them:"};
constexpr settings::TextPair kNotWritten = {"Nicht geschrieben:", "Not written:"};

// The message about what a group save left out; empty when nothing was.
std::string GroupSaveProblems(const GroupSaveReport& report, int germanTexts) {
    std::string text;
    for (const auto& missing : report.missing) {
        std::string ids;
        for (uint16_t id : missing.ids) {
            ids += (ids.empty() ? "" : ", ") + std::to_string(id);
        }
        text += GroupFileName(missing.source, missing.label) + " " +
                std::string(settings::PickText(germanTexts, kMissingImages)) + " " + ids + "\n";
    }
    for (const pix::WriteResult& failed : report.failed) {
        text += std::string(settings::PickText(germanTexts, kNotWritten)) + " " + failed.path +
                " (" + failed.reason() + ")\n";
    }
    return text;
}

}  // namespace

IconSaving::IconSaving(iconpane::IconPane& pane, SavingContext context)
    : QObject(context.window), pane_(pane), context_(std::move(context)) {}

IconSaving::~IconSaving() = default;

int IconSaving::germanTexts() const {
    return context_.germanTexts ? context_.germanTexts() : 1;
}

void IconSaving::OpenSaveDialog(int saveMode) {
    const std::vector<int> rows = pane_.selectedRows();
    if (rows.empty()) {
        return;
    }
    const std::string current = platform::CurrentDirectory();
    saveMode_ = saveMode;
    TForm2 form(context_.window);
    form.SetSmallImages(&pane_.icons().IconList16);
    for (int row : rows) {
        if (std::optional<iconpane::PaneRow> data = pane_.rowData(row)) {
            form.AddRow(data->caption, data->imageIndex);
        }
    }
    form.ApplyTexts(germanTexts(), saveMode_);
    const std::string& saveDir = context_.fields->SaveDir;
    form.SetFolderText(saveDir.empty() ? current : saveDir);
    form.runSave = [this, &form] { return RunDialogSave(form); };
    form.folderConfirmed = [this](const std::string& folder) {
        context_.fields->SaveDir = folder;
        if (context_.storeSaveFolder) {
            context_.storeSaveFolder(folder);
        }
    };
    form.browseDirectory = [this] {
        return context_.browseDirectory ? context_.browseDirectory() : std::string();
    };
    form.exec();
}

pix::WriteResult IconSaving::RunDialogSave(const TForm2& dialog) {
    switch (saveMode_) {
        case kSaveModeIcon:
            return SaveIcons(dialog);
        case kSaveModeBitmap:
            return SaveIconsAsBMP(dialog);
        case kSaveModeJpeg:
            return SaveIconsAsJPG(dialog);
        case kSaveModePng:
            return SaveIconsAsPNG(dialog);
        default:
            return pix::WriteResult::written(dialog.FolderText());
    }
}

pix::WriteResult IconSaving::SaveIcons(const TForm2& dialog) {
    const std::string dest = PrepareDestination(dialog.FolderText());
    return SaveRowsAsIconFiles(pane_.selectedRecords(), dialog.RowCaptions(), dest,
                               pane_.icons().IconList32);
}

pix::WriteResult IconSaving::SaveIconsAsBMP(const TForm2& dialog) {
    const std::string dest = PrepareDestination(dialog.FolderText());
    return SaveRowsAsPictures(pane_.selectedRecords(), dialog.RowCaptions(), dest,
                              pane_.icons().IconList32, SaveColorValue(context_.fields->SaveColor),
                              PictureFormat::Bitmap);
}

pix::WriteResult IconSaving::SaveIconsAsJPG(const TForm2& dialog) {
    const std::string dest = PrepareDestination(dialog.FolderText());
    return SaveRowsAsPictures(pane_.selectedRecords(), dialog.RowCaptions(), dest,
                              pane_.icons().IconList32, SaveColorValue(context_.fields->SaveColor),
                              PictureFormat::Jpeg);
}

pix::WriteResult IconSaving::SaveIconsAsPNG(const TForm2& dialog) {
    const std::string dest = PrepareDestination(dialog.FolderText());
    return SaveRowsAsPng(pane_.selectedRecords(), dialog.RowCaptions(), dest,
                         pane_.icons().IconList32);
}

void IconSaving::SaveAs() {
    const std::vector<int> rows = pane_.selectedRows();
    std::optional<iconpane::PaneRow> row = pane_.rowData(rows.empty() ? -1 : rows.front());
    if (!row) {
        return;
    }
    const std::string title(settings::PickText(germanTexts(), kSaveAsTitle));
    const std::string path = AskSaveFileName(SaveAsDefaultName(row->caption), title, germanTexts(),
                                             context_.fields->DialogIndex);
    if (path.empty()) {
        return;
    }
    std::optional<pix::WriteResult> saved = SaveScanIconAs(path);
    if (saved && !saved->ok()) {
        ShowSaveError(*saved);
    }
}

std::optional<pix::WriteResult> IconSaving::SaveScanIconAs(const std::string& path) {
    settings::SettingsFields& fields = *context_.fields;
    fields.SaveAsKind = fields.DialogIndex = SaveAsKindOfPath(path);
    const std::vector<int> rows = pane_.selectedRows();
    std::optional<iconpane::PaneRow> row = pane_.rowData(rows.empty() ? -1 : rows.front());
    if (!row) {
        return std::nullopt;
    }
    if (fields.SaveAsKind == kSaveAsPng) {
        return SaveRowAsPngAt(row->file, path, pane_.icons().IconList32);
    }
    if (fields.SaveAsKind != kSaveAsIcon) {
        return SaveAsIconsAsBMP(path);
    }
    return SaveRowAsIconFileAt(row->file, path, pane_.icons().IconList32);
}

std::optional<pix::WriteResult> IconSaving::SaveAsIconsAsBMP(const std::string& path) {
    const settings::SettingsFields& fields = *context_.fields;
    const std::vector<int> rows = pane_.selectedRows();
    std::optional<iconpane::PaneRow> row = pane_.rowData(rows.empty() ? -1 : rows.front());
    if (!row || (fields.SaveAsKind != kSaveAsBitmap && fields.SaveAsKind != kSaveAsJpeg)) {
        return std::nullopt;
    }
    const auto format =
        fields.SaveAsKind == kSaveAsBitmap ? PictureFormat::Bitmap : PictureFormat::Jpeg;
    return SaveRowAsPictureAt(row->file, path, pane_.icons().IconList32,
                              SaveColorValue(fields.SaveColor), format);
}

void IconSaving::SaveGroups() {
    std::vector<icons::TFoundFile> rows = pane_.selectedRecords();
    if (rows.empty()) {
        return;
    }
    const std::string folder = context_.browseDirectory ? context_.browseDirectory() : "";
    if (folder.empty()) {
        return;
    }
    const std::string caption(settings::PickText(germanTexts(), kGroupSaveCaption));
    std::vector<GroupSave> saves = GroupSavesOfRows(rows);
    if (saves.empty()) {
        platform::ShowMessageBox(std::string(settings::PickText(germanTexts(), kNoGroup)), caption);
        return;
    }
    const std::string dest = PrepareDestination(folder);
    GroupSaveReport report = WriteGroupSaves(saves, dest);
    // The folder is kept for the next save only when something went there.
    if (!report.written.empty()) {
        context_.fields->SaveDir = folder;
        if (context_.storeSaveFolder) {
            context_.storeSaveFolder(folder);
        }
    }
    if (std::string problems = GroupSaveProblems(report, germanTexts()); !problems.empty()) {
        platform::ShowMessageBox(problems, caption);
    }
}

void IconSaving::ChooseBackground() {
    if (std::optional<platform::ColorRef> chosen =
            platform::Dialogs().ChooseColor(SaveColorValue(context_.fields->SaveColor))) {
        context_.fields->SaveColor = static_cast<double>(*chosen);
    }
}

QMimeData* IconSaving::MimeDataOf(const std::vector<int>& rows, TransferFolder& folder) {
    std::vector<int> ordered = rows;
    std::sort(ordered.begin(), ordered.end());
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    std::vector<icons::TFoundFile> records;
    for (int row : ordered) {
        if (std::optional<iconpane::PaneRow> one = pane_.rowData(row)) {
            records.push_back(std::move(one->file));
        }
    }
    return MakeIconMimeData(records, pane_.icons().IconList32, folder);
}

void IconSaving::CopyToClipboard() {
    QMimeData* data = MimeDataOf(pane_.selectedRows(), clipboardFolder_);
    if (data != nullptr) {
        QGuiApplication::clipboard()->setMimeData(data);
    }
}

QMimeData* IconSaving::DragData(const std::vector<int>& rows) {
    return MimeDataOf(rows, dragFolder_);
}

}  // namespace iconexport
