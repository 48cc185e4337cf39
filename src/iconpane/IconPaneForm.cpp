// The main window's icon pane: the virtual rows over the icon collection, the
// selection count, the context menu for the selection, select all and invert,
// the background colour of the picture saves, and the icon properties.

#include <QAction>
#include <QCursor>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <cmath>
#include <functional>

#include "app/MainWindow.h"
#include "app/SelectedRows.h"
#include "app/UpdateLock.h"
#include "filelist/ViewEvents.h"
#include "iconpane/IconInfo.h"
#include "iconpane/IconPaneModel.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/QtText.h"
#include "shell/TreeEvents.h"

namespace {

// Every row of the pane as one selection range (none for an empty pane).
QItemSelection AllRows(const QAbstractItemModel& rows) {
    const int count = rows.rowCount();
    if (count == 0) {
        return {};
    }
    return QItemSelection(rows.index(0, 0), rows.index(count - 1, 0));
}

// SaveColor as a colour: its integer part; a value that is no colour at all
// gives white, the default.
platform::ColorRef ColourOf(double saveColor) {
    const double whole = std::trunc(saveColor);
    if (!(whole >= 0 && whole <= 0xFFFFFF)) {
        return 0xFFFFFF;
    }
    return static_cast<platform::ColorRef>(whole);
}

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
    IconPaneRows = new iconpane::IconPaneModel(Icons, this);
    IconPaneRows->setCaptionFont(ListView2->font());
    ListView2->setModel(IconPaneRows);
    auto selectionChanged = [this] {
        ListView2SelectItem();
        ListView2Change();
    };
    connect(ListView2->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            selectionChanged);
    connect(IconPaneRows, &QAbstractItemModel::modelReset, this, selectionChanged);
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
    IconPaneRows->dragData = [this](const std::vector<int>& rows) {
        return IconPaneMimeData(rows, DragFolder);
    };
    ListView2->setDragEnabled(true);
    ListView2->setDragDropMode(QAbstractItemView::DragOnly);
    ListView2->setDefaultDropAction(Qt::CopyAction);
}

void TForm1::SetIconPaneRowCount(int rows) {
    IconPaneRowCount = rows;
    if (IconPaneRows != nullptr) {
        IconPaneRows->setItemCount(rows);
    }
}

// The icon pane's rows go; the icons themselves are replaced by the next
// selection in the file list.
void TForm1::EmptyIconPane() {
    app::UpdateLock lock(ListView2);
    SetIconPaneRowCount(0);
}

std::optional<iconpane::PaneRow> TForm1::ListView2Data(int row) const {
    return IconPaneRows != nullptr ? IconPaneRows->rowData(row) : std::nullopt;
}

std::vector<int> TForm1::SelectedPaneRows() const {
    return app::SelectedRows(*ListView2->selectionModel());
}

int TForm1::FirstSelectedPaneRow() const {
    std::vector<int> rows = SelectedPaneRows();
    return rows.empty() ? -1 : rows.front();
}

void TForm1::ListView2SelectItem() {
    const int selected = static_cast<int>(SelectedPaneRows().size());
    StatusPanels[2]->setText(
        platform::ToQString(iconpane::SelectionCountText(selected, GermanTexts)));
}

void TForm1::ListView2Change() {
    const bool any = ListView2->selectionModel()->hasSelection();
    Speichern1->setEnabled(any);
    SpeichernalsBitmap1->setEnabled(any);
    SpeichernalsPNG1->setEnabled(any);
    Kopieren1->setEnabled(any);
    SpeichernalsIconGruppe1->setEnabled(any);
}

void TForm1::ListView2ContextPopup() {
    iconpane::PaneMenuItems items =
        iconpane::PaneMenuFor(static_cast<int>(SelectedPaneRows().size()));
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
        shell::RunTreeHandler([this] { TreeView1Click(); });
    }
}

void TForm1::Allesmarkieren1Click() {
    ListView2->setFocus();
    app::UpdateLock lock(ListView2);
    ListView2->selectionModel()->select(AllRows(*IconPaneRows), QItemSelectionModel::Select);
}

void TForm1::Markierungumdrehen1Click() {
    app::UpdateLock lock(ListView2);
    ListView2->selectionModel()->select(AllRows(*IconPaneRows), QItemSelectionModel::Toggle);
}

void TForm1::HinterdrundfarbeBitmap1Click() {
    if (std::optional<platform::ColorRef> chosen =
            platform::Dialogs().ChooseColor(ColourOf(SaveColor))) {
        SaveColor = static_cast<double>(*chosen);
    }
}

void TForm1::Eigenschaften3Click() {
    const int row = FirstSelectedPaneRow();
    std::optional<iconpane::PaneRow> data = ListView2Data(row);
    if (!data) {
        return;
    }
    const gfx::Icon* picture = data->imageIndex < Icons.IconList32.count()
                                   ? &Icons.IconList32.icon(data->imageIndex)
                                   : nullptr;
    TForm10 dialog(this);
    dialog.ShowIcon(data->file, picture, GermanTexts);
    dialog.exec();
}
