// The main window's handlers of the icon pane, its saves and the folder
// search: each hands the work to the icon pane (iconpane::IconPane) or to the
// saving of icons (iconexport::IconSaving).

#include <QAction>
#include <QCursor>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <functional>
#include <new>

#include "app/MainWindow.h"
#include "export/IconSaving.h"
#include "export/SaveDlg.h"
#include "filelist/FileList.h"
#include "filelist/ViewEvents.h"
#include "foldertree/FolderTree.h"
#include "iconpane/IconInfo.h"
#include "iconpane/IconPane.h"
#include "iconpane/IconPaneModel.h"
#include "platform/paths/Paths.h"
#include "platform/shell/FileSystem.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

namespace {

// Takes the standard copy keys away from the view they watch and runs copy
// instead: the item views answer them by putting the current item's text on
// the clipboard.
class CopyKeyFilter final : public QObject {
public:
    CopyKeyFilter(QWidget* view, std::function<void()> copy)
        : QObject(view), copy_(std::move(copy)) {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Copy)) {
                if (event->type() == QEvent::ShortcutOverride) {
                    event->accept();  // delivered as a key press, not as a shortcut
                } else {
                    copy_();
                }
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> copy_;
};

}  // namespace

void TForm1::ConnectIconPaneHandlers() {
    iconpane::PaneControls controls;
    controls.view = ListView2;
    controls.sizeFilter = PaneSizeFilter;
    controls.depthFilter = PaneDepthFilter;
    controls.sizeLabel = PaneSizeLabel;
    controls.depthLabel = PaneDepthLabel;
    controls.progressLine = SearchProgressLine;
    controls.filterCount = PaneFilterCount;
    controls.stopButton = SearchStopButton;
    Pane = new iconpane::IconPane(this, controls);
    Pane->setGermanTexts(State->germanTexts());
    connect(State, &state::WindowState::languageChanged, Pane, &iconpane::IconPane::setGermanTexts);
    connect(Pane, &iconpane::IconPane::selectionChanged, this, [this] {
        ListView2SelectItem();
        ListView2Change();
    });
    connect(Pane, &iconpane::IconPane::selectionRead, this,
            [this](const std::vector<std::string>& beyondLimits) {
                if (!beyondLimits.empty() && !WindowClosed) {
                    ReportFilesBeyondLimits(beyondLimits);
                }
            });
    // Why the selected files gave no icon, in the last status panel.
    connect(Pane, &iconpane::IconPane::noIconsReason, StatusPanels[3], &QLabel::setText);

    iconexport::SavingContext saving;
    saving.window = this;
    saving.fields = this;
    saving.germanTexts = [this] { return State->germanTexts(); };
    saving.browseDirectory = [this](const std::string& startFolder) {
        std::string folder;
        BrowseDirectory(folder, startFolder);
        return folder;
    };
    saving.storeSaveFolder = [this](const std::string& folder) { SaveTempDir(folder); };
    Saving = new iconexport::IconSaving(*Pane, std::move(saving));

    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this] { ListView2ContextPopup(); });
    connect(ListView2, &QAbstractItemView::doubleClicked, this, [this] { Speichernunter1Click(); });
    auto* events = new filelist::ViewEvents(ListView2);
    events->keyDown = [this](const QKeyEvent& key) { ListView2KeyDown(key.key()); };
    // Ctrl+C copies the selected icons; the view would copy a caption's text.
    new CopyKeyFilter(ListView2, [this] { Kopieren1Click(); });
    // Dragging selected icons out of the pane hands over what a copy does.
    // (A static movement turns the view's dragging off; it is turned on again.)
    Pane->setDragData([this](const std::vector<int>& rows) { return Saving->DragData(rows); });
    ListView2->setDragEnabled(true);
    ListView2->setDragDropMode(QAbstractItemView::DragOnly);
    ListView2->setDefaultDropAction(Qt::CopyAction);
}

std::optional<iconpane::PaneRow> TForm1::ListView2Data(int row) const {
    return Pane != nullptr ? Pane->rowData(row) : std::nullopt;
}

void TForm1::ListView2SelectItem() {
    const int selected = static_cast<int>(Pane->selectedRows().size());
    StatusPanels[2]->setText(
        platform::ToQString(iconpane::SelectionCountText(selected, State->germanTexts())));
}

void TForm1::ListView2Change() {
    const bool any = ListView2->selectionModel()->hasSelection();
    Speichern1->setEnabled(any);
    SpeichernalsBitmap1->setEnabled(any);
    SpeichernalsPNG1->setEnabled(any);
    Kopieren1->setEnabled(any);
    SpeichernalsIconGruppe1->setEnabled(any);
    AuswahlalsIcon1->setEnabled(any);
}

