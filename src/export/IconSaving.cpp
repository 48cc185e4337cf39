/*
 * Runs the user's side of saving and handing on icons: it asks for a folder or path, asks before
 * files are replaced, calls the writers and shows what went wrong. The multi-icon saves start in
 * OpenSaveDialog, whose callbacks lead through RunDialogSave to the row saves. SaveAs and
 * SaveSelectionAsOneIcon share the ask and write loop of AskAndWrite, while SaveGroups picks a
 * folder and gathers its problems in one message. The commands share the settings, which carry the
 * folder, the kind of file and the background colour from one save to the next. Copy and drag both
 * go through MimeDataOf, with a separate TransferFolder for each.
 */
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
#include "platform/paths/Paths.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageBox.h"
#include "settings/Localisation.h"
#include "settings/SettingsStore.h"
#include "state/WindowState.h"

namespace iconexport {

namespace {

// In these pairs the German text stands first and the English second. The markers %1 and %2 are
// filled in by Filled and must appear in both languages.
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
    // A marker that the text lacks is passed over, so callers with a single value give {} as the
    // second.
    if (size_t at = filled.find("%1"); at != std::string::npos) {
        filled.replace(at, 2, first);
    }
    if (size_t at = filled.find("%2"); at != std::string::npos) {
        filled.replace(at, 2, second);
    }
    return filled;
}

// Asks, in the style of the desktop's file managers, what to do with a target
// that exists already; the question shows above owner.
ReplaceAnswer AskReplace(const std::string& target, int germanTexts, QWidget* owner) {
    // The question names file and folder apart: "/pics/a.ico" gives "a.ico" and "/pics".
    const std::filesystem::path path(target);
    platform::MessageBoxRequest question;
    question.text = Filled(settings::PickText(germanTexts, kReplaceQuestion),
                           path.filename().string(), path.parent_path().string());
    question.caption = settings::PickText(germanTexts, kReplaceCaption);
    question.icon = platform::MessageIcon::Question;
    question.buttons = platform::MessageButtons::YesAllNoCancel;
    question.owner = owner;
    // Labels and answers are tied by position alone. The third label, "Skip", belongs to the
    // answer No, so a change in the order of kReplaceButtons would make a button do something
    // other than it says.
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
        // Cancel and any answer not listed above end up here, so an unexpected answer never
        // replaces a file.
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
    // These groups were written, but without some of their images. The refused and failed ones
    // below were not written at all: a refusal comes with the group's own reason, a failure with
    // the path and the reason of the write.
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
    // With 23 lines the first 20 are named and MoreText gets 3. With exactly 20 no closing line is
    // added. What comes late in the list is counted instead of named, so the order in which the
    // lines are gathered matters.
    for (size_t i = 0; i < lines.size() && i < kProblemLinesShown; ++i) {
        text += lines[i] + "\n";
    }
    if (lines.size() > kProblemLinesShown) {
        text += icons::MoreText(lines.size() - kProblemLinesShown, german) + "\n";
    }
    // Without problems no line was added and the text is empty, which SaveGroups takes as a sign
    // to show no message.
    return text;
}

}  // namespace

// Copies the records in the order of icons. The saves pair them by index with the names in the
// dialog, so this order must not change.
std::vector<icons::TFoundFile> ChosenIcons::records() const {
    std::vector<icons::TFoundFile> records;
    records.reserve(icons.size());
    for (const ChosenIcon& icon : icons) {
        records.push_back(icon.file);
    }
    return records;
}

// The window becomes the QObject parent and deletes this object with itself. state and settings
// are held as references and must outlive it.
IconSaving::IconSaving(QWidget* window, const state::WindowState& state,
                       settings::SettingsStore& settings)
    : QObject(window), window_(window), state_(state), settings_(settings) {}

IconSaving::~IconSaving() = default;

// Asked anew for each text instead of being stored, so a dialog opened later follows the language
// set by then.
int IconSaving::germanTexts() const {
    return state_.germanTexts();
}

