/*
 * Shows the icons about to be saved as a list of editable names with a destination folder, and
 * closes only once the save has succeeded or the user cancels. The dialog writes no files itself:
 * the owner fills in texts, images, rows and folder, and Button1Click then calls the runSave and
 * folderConfirmed callbacks where they are set. The names and folder as edited are read back
 * through RowCaptions and FolderText. The language last given to ApplyTexts also decides that of
 * error boxes and the folder chooser.
 */
#include "export/SaveDlg.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <cerrno>
#include <exception>

#include "export/SaveFileDialog.h"
#include "platform/shell/IconImages.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/QtText.h"
#include "settings/Localisation.h"

namespace iconexport {

namespace {

constexpr int kClientWidth = 376;
constexpr int kClientHeight = 285;
constexpr int kColumnWidth = 320;
// The caption of the application's error boxes.
constexpr char kErrorCaption[] = "Pixmarrow";

using settings::TextPair;

// The dialog caption per save mode (1 icon, 2 bitmap, 3 JPEG).
constexpr TextPair kIconCaption = {"Speichern als Icon", "Save as Icon"};
constexpr TextPair kBitmapCaption = {"Speichern als Bitmap", "Save as BMP"};
constexpr TextPair kJpegCaption = {"Speichern als JPG", "Save as JPG"};
constexpr TextPair kPngCaption = {"Speichern als PNG", "Save as PNG"};
constexpr TextPair kFolderLabel = {"Zielordner", "Destination folder"};
constexpr TextPair kColumn = {"ausgewählte Dateien", "Icons"};
constexpr TextPair kRenameLabel = {"Umbenennen", "Rename"};
constexpr TextPair kRenameItem = {"Umbennnen", "Rename"};
// The English button texts end in a blank.
constexpr TextPair kSaveButton = {"&Speichern", "Save "};
constexpr TextPair kCancelButton = {"&Abbrechen", "Cancel "};

// A mode without a case of its own gets the icon caption. The reference stays valid because the
// pairs are constants of the whole program.
const TextPair& CaptionOfMode(int saveMode) {
    switch (saveMode) {
        case kSaveModeBitmap:
            return kBitmapCaption;
        case kSaveModeJpeg:
            return kJpegCaption;
        case kSaveModePng:
            return kPngCaption;
        default:
            return kIconCaption;
    }
}

QString Text(int germanTexts, const TextPair& pair) {
    return platform::ToQString(settings::PickText(germanTexts, pair));
}

// Returns the control with its own type, so that creating, placing and storing it fit in one
// statement.
template <typename Control>
Control* Place(Control* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
    return control;
}

// A label at (left, top) sized to its text.
QLabel* PlaceLabel(QLabel* label, int left, int top) {
    label->move(left, top);
    label->adjustSize();
    return label;
}

}  // namespace

// The box shows two lines, such as "Cannot create file /tmp/a.ico" and below it the reason the
// result gives in the same language.
void ShowSaveError(const pix::WriteResult& failure, int germanTexts, QWidget* owner) {
    const bool german = germanTexts != 0;
    const std::string text = (german ? "Datei " + failure.path + " kann nicht erstellt werden"
                                     : "Cannot create file " + failure.path) +
                             "\n" + failure.reason(german);
    platform::MessageBoxRequest box{text, kErrorCaption, platform::MessageIcon::Error,
                                    platform::MessageButtons::Ok};
    box.owner = owner;
    platform::Dialogs().MessageBox(box);
}

TForm2::TForm2(QWidget* owner)
    : QDialog(owner, platform::kFixedDialogFlags | Qt::WindowStaysOnTopHint) {
    setFixedSize(kClientWidth, kClientHeight);
    platform::KeepTitleWhole(this);
    // The controls have to exist before ApplyTexts, which writes to them without a null check.
    // German texts and the icon mode are only the starting state.
    CreateControls();
    ApplyTexts(1, kSaveModeIcon);
    CenterOnScreen();
}

TForm2::~TForm2() = default;

// Each control gets the dialog as its parent, so Qt deletes it with the dialog. Texts are left
// blank here, apart from the "..." button, and come from ApplyTexts.
void TForm2::CreateControls() {
    Label2 = PlaceLabel(new QLabel(this), 16, 2);
    Edit1 = Place(new QLineEdit(this), 10, 16, 327, 21);
    Button3 = Place(new QPushButton(QStringLiteral("..."), this), 344, 16, 20, 20);

    ListView1 = Place(new QTreeWidget(this), 10, 40, 351, 177);
    ListView1->setColumnCount(1);
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnWidth(0, kColumnWidth);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    // A name is edited by clicking a row that is already selected or by the platform's edit key; a
    // first click only selects.
    ListView1->setEditTriggers(QAbstractItemView::SelectedClicked |
                               QAbstractItemView::EditKeyPressed);
    ListView1->setIconSize(QSize(16, 16));
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    Umbennnen1 = PopupMenu1->addAction(QString());

    Label1 = new QLabel(this);
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    Label1->setPalette(palette);
    QFont font = Label1->font();
    font.setUnderline(true);
    Label1->setFont(font);
    Label1->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter turns a mouse release on it into Label1Click.
    Label1->installEventFilter(this);

    Button1 = Place(new QPushButton(this), 200, 248, 75, 25);
    Button1->setDefault(true);
    Button2 = Place(new QPushButton(this), 288, 248, 75, 25);

    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
    connect(Umbennnen1, &QAction::triggered, this, &TForm2::Label1Click);
    connect(ListView1, &QWidget::customContextMenuRequested, this, &TForm2::ShowRowMenu);
}

void TForm2::CenterOnScreen() {
    QScreen* screen =
        parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        // Both centres are whole pixels: a free area of 1920 x 1080 at (0, 0) has its centre at
        // (959, 539), the 376 x 285 dialog at (187, 142), so it moves to (772, 397).
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TForm2::ApplyTexts(int germanTexts, int saveMode) {
    setWindowTitle(Text(germanTexts, CaptionOfMode(saveMode)));
    Label2->setText(Text(germanTexts, kFolderLabel));
    // The label keeps its old size when its text changes, so it is placed again to fit the new
    // language.
    PlaceLabel(Label2, 16, 2);
    ListView1->setHeaderLabels({Text(germanTexts, kColumn)});
    Label1->setText(Text(germanTexts, kRenameLabel));
    PlaceLabel(Label1, 16, 256);
    Umbennnen1->setText(Text(germanTexts, kRenameItem));
    Button1->setText(Text(germanTexts, kSaveButton));
    Button2->setText(Text(germanTexts, kCancelButton));
    // Kept for the messages and the folder chooser that are opened later by button clicks.
    germanTexts_ = germanTexts;
}

// Has to come before the AddRow calls that need it: a row takes its picture when it is added, and
// rows already in the list are not updated. The list is only pointed at, so it must still exist
// during those calls.
void TForm2::SetSmallImages(const gfx::ImageListBase* images) {
    smallImages_ = images;
}

void TForm2::AddRow(const std::string& caption, int imageIndex) {
    // Constructing the item with the list as parent appends it and makes the list its owner.
    auto* item = new QTreeWidgetItem(ListView1, {platform::ToQString(caption)});
    // Tree items are not editable by default, and without this flag editItem would open no editor.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // An index outside the list, such as -1, gives a row without a picture rather than a failure.
    if (smallImages_ != nullptr && imageIndex >= 0 && imageIndex < smallImages_->count()) {
        item->setIcon(0, platform::QtIconFromIcon(smallImages_->icon(imageIndex)));
    }
}

std::string TForm2::FolderText() const {
    return platform::ToUtf8(Edit1->text());
}

void TForm2::SetFolderText(const std::string& folder) {
    Edit1->setText(platform::ToQString(folder));
}

// The names come in list order and include the user's renames. They are the raw texts, so they may
// be empty, repeated or hold a "/".
std::vector<std::string> TForm2::RowCaptions() const {
    std::vector<std::string> captions;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        captions.push_back(platform::ToUtf8(ListView1->topLevelItem(i)->text(0)));
    }
    return captions;
}

// The order matters: the folder is confirmed only after a successful save, and a failed one
// returns before accept, leaving the names and folder as typed. Without runSave the dialog
// confirms and closes at once.
void TForm2::Button1Click() {
    if (runSave) {
        if (pix::WriteResult saved = runSave(); !saved) {
            // A save the user stopped needs no message; the dialog stays for
            // other names or another folder.
            if (saved.error != ECANCELED) {
                ShowSaveError(saved, germanTexts_, this);
            }
            return;
        }
    }
    if (folderConfirmed) {
        folderConfirmed(FolderText());
    }
    accept();
}

void TForm2::Button2Click() {
    reject();
}

void TForm2::Button3Click() {
    std::string folder;
    if (browseDirectory) {
        folder = browseDirectory();
    } else {
        folder = BrowseDirectory(germanTexts_, {}, this);
    }
    // An empty answer means that no folder was chosen, so the one in the edit field stays.
    if (!folder.empty()) {
        SetFolderText(folder);
    }
}

// Serves both the blue label and the menu item. Without a selected row it does nothing; the list
// allows a single selection, so the first entry is the only one.
void TForm2::Label1Click() {
    QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    ListView1->setFocus();
    ListView1->editItem(selected.first(), 0);
}

void TForm2::ShowRowMenu(const QPoint& position) {
    // The position is relative to the list's viewport, which excludes the header, so it is mapped
    // from there and not from the list itself. popup returns at once; the choice arrives through
    // the action's signal.
    PopupMenu1->popup(ListView1->viewport()->mapToGlobal(position));
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label1Click();
        // Returning true ends the event here, so the label does not handle the release as well.
        // Other events take the normal path.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace iconexport
