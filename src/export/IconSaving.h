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
#include "platform/gfx/Gfx.h"

class QMimeData;
class QWidget;

namespace settings {
class SettingsStore;
}
namespace state {
class WindowState;
}

namespace iconexport {

class TForm2;

// One icon a command works on: its record, its caption and the index of its
// pictures in the lists of ChosenIcons.
struct ChosenIcon {
    icons::TFoundFile file;
    std::string caption;
    int imageIndex = -1;
};

// The icons a command works on, in the pane's order, with the lists of their
// 32 x 32 and 16 x 16 pictures. The lists are the pane's and live as long as
// it does; the window stays as it is while a save's dialog is open.
struct ChosenIcons {
    std::vector<ChosenIcon> icons;
    const gfx::ImageListBase* images32 = nullptr;
    const gfx::ImageListBase* images16 = nullptr;

    bool empty() const { return icons.empty(); }
    std::vector<icons::TFoundFile> records() const;
};

class IconSaving final : public QObject {
    Q_OBJECT

public:
    // window: the owner of the dialogs. The saves read and keep the save
    // folder, the save kinds and the background colour in settings.
    IconSaving(QWidget* window, const state::WindowState& state, settings::SettingsStore& settings);
    ~IconSaving() override;

    // Opens the save dialog of a mode (kSaveModeIcon, ... kSaveModePng) for
    // the chosen icons; its Save button saves them.
    void OpenSaveDialog(int saveMode, ChosenIcons chosen);
    // The single "save as" of the first chosen icon through the Save dialog;
    // the chosen name decides between icon, bitmap, JPEG and PNG.
    void SaveAs(const ChosenIcons& chosen);
    // The whole groups of the chosen icons, one file each, into a folder
    // chosen with the folder picker.
    void SaveGroups(const ChosenIcons& chosen);
    // The chosen images as one icon file (a cursor file when they are all
    // cursors), at a path asked for with the Save dialog.
    void SaveSelectionAsOneIcon(const ChosenIcons& chosen);
    // The colour dialog for the background of the picture saves.
    void ChooseBackground();
    // "Kopieren": the chosen icons to the clipboard.
    void CopyToClipboard(const ChosenIcons& chosen);
    // What dragging the chosen icons carries; null without icons. The caller
    // owns it.
    QMimeData* DragData(const ChosenIcons& chosen);

private:
    // The saves of the dialog's Save button, one file per chosen icon into
    // the dialog's folder under the dialog's names; before a file is
    // replaced the user is asked (replace, replace all, skip, cancel).
    RowsSaveResult SaveIcons(TForm2& dialog, const ChosenIcons& chosen);
    RowsSaveResult SaveIconsAsPictures(TForm2& dialog, const ChosenIcons& chosen,
                                       PictureFormat format);
    RowsSaveResult SaveIconsAsPNG(TForm2& dialog, const ChosenIcons& chosen);
    // The single save of an icon to path, as the path's type asks.
    pix::WriteResult SaveScanIconAs(const ChosenIcon& icon, const gfx::ImageListBase& images32,
                                    const std::string& path);
    // The save of the dialog's mode; a save the user cancelled at an existing
    // file gives ECANCELED.
    pix::WriteResult RunDialogSave(TForm2& dialog, int saveMode, const ChosenIcons& chosen);
    pix::WriteResult RunDialogSaveOf(TForm2& dialog, int saveMode, const ChosenIcons& chosen);
    // The save folder, kept and stored for the next start.
    void KeepSaveFolder(const std::string& folder);
    // The folder the pickers open on: the save folder while it names a
    // folder, else empty (the picker's own choice).
    std::string LastSaveFolder() const;
    // The question before a save replaces an existing file, above owner
    // (the save dialog that runs the save, else the window).
    ExistingTargets AskingExistingTargets(QWidget* owner) const;
    // The single saves: ask gives a path (empty when the user cancelled),
    // starting from a name and a folder; write writes there. A write that
    // fails is reported and the Save dialog opens again on the name that
    // failed, until a write works (its path is returned) or the user cancels
    // (empty).
    using PathQuestion =
        std::function<std::string(const std::string& name, const std::string& folder)>;
    using PathWrite = std::function<pix::WriteResult(const std::string& path)>;
    std::string AskAndWrite(const std::string& name, const PathQuestion& ask,
                            const PathWrite& write);
    QMimeData* MimeDataOf(const ChosenIcons& chosen, TransferFolder& folder);
    int germanTexts() const;

    QWidget* window_;
    const state::WindowState& state_;
    settings::SettingsStore& settings_;
    // The files of the latest copy and of the latest drag, kept until the
    // next one of each and removed with the window.
    TransferFolder clipboardFolder_{"clipboard"};
    TransferFolder dragFolder_{"drag"};
};

}  // namespace iconexport