void IconSaving::OpenSaveDialog(int saveMode, ChosenIcons chosen) {
    // Besides avoiding an empty dialog, this check matters for the picture lists, which are null
    // by default and are dereferenced by the saves without a further test.
    if (chosen.empty()) {
        return;
    }
    // Modal to the window, which stays as it is while the dialog is open; the
    // dialog saves the icons chosen now and goes when it closes.
    auto* form = new TForm2(window_);
    // Qt frees the dialog when it closes, so nothing here deletes it. The callbacks below may hold
    // the plain form pointer because they are members of the form and go with it.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->SetSmallImages(chosen.images16);
    for (const ChosenIcon& icon : chosen.icons) {
        // The caption as a file name that fits with the save's extension,
        // which has four bytes for every type.
        form->AddRow(FitFileName(icon.caption, ".ico"), icon.imageIndex);
    }
    form->ApplyTexts(germanTexts(), saveMode);
    const std::string& saveDir = settings_.saveDir();
    // Only an empty setting is replaced by the current directory. A stored folder is shown even if
    // it no longer exists, whereas LastSaveFolder would drop it.
    form->SetFolderText(saveDir.empty() ? platform::CurrentDirectory() : saveDir);
    // chosen is moved into the callback and must not be read after this line, so the rows and
    // small images have to be set before. Mode and icons are held by value because the callback
    // runs after this function has returned.
    form->runSave = [this, form, saveMode, chosen = std::move(chosen)] {
        return RunDialogSave(*form, saveMode, chosen);
    };
    form->folderConfirmed = [this](const std::string& folder) { KeepSaveFolder(folder); };
    // The picker gets the form as its owner, so that it opens above the save dialog and not behind
    // it.
    form->browseDirectory = [this, form] {
        return BrowseDirectory(germanTexts(), LastSaveFolder(), form);
    };
    // open returns at once and leaves the dialog showing. From here on the work is done by the
    // callbacks.
    form->open();
}

void IconSaving::KeepSaveFolder(const std::string& folder) {
    settings_.setSaveDir(folder);
}

std::string IconSaving::LastSaveFolder() const {
    const std::string& saveDir = settings_.saveDir();
    std::error_code ignored;
    // The overload with an error code does not throw. A folder that is gone or cannot be examined
    // counts as no folder and gives the empty string.
    return !saveDir.empty() && std::filesystem::is_directory(saveDir, ignored) ? saveDir : "";
}

ExistingTargets IconSaving::AskingExistingTargets(QWidget* owner) const {
    // The language is fixed when the save begins, and owner must live as long as the returned
    // object. Each save asks for a new object, so a cancel in one save does not carry over to the
    // next.
    return ExistingTargets([german = germanTexts(), owner](const std::string& target) {
        return AskReplace(target, german, owner);
    });
}

pix::WriteResult IconSaving::RunDialogSave(TForm2& dialog, int saveMode,
                                           const ChosenIcons& chosen) {
    // The save runs from the dialog's button, and an exception must not escape into Qt's event
    // loop. Files written before memory ran out stay in the folder.
    try {
        return RunDialogSaveOf(dialog, saveMode, chosen);
    } catch (const std::bad_alloc&) {
        // Memory ran out: this save fails with its reason, the program goes on.
        return pix::WriteResult::failed(dialog.FolderText(), ENOMEM);
    }
}

pix::WriteResult IconSaving::RunDialogSaveOf(TForm2& dialog, int saveMode,
                                             const ChosenIcons& chosen) {
    // The starting value is a success for the dialog's folder with no files written. A mode
    // without a case of its own returns it unchanged.
    RowsSaveResult saved{pix::WriteResult::written(dialog.FolderText())};
    switch (saveMode) {
        case kSaveModeIcon:
            saved = SaveIcons(dialog, chosen);
            break;
        case kSaveModeBitmap:
            saved = SaveIconsAsPictures(dialog, chosen, PictureFormat::Bitmap);
            break;
        case kSaveModeJpeg:
            saved = SaveIconsAsPictures(dialog, chosen, PictureFormat::Jpeg);
            break;
        case kSaveModePng:
            saved = SaveIconsAsPNG(dialog, chosen);
            break;
        default:
            break;
    }
    // A cancelled run still counts as ok in its base part, so it has to be turned into a failure
    // here, or the caller would take it for a finished save.
    if (saved.cancelled) {
        // The folder is kept for the next save only when something went there.
        if (saved.filesWritten > 0) {
            KeepSaveFolder(dialog.FolderText());
        }
        return pix::WriteResult::failed(saved.path, ECANCELED);
    }
    // Only the WriteResult part is returned; the count of files and the cancel flag end here.
    return saved;
}

