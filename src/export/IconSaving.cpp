#include "export/IconSaving.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <new>

#include "base/Text.h"
#include "export/CombinedIcon.h"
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
constexpr settings::TextPair kOneIconTitle = {"Auswahl als ein Icon speichern",
                                              "Save selection as one icon"};
constexpr settings::TextPair kImagesLeftOut = {"Nicht lesbar und nicht gespeichert: %1 Bild(er)",
                                               "Unreadable and not saved: %1 image(s)"};
constexpr settings::TextPair kNotWritten = {"Nicht geschrieben:", "Not written:"};
constexpr settings::TextPair kStoppedAtBudget = {"Angehalten, %1 Gruppe(n) nicht geschrieben:",
                                                 "Stopped, %1 group(s) not written:"};
constexpr settings::TextPair kOutOfMemory = {
    "Nicht genug Arbeitsspeicher: die Gruppen wurden nicht gespeichert.",
    "Not enough memory: the groups were not saved."};
// The problems of a group save that its message names one by one.
constexpr size_t kProblemLinesShown = 20;
constexpr settings::TextPair kReplaceCaption = {"Datei ersetzen", "Replace File"};
constexpr settings::TextPair kReplaceQuestion = {
    "Die Datei „%1“ gibt es schon im Ordner „%2“.\nSoll sie ersetzt werden?",
    "A file named “%1” already exists in “%2”.\nDo you want to replace it?"};
// The buttons in the order of MessageButtons::YesAllNoCancel.
constexpr std::array<settings::TextPair, 4> kReplaceButtons = {{{"Ersetzen", "Replace"},
                                                                {"Alle ersetzen", "Replace All"},
                                                                {"Überspringen", "Skip"},
                                                                {"Abbrechen", "Cancel"}}};

// text with the first "%1" replaced by first and the first "%2" by second.
std::string Filled(std::string_view text, const std::string& first, const std::string& second) {
    std::string filled(text);
    if (size_t at = filled.find("%1"); at != std::string::npos) {
        filled.replace(at, 2, first);
    }
    if (size_t at = filled.find("%2"); at != std::string::npos) {
        filled.replace(at, 2, second);
    }
    return filled;
}

// Asks, in the style of the desktop's file managers, what to do with a target
// that exists already.
ReplaceAnswer AskReplace(const std::string& target, int germanTexts) {
    const std::filesystem::path path(target);
    platform::MessageBoxRequest question;
    question.text = Filled(settings::PickText(germanTexts, kReplaceQuestion),
                           path.filename().string(), path.parent_path().string());
    question.caption = settings::PickText(germanTexts, kReplaceCaption);
    question.icon = platform::MessageIcon::Question;
    question.buttons = platform::MessageButtons::YesAllNoCancel;
    for (const settings::TextPair& button : kReplaceButtons) {
        question.buttonTexts.emplace_back(settings::PickText(germanTexts, button));
    }
    switch (platform::Dialogs().MessageBox(question)) {
        case platform::MessageAnswer::Yes:
            return ReplaceAnswer::Replace;
        case platform::MessageAnswer::YesToAll:
            return ReplaceAnswer::ReplaceAll;
        case platform::MessageAnswer::No:
            return ReplaceAnswer::Skip;
        default:
            return ReplaceAnswer::Cancel;
    }
}