void TForm1::ListView2ContextPopup() {
    iconpane::PaneMenuItems items =
        iconpane::PaneMenuFor(static_cast<int>(Pane->selectedRows().size()));
    if (!items.showMenu) {
        return;
    }
    const QPoint at = QCursor::pos();
    SpeichernalsJPG1->setVisible(items.saveJpg);
    Speichern1->setVisible(items.saveIcon);
    SpeichernalsBitmap1->setVisible(items.saveBitmap);
    SpeichernalsPNG1->setVisible(items.savePng);
    Speichernunter1->setVisible(items.saveAs);
    PopupMenu2->popup(at);
}

void TForm1::ListView2KeyDown(int key) {
    if (key == Qt::Key_F5) {
        platform::RunReportingErrors([this] { TreeView1Click(); });
    }
}

void TForm1::Allesmarkieren1Click() {
    Pane->selectAll();
}

void TForm1::Markierungumdrehen1Click() {
    Pane->invertSelection();
}

void TForm1::HintergrundfarbeBitmap1Click() {
    Saving->ChooseBackground();
}

void TForm1::Eigenschaften3Click() {
    const std::vector<int> rows = Pane->selectedRows();
    std::optional<iconpane::PaneRow> data = ListView2Data(rows.empty() ? -1 : rows.front());
    if (!data) {
        return;
    }
    const gfx::LazyImageList& list32 = Pane->icons().IconList32;
    const gfx::Icon* picture =
        data->imageIndex < list32.count() ? &list32.icon(data->imageIndex) : nullptr;
    TForm10 dialog(this);
    try {
        dialog.ShowIcon(data->file, picture, State->germanTexts());
    } catch (const std::bad_alloc&) {
        // The groups of a hostile module could still exhaust memory: the
        // properties are not shown, the program goes on.
        platform::ShowMessageBox(
            State->germanTexts() != 0 ? "Nicht genug Arbeitsspeicher." : "Not enough memory.",
            dialog.windowTitle().toStdString(), platform::MessageIcon::Error);
        return;
    }
    dialog.exec();
}

// --- Saving ---------------------------------------------------------------------------

void TForm1::Speichern1Click() {
    Saving->OpenSaveDialog(iconexport::kSaveModeIcon);
}

void TForm1::SpeichernalsBitmap1Click() {
    Saving->OpenSaveDialog(iconexport::kSaveModeBitmap);
}

void TForm1::SpeichernalsJPG1Click() {
    Saving->OpenSaveDialog(iconexport::kSaveModeJpeg);
}

void TForm1::SpeichernalsPNG1Click() {
    Saving->OpenSaveDialog(iconexport::kSaveModePng);
}

void TForm1::Speichernunter1Click() {
    Saving->SaveAs();
}

void TForm1::SpeichernalsIconGruppe1Click() {
    Saving->SaveGroups();
}

void TForm1::AuswahlalsIcon1Click() {
    Saving->SaveSelectionAsOneIcon();
}

void TForm1::Kopieren1Click() {
    Saving->CopyToClipboard();
}

// --- The search -------------------------------------------------------------------------

void TForm1::OrdnermitUnterordnernnachIconsscannen1Click() {
    const std::vector<int> rows = Files->selectedRows();
    if (rows.empty() || static_cast<size_t>(rows.front()) >= Files->rows().size()) {
        return;
    }
    SearchForIcons(Files->rows()[static_cast<size_t>(rows.front())]->ParsingName);
}

void TForm1::BaumScan(QWidget* /*view*/) {
    const std::string folder = Tree->selectedFolderPath();
    if (!folder.empty() && folder[0] == '/') {
        SearchForIcons(folder);
    }
}

void TForm1::SearchForIcons(const std::string& folder) {
    if (WindowClosed) {
        return;
    }
    SearchSelection = Files->selectedRows();
    Pane->searchFolder(folder, Files->moduleExtensions());
}

// A path that is no folder is opened as "pixmarrow PATH" opens it, without a
// search; a missing one has its message.
void TForm1::OpenSearchArgument(const std::string& folder) {
    const std::string absolute = platform::AbsolutePath(folder);
    OpenPathArgument(folder);
    if (!WindowClosed && platform::IsFolderPath(absolute) &&
        Tree->selectedFolderPath() == absolute) {
        SearchForIcons(absolute);
    }
}