RowsSaveResult IconSaving::SaveIcons(TForm2& dialog, const ChosenIcons& chosen) {
    // The folder as typed goes through PrepareDestination first, because SaveEachRow puts each
    // name directly behind this string.
    const std::string dest = PrepareDestination(dialog.FolderText());
    ExistingTargets existing = AskingExistingTargets(&dialog);
    // Records and captions meet by index. This holds because OpenSaveDialog added one row per icon
    // in the same order; sorting or removing rows in the dialog would save images under the wrong
    // names.
    return SaveRowsAsIconFiles(chosen.records(), dialog.RowCaptions(), dest, *chosen.images32,
                               &existing);
}

RowsSaveResult IconSaving::SaveIconsAsPictures(TForm2& dialog, const ChosenIcons& chosen,
                                               PictureFormat format) {
    const std::string dest = PrepareDestination(dialog.FolderText());
    ExistingTargets existing = AskingExistingTargets(&dialog);
    // The background is read from the settings at the moment of the save, so the latest choice
    // made with ChooseBackground applies.
    return SaveRowsAsPictures(chosen.records(), dialog.RowCaptions(), dest, *chosen.images32,
                              SaveColorValue(settings_.saveColor()), format, &existing);
}

RowsSaveResult IconSaving::SaveIconsAsPNG(TForm2& dialog, const ChosenIcons& chosen) {
    const std::string dest = PrepareDestination(dialog.FolderText());
    ExistingTargets existing = AskingExistingTargets(&dialog);
    return SaveRowsAsPng(chosen.records(), dialog.RowCaptions(), dest, *chosen.images32, &existing);
}

void IconSaving::SaveAs(const ChosenIcons& chosen) {
    if (chosen.empty()) {
        return;
    }
    const ChosenIcon& first = chosen.icons.front();
    const std::string title(settings::PickText(germanTexts(), kSaveAsTitle));
    // Both lambdas hold references to locals, which is sound because AskAndWrite calls them only
    // before it returns.
    AskAndWrite(
        SaveAsDefaultName(first.caption),
        [&](const std::string& name, const std::string& folder) {
            // The type of the name tried last is preselected.
            return AskSaveFileName(name, title, germanTexts(), settings_.dialogIndex(), folder);
        },
        [&](const std::string& path) { return SaveScanIconAs(first, *chosen.images32, path); });
}

std::string IconSaving::AskAndWrite(const std::string& name, const PathQuestion& ask,
                                    const PathWrite& write) {
    std::string askedName = name;
    std::string askedFolder = LastSaveFolder();
    // The loop has two ways out: an empty path from ask, which means the user cancelled, and a
    // write that worked. A caller that gets an empty string therefore has no failure left to
    // report.
    for (;;) {
        const std::string path = ask(askedName, askedFolder);
        if (path.empty()) {
            return {};
        }
        const pix::WriteResult written = write(path);
        if (written) {
            return path;
        }
        ShowSaveError(written, germanTexts(), window_);
        // The next question starts from the path that failed: after "/pics/a.ico" it offers
        // "a.ico" in "/pics", so the user can change just the part that was wrong.
        askedName = std::filesystem::path(path).filename().string();
        askedFolder = platform::ParentFolderOf(path);
    }
}

pix::WriteResult IconSaving::SaveScanIconAs(const ChosenIcon& icon,
                                            const gfx::ImageListBase& images32,
                                            const std::string& path) {
    // The type of the name chosen is preselected in the next Save dialog.
    const int kind = SaveAsKindOfPath(path);
    // The kind is stored before the write, not after it. If the write fails, SaveAs asks again and
    // reads dialogIndex anew, so the type just tried is the one preselected.
    settings_.setSaveAsKind(kind);
    settings_.setDialogIndex(kind);
    switch (kind) {
        case kSaveAsPng:
            return SaveRowAsPngAt(icon.file, path, images32);
        case kSaveAsBitmap:
        case kSaveAsJpeg:
            return SaveRowAsPictureAt(
                icon.file, path, images32, SaveColorValue(settings_.saveColor()),
                kind == kSaveAsBitmap ? PictureFormat::Bitmap : PictureFormat::Jpeg);
        // Every kind other than PNG, bitmap and JPEG is saved as an icon file. For a cursor that
        // routine may change the ending of path.
        default:
            return SaveRowAsIconFileAt(icon.file, path, images32);
    }
}