// The message about what a group save left out; empty when nothing was. A
// save of thousands of groups names the first problems and counts the rest.
std::string GroupSaveProblems(const GroupSaveReport& report, int germanTexts) {
    const bool german = germanTexts != 0;
    std::vector<std::string> lines;
    // The stop first, so that a long list of other problems cannot hide it.
    if (report.stopped) {
        lines.push_back(Filled(settings::PickText(germanTexts, kStoppedAtBudget),
                               pix::GroupedNumber(report.stopped->groupsLeft, german ? '.' : ','),
                               {}) +
                        " " + report.stopped->reason(german));
    }
    for (const auto& missing : report.missing) {
        lines.push_back(GroupFileName(missing.source, missing.label) + " " +
                        std::string(settings::PickText(germanTexts, kMissingImages)) + " " +
                        icons::IdentifierList(missing.file.missing(), german));
    }
    for (const auto& refused : report.refused) {
        lines.push_back(std::string(settings::PickText(germanTexts, kNotWritten)) + " " +
                        GroupFileName(refused.source, refused.label) + " (" +
                        refused.file.refusal(german) + ")");
    }
    for (const pix::WriteResult& failed : report.failed) {
        lines.push_back(std::string(settings::PickText(germanTexts, kNotWritten)) + " " +
                        failed.path + " (" + failed.reason(german) + ")");
    }
    std::string text;
    for (size_t i = 0; i < lines.size() && i < kProblemLinesShown; ++i) {
        text += lines[i] + "\n";
    }
    if (lines.size() > kProblemLinesShown) {
        text += icons::MoreText(lines.size() - kProblemLinesShown, german) + "\n";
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
            // The caption as a file name that fits with the save's extension,
            // which has four bytes for every type.
            form.AddRow(FitFileName(data->caption, ".ico"), data->imageIndex);
        }
    }
    form.ApplyTexts(germanTexts(), saveMode_);
    const std::string& saveDir = context_.fields->SaveDir;
    form.SetFolderText(saveDir.empty() ? current : saveDir);
    form.runSave = [this, &form] { return RunDialogSave(form); };
    form.folderConfirmed = [this](const std::string& folder) { KeepSaveFolder(folder); };
    form.browseDirectory = [this] { return BrowseDirectory(); };
    form.exec();
}

void IconSaving::KeepSaveFolder(const std::string& folder) {
    context_.fields->SaveDir = folder;
    if (context_.storeSaveFolder) {
        context_.storeSaveFolder(folder);
    }
}

std::string IconSaving::LastSaveFolder() const {
    const std::string& saveDir = context_.fields->SaveDir;
    std::error_code ignored;
    return !saveDir.empty() && std::filesystem::is_directory(saveDir, ignored) ? saveDir : "";
}

std::string IconSaving::BrowseDirectory() const {
    return context_.browseDirectory ? context_.browseDirectory(LastSaveFolder()) : std::string();
}

ExistingTargets IconSaving::AskingExistingTargets() const {
    return ExistingTargets(
        [german = germanTexts()](const std::string& target) { return AskReplace(target, german); });
}

pix::WriteResult IconSaving::RunDialogSave(const TForm2& dialog) {
    try {
        return RunDialogSaveOf(dialog);
    } catch (const std::bad_alloc&) {
        // Memory ran out: this save fails with its reason, the program goes on.
        return pix::WriteResult::failed(dialog.FolderText(), ENOMEM);
    }
}

pix::WriteResult IconSaving::RunDialogSaveOf(const TForm2& dialog) {
    RowsSaveResult saved{pix::WriteResult::written(dialog.FolderText())};
    switch (saveMode_) {
        case kSaveModeIcon:
            saved = SaveIcons(dialog);
            break;
        case kSaveModeBitmap:
            saved = SaveIconsAsBMP(dialog);
            break;
        case kSaveModeJpeg:
            saved = SaveIconsAsJPG(dialog);
            break;
        case kSaveModePng:
            saved = SaveIconsAsPNG(dialog);
            break;
        default:
            break;
    }
    if (saved.cancelled) {
        // The folder is kept for the next save only when something went there.
        if (saved.filesWritten > 0) {
            KeepSaveFolder(dialog.FolderText());
        }
        return pix::WriteResult::failed(saved.path, ECANCELED);
    }
    return saved;
}

RowsSaveResult IconSaving::SaveIcons(const TForm2& dialog) {
    const std::string dest = PrepareDestination(dialog.FolderText());
    ExistingTargets existing = AskingExistingTargets();
    return SaveRowsAsIconFiles(pane_.selectedRecords(), dialog.RowCaptions(), dest,
                               pane_.icons().IconList32, &existing);
}

RowsSaveResult IconSaving::SaveIconsAsBMP(const TForm2& dialog) {
    const std::string dest = PrepareDestination(dialog.FolderText());
    ExistingTargets existing = AskingExistingTargets();
    return SaveRowsAsPictures(pane_.selectedRecords(), dialog.RowCaptions(), dest,
                              pane_.icons().IconList32, SaveColorValue(context_.fields->SaveColor),
                              PictureFormat::Bitmap, &existing);
}

