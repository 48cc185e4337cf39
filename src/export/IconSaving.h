#pragma once

// Saving the icon pane's selected icons and handing them to other programs,
// as a subsystem of the main window: the save dialog of the multi-icon saves
// (icon files, bitmaps, JPEG and PNG pictures), the single "save as", the
// saves of whole groups, the background colour of the picture saves, and the
// clipboard and drag data of the selected icons.
//
// Every save reports what it could not write, with the reason, and keeps the
// folder only when the save worked.

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "export/ExistingTargets.h"
#include "export/IconSaves.h"
#include "export/IconTransfer.h"
#include "icons/FoundIcon.h"
#include "settings/SettingsStore.h"

class QMimeData;
class QWidget;

namespace iconpane {
class IconPane;
}

namespace iconexport {

class TForm2;

// What the saves need of the window: the stored settings they read and keep
// (SaveDir, SaveColor, SaveAsKind, DialogIndex), the language, the folder
// picker and where a chosen folder is stored.
struct SavingContext {
    QWidget* window = nullptr;
    settings::SettingsFields* fields = nullptr;
    std::function<int()> germanTexts;
    // The folder picker opening on startFolder (on the current folder when it
    // is empty); empty when cancelled.
    std::function<std::string(const std::string& startFolder)> browseDirectory;
    std::function<void(const std::string& folder)> storeSaveFolder;
};

class IconSaving final : public QObject {
    Q_OBJECT

public:
    IconSaving(iconpane::IconPane& pane, SavingContext context);
    ~IconSaving() override;

    // The save dialog of a mode (kSaveModeIcon, ... kSaveModePng) for the
    // selected icons.
    void OpenSaveDialog(int saveMode);
    // The single "save as" of the first selected icon through the Save
    // dialog; the chosen name decides between icon, bitmap, JPEG and PNG.
    void SaveAs();
    // The whole groups of the selected icons, one file each, into a folder
    // chosen with the folder picker.
    void SaveGroups();
    // The selected images as one icon file (a cursor file when they are all
    // cursors), at a path asked for with the Save dialog.
    void SaveSelectionAsOneIcon();
    // The colour dialog for the background of the picture saves.
    void ChooseBackground();
    // "Kopieren": the selected icons to the clipboard.
    void CopyToClipboard();
    // What dragging these pane rows carries; null without rows. The caller
    // owns it.
    QMimeData* DragData(const std::vector<int>& rows);

    // The save the dialog's Save button runs (the mode of the last dialog).
    int SaveMode() const { return saveMode_; }
    // The files of the latest drag (none before the first).
    const TransferFolder& DragFiles() const { return dragFolder_; }

    // The saves of the dialog's Save button, one file per selected icon into
    // the dialog's folder under the dialog's names; before a file is
    // replaced the user is asked (replace, replace all, skip, cancel).
    RowsSaveResult SaveIcons(const TForm2& dialog);
    RowsSaveResult SaveIconsAsBMP(const TForm2& dialog);
    RowsSaveResult SaveIconsAsJPG(const TForm2& dialog);
    RowsSaveResult SaveIconsAsPNG(const TForm2& dialog);
    // The single save of the first selected icon to path.
    std::optional<pix::WriteResult> SaveScanIconAs(const std::string& path);
    std::optional<pix::WriteResult> SaveAsIconsAsBMP(const std::string& path);

private:
    // The save of the dialog's mode; a save the user cancelled at an existing
    // file gives ECANCELED.
    pix::WriteResult RunDialogSave(const TForm2& dialog);
    pix::WriteResult RunDialogSaveOf(const TForm2& dialog);
    // SaveDir, stored for the next start.
    void KeepSaveFolder(const std::string& folder);
    // The folder the pickers open on: SaveDir while it names a folder, else
    // empty (the picker's own choice).
    std::string LastSaveFolder() const;
    std::string BrowseDirectory() const;
    // The question before a save replaces an existing file.
    ExistingTargets AskingExistingTargets() const;
    QMimeData* MimeDataOf(const std::vector<int>& rows, TransferFolder& folder);
    int germanTexts() const;

    iconpane::IconPane& pane_;
    SavingContext context_;
    int saveMode_ = 0;
    // The files of the latest copy and of the latest drag, kept until the
    // next one of each and removed with the window.
    TransferFolder clipboardFolder_{"clipboard"};
    TransferFolder dragFolder_{"drag"};
};

}  // namespace iconexport