void IconSaving::SaveSelectionAsOneIcon(const ChosenIcons& chosen) {
    std::vector<icons::TFoundFile> records = chosen.records();
    if (records.empty()) {
        return;
    }
    const std::string title(settings::PickText(germanTexts(), kOneIconTitle));
    // The images are combined before a path is asked for. A selection that cannot be combined is
    // thus turned down without a pointless dialog, and the dialog can be told whether the result
    // is a cursor.
    CombinedIcon combined = CombineImages(records);
    if (combined.problem != CombineProblem::None) {
        platform::ShowMessageBox(CombineProblemText(combined.problem, germanTexts() != 0), title);
        return;
    }
    // This refers into records, which must stay unchanged until the name has been used.
    const std::string& baseName = records.front().BaseName();
    const std::string path = AskAndWrite(
        baseName.empty() ? "Icon" : baseName,
        [&](const std::string& name, const std::string& folder) {
            return AskIconFileName(name, title, germanTexts(), combined.cursor, folder);
        },
        [&](const std::string& target) {
            // The bytes are already complete in memory, so a second try at another path writes the
            // same content without reading the images again. Each try gets a new session.
            pix::WriteSession session;
            return pix::WriteFileAtomically(session, target, combined.bytes);
        });
    if (path.empty()) {
        return;
    }
    KeepSaveFolder(platform::ParentFolderOf(path));
    // Left-out images are reported only once the file exists, so a cancelled save shows no such
    // message. With three of them the English text reads "Unreadable and not saved: 3 image(s)".
    if (combined.unreadable > 0) {
        platform::ShowMessageBox(Filled(settings::PickText(germanTexts(), kImagesLeftOut),
                                        std::to_string(combined.unreadable), {}),
                                 title);
    }
}

void IconSaving::SaveGroups(const ChosenIcons& chosen) {
    std::vector<icons::TFoundFile> rows = chosen.records();
    if (rows.empty()) {
        return;
    }
    const std::string folder = BrowseDirectory(germanTexts(), LastSaveFolder());
    if (folder.empty()) {
        return;
    }
    // Built before the try block because the handler below needs it too.
    const std::string caption(settings::PickText(germanTexts(), kGroupSaveCaption));
    // Groups are read and written from the modules' bytes with bounded memory;
    // should memory still run out, the save fails with a message and the
    // program goes on.
    try {
        std::vector<GroupSave> saves = GroupSavesOfRows(rows);
        // Rows that belong to no group give no saves. The check comes before PrepareDestination,
        // so the chosen folder is not touched in that case.
        if (saves.empty()) {
            platform::ShowMessageBox(std::string(settings::PickText(germanTexts(), kNoGroup)),
                                     caption);
            return;
        }
        const std::string dest = PrepareDestination(folder);
        // No save dialog is open here, so the question about existing files shows above the main
        // window.
        ExistingTargets existing = AskingExistingTargets(window_);
        GroupSaveReport report = WriteGroupSaves(saves, dest, &existing);
        // The folder is kept for the next save only when something went there.
        if (!report.written.empty()) {
            KeepSaveFolder(folder);
        }
        // Groups can be written and problems reported in the same run, so this message does not
        // mean that the whole save failed.
        if (std::string problems = GroupSaveProblems(report, germanTexts()); !problems.empty()) {
            platform::ShowMessageBox(problems, caption);
        }
    } catch (const std::bad_alloc&) {
        platform::ShowMessageBox(std::string(settings::PickText(germanTexts(), kOutOfMemory)),
                                 caption, platform::MessageIcon::Error);
    }
}

void IconSaving::ChooseBackground() {
    // The dialog starts on the current colour. When it is cancelled there is no value, and the
    // setting stays as it was.
    if (std::optional<platform::ColorRef> chosen =
            platform::Dialogs().ChooseColor(SaveColorValue(settings_.saveColor()))) {
        settings_.setSaveColor(static_cast<double>(*chosen));
    }
}

// Both callers pass a folder of their own, so a drag does not disturb the files that belong to an
// earlier copy.
QMimeData* IconSaving::MimeDataOf(const ChosenIcons& chosen, TransferFolder& folder) {
    if (chosen.empty()) {
        return nullptr;
    }
    return MakeIconMimeData(chosen.records(), *chosen.images32, folder);
}

void IconSaving::CopyToClipboard(const ChosenIcons& chosen) {
    QMimeData* data = MimeDataOf(chosen, clipboardFolder_);
    // Without chosen icons the data is null and the clipboard keeps what it holds. Otherwise
    // setMimeData takes ownership, so the data must not be deleted or used afterwards.
    if (data != nullptr) {
        QGuiApplication::clipboard()->setMimeData(data);
    }
}

QMimeData* IconSaving::DragData(const ChosenIcons& chosen) {
    return MimeDataOf(chosen, dragFolder_);
}

}  // namespace iconexport