RowsSaveResult IconSaving::SaveIconsAsJPG(const TForm2& dialog) {
    const std::string dest = PrepareDestination(dialog.FolderText());
    ExistingTargets existing = AskingExistingTargets();
    return SaveRowsAsPictures(pane_.selectedRecords(), dialog.RowCaptions(), dest,
                              pane_.icons().IconList32, SaveColorValue(context_.fields->SaveColor),
                              PictureFormat::Jpeg, &existing);
}

RowsSaveResult IconSaving::SaveIconsAsPNG(const TForm2& dialog) {
    const std::string dest = PrepareDestination(dialog.FolderText());
    ExistingTargets existing = AskingExistingTargets();
    return SaveRowsAsPng(pane_.selectedRecords(), dialog.RowCaptions(), dest,
                         pane_.icons().IconList32, &existing);
}

void IconSaving::SaveAs() {
    const std::vector<int> rows = pane_.selectedRows();
    std::optional<iconpane::PaneRow> row = pane_.rowData(rows.empty() ? -1 : rows.front());
    if (!row) {
        return;
    }
    const std::string title(settings::PickText(germanTexts(), kSaveAsTitle));
    const std::string path = AskSaveFileName(SaveAsDefaultName(row->caption), title, germanTexts(),
                                             context_.fields->DialogIndex, LastSaveFolder());
    if (path.empty()) {
        return;
    }
    std::optional<pix::WriteResult> saved = SaveScanIconAs(path);
    if (saved && !saved->ok()) {
        ShowSaveError(*saved, germanTexts());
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

void IconSaving::SaveSelectionAsOneIcon() {
    std::vector<icons::TFoundFile> records = pane_.selectedRecords();
    if (records.empty()) {
        return;
    }
    const std::string title(settings::PickText(germanTexts(), kOneIconTitle));
    CombinedIcon combined = CombineImages(records);
    if (combined.problem != CombineProblem::None) {
        platform::ShowMessageBox(CombineProblemText(combined.problem, germanTexts() != 0), title);
        return;
    }
    const std::string& baseName = records.front().BaseName();
    const std::string path = AskIconFileName(baseName.empty() ? "Icon" : baseName, title,
                                             germanTexts(), combined.cursor, LastSaveFolder());
    if (path.empty()) {
        return;
    }
    pix::WriteResult written = pix::WriteFileAtomically(path, combined.bytes);
    if (!written) {
        ShowSaveError(written, germanTexts());
        return;
    }
    KeepSaveFolder(platform::ParentFolderOf(path));
    if (combined.unreadable > 0) {
        platform::ShowMessageBox(Filled(settings::PickText(germanTexts(), kImagesLeftOut),
                                        std::to_string(combined.unreadable), {}),
                                 title);
    }
}

void IconSaving::SaveGroups() {
    std::vector<icons::TFoundFile> rows = pane_.selectedRecords();
    if (rows.empty()) {
        return;
    }
    const std::string folder = BrowseDirectory();
    if (folder.empty()) {
        return;
    }
    const std::string caption(settings::PickText(germanTexts(), kGroupSaveCaption));
    // Groups are read and written from the modules' bytes with bounded memory;
    // should memory still run out, the save fails with a message and the
    // program goes on.
    try {
        std::vector<GroupSave> saves = GroupSavesOfRows(rows);
        if (saves.empty()) {
            platform::ShowMessageBox(std::string(settings::PickText(germanTexts(), kNoGroup)),
                                     caption);
            return;
        }
        const std::string dest = PrepareDestination(folder);
        ExistingTargets existing = AskingExistingTargets();
        GroupSaveReport report = WriteGroupSaves(saves, dest, &existing);
        // The folder is kept for the next save only when something went there.
        if (!report.written.empty()) {
            KeepSaveFolder(folder);
        }
        if (std::string problems = GroupSaveProblems(report, germanTexts()); !problems.empty()) {
            platform::ShowMessageBox(problems, caption);
        }
    } catch (const std::bad_alloc&) {
        platform::ShowMessageBox(std::string(settings::PickText(germanTexts(), kOutOfMemory)),
                                 caption, platform::MessageIcon::Error);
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
