#pragma once

// TForm2, the save dialog of the multi-icon saves: the destination folder and
// one row per selected icon, whose caption is the target file's base name and
// can be renamed. "Speichern" runs the save of the mode the opening command
// chose; a file that cannot be created is reported and the dialog stays open
// with its folder and names.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "platform/gfx/Gfx.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace iconexport {

// SaveMode: the save that the dialog's Save button performs.
inline constexpr int kSaveModeIcon = 1;
inline constexpr int kSaveModeBitmap = 2;
inline constexpr int kSaveModeJpeg = 3;
inline constexpr int kSaveModePng = 4;

// Shows why a save failed ("Cannot create file <path>", in German "Datei
// <path> kann nicht erstellt werden", and the reason below it) in the
// application's error box, above owner (the window or dialog of the save).
void ShowSaveError(const pix::WriteResult& failure, int germanTexts, QWidget* owner);

class TForm2 final : public QDialog {
    Q_OBJECT

public:
    // A fixed-size dialog that stays on top, centred on the screen, owned by
    // owner; German texts until ApplyTexts.
    explicit TForm2(QWidget* owner);
    ~TForm2() override;

    QLabel* Label2 = nullptr;        // "Zielordner"
    QLineEdit* Edit1 = nullptr;      // destination folder
    QPushButton* Button3 = nullptr;  // "...": browse for the folder
    QTreeWidget* ListView1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Umbennnen1 = nullptr;   // "Umbennnen"
    QLabel* Label1 = nullptr;        // "Umbenennen"
    QPushButton* Button1 = nullptr;  // "&Speichern"
    QPushButton* Button2 = nullptr;  // "&Abbrechen"

    // The images of the rows (the pane's 16 x 16 list); not owned, and must
    // outlive the rows added afterwards.
    void SetSmallImages(const gfx::ImageListBase* images);
    // A row with the target base name and the small image at imageIndex.
    void AddRow(const std::string& caption, int imageIndex);
    // The texts of the language (GermanTexts) with the caption of the mode.
    void ApplyTexts(int germanTexts, int saveMode);

    // Edit1 as typed.
    std::string FolderText() const;
    void SetFolderText(const std::string& folder);
    // The rows' captions in order: the target base names.
    std::vector<std::string> RowCaptions() const;

    // Set by the opening command. runSave performs the save of the mode and
    // says which file it could not write, or ECANCELED when the user stopped
    // the save; folderConfirmed receives Edit1's text after a save that
    // worked; browseDirectory returns a chosen folder or an empty text.
    std::function<pix::WriteResult()> runSave;
    std::function<void(const std::string&)> folderConfirmed;
    std::function<std::string()> browseDirectory;

    // "Speichern": the save, then the folder is confirmed and the dialog
    // closes; when the save fails the error is shown and the dialog stays, as
    // it does (without a message) when the user stopped the save.
    void Button1Click();
    // "Abbrechen": closes without saving.
    void Button2Click();
    // "...": a chosen folder replaces Edit1's text.
    void Button3Click();
    // "Umbenennen" and "Umbennnen": edits the first selected row's caption.
    void Label1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CenterOnScreen();
    void ShowRowMenu(const QPoint& position);

    const gfx::ImageListBase* smallImages_ = nullptr;
    int germanTexts_ = 1;
};

}  // namespace iconexport
