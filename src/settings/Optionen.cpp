/*
 * Two dialogs edit a list of file extensions that lives in a tree widget, with no second copy
 * beside it. The caller fills the list through AddItem, TForm7 appends to it through the same
 * method, and Items reads it back when OK is pressed. The result leaves through the confirm
 * callback before the dialog closes. Both dialogs delete themselves on close, so a plain pointer
 * to one must not be used after that.
 */
#include "settings/Optionen.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>

#include "platform/ui/DialogFrame.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/QtText.h"
#include "settings/Localisation.h"

namespace settings {

namespace {

QString Text(int germanTexts, std::string_view german, std::string_view english) {
    return platform::ToQString(PickText(germanTexts, german, english));
}

QString FromUtf8(const std::string& text) {
    return platform::ToQString(text);
}

// The picture beside every entry: a small document.
QIcon EntryPicture() {
    // Built at the first call rather than at program start, because a theme icon needs the running
    // QGuiApplication; later entries share it.
    static const QIcon icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    return icon;
}

// The entry field's rule: an extension of at most three characters, typed
// with or without its dot; the dot is dropped and does not count.
class ExtensionValidator final : public QValidator {
public:
    using QValidator::QValidator;

    static constexpr qsizetype kMaxLength = 3;

    // Corrects the text in place instead of refusing it, so the result is Acceptable in all cases
    // and the field takes over the changed text and cursor. Typing ".jpeg" with the cursor at 5
    // gives one dot, then "jpeg", then "jpe", and the cursor goes to 4 and is clamped to 3. Dots
    // after the first other character stay and count.
    State validate(QString& input, int& position) const override {
        qsizetype dots = 0;
        while (dots < input.size() && input[dots] == QLatin1Char('.')) {
            ++dots;
        }
        input.remove(0, dots);
        input.truncate(kMaxLength);
        // The cursor moves left with the removed dots; one that stood among them would go
        // negative, as with "..ico" and position 1, which gives -1 and becomes 0.
        position = static_cast<int>(std::clamp<qsizetype>(position - dots, 0, input.size()));
        return Acceptable;
    }
};

// Places a window in the middle of the primary screen's free area, which leaves out task bars and
// the like. Without a screen the window keeps its place.
void CentreOnScreen(QWidget* window) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // The window has not been shown yet, so its size must be brought up to its contents before
    // width and height are used below.
    window->adjustSize();
    QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

constexpr int kTypesColumnWidth = 300;

// A dialog border with only the system menu, on top of other windows.
constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                         Qt::WindowStaysOnTopHint;

}  // namespace

// options must not be null: it is both the Qt parent and the receiver of the new extension. As the
// parent it outlives this dialog, which keeps options_ valid in Button2Click.
TForm7::TForm7(TForm6* options, int germanTexts)
    : QDialog(options, platform::kFixedDialogFlags | Qt::WindowStaysOnTopHint), options_(options) {
    setObjectName(QStringLiteral("Form7"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Text(germanTexts, "Dateiendung eingeben", "File Extension"));
    Label1 = new QLabel(
        Text(germanTexts, "Geben Sie die Dateiendung ein\n z.b.  ICO", "File extension (i.e. ICO)"),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setValidator(new ExtensionValidator(Edit1));
    QFont fixed(QStringLiteral("Monospace"));
    // When no font family has the name above, the hint makes Qt look for a typewriter-like one.
    fixed.setStyleHint(QFont::TypeWriter);
    Edit1->setFont(fixed);
    Button2 = new QPushButton(QStringLiteral("&OK"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Enter in the entry field therefore acts as OK.
    Button2->setDefault(true);
    Button1 = new QPushButton(Text(germanTexts, "&Abbrechen", "Cancel"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);

    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    platform::FixDialogSize(this);
    // Centring comes last because it measures the finished layout.
    CentreOnScreen(this);
}

// The extension as typed: no case change, no test for an empty text or a
// duplicate.
void TForm7::Button2Click() {
    // The new entry starts ticked. It reaches the settings when TForm6 is confirmed, and is lost
    // if that dialog is cancelled.
    options_->AddItem(Edit1->text().toStdString(), true);
    close();
}

void TForm7::Button1Click() {
    close();
}

// Builds the dialog with an empty list; the caller adds the stored items afterwards. onConfirm may
// be empty, in which case OK just closes.
TForm6::TForm6(QWidget* owner, int germanTexts, ConfirmHandler onConfirm)
    : QDialog(owner, kDialogFlags), germanTexts_(germanTexts), onConfirm_(std::move(onConfirm)) {
    setObjectName(QStringLiteral("Form6"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Text(germanTexts, "Optionen", "Options"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Created without a parent because addTab below hands it to the tab widget, which then owns
    // it.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, Text(germanTexts, "Exploreransicht", "Explorer view"));

    Label4 = new QLabel(Text(germanTexts, "Benutzerdefiniert", "User defined"), TabSheet1);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    Label1 = new QLabel(Text(germanTexts,
                             "Markieren Sie die Dateitypen, die der Browser in der Option "
                             "\"Benutzerdefiniert\" \nanzeigen soll",
                             "Select File Extentions"),
                        TabSheet1);
    Label1->setObjectName(QStringLiteral("Label1"));
    ListView1 = new QTreeWidget(TabSheet1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // The entries form a flat list, so no room is kept for expanders.
    ListView1->setRootIsDecorated(false);
    // The column's caption reads the same in both languages.
    ListView1->setHeaderLabels({QStringLiteral("Dateitypen ")});
    ListView1->setColumnWidth(0, kTypesColumnWidth);
    ListView1->setMinimumWidth(kTypesColumnWidth);
    Button3 = new QPushButton(Text(germanTexts, "Hinzu&fügen", "Add"), TabSheet1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(Text(germanTexts, "&Entfernen", "Remove"), TabSheet1);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(Text(germanTexts, "&Abbrechen", "Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(Button3);
    listButtons->addWidget(Button4);
    listButtons->addStretch();
    auto* listRow = new QHBoxLayout;
    // The stretch factor gives extra width to the list and not to the buttons beside it.
    listRow->addWidget(ListView1, 1);
    listRow->addLayout(listButtons);
    auto* page = new QVBoxLayout(TabSheet1);
    page->addWidget(Label4);
    page->addWidget(Label1);
    page->addLayout(listRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    platform::KeepTitleWhole(this);
    CentreOnScreen(this);
}

void TForm6::AddItem(const std::string& caption, bool checked) {
    // Passing the tree as parent appends the item and makes the tree its owner.
    auto* item = new QTreeWidgetItem(ListView1, {FromUtf8(caption)});
    item->setIcon(0, EntryPicture());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Setting a state is also what makes the tick box appear; the flag alone shows none.
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// Builds a fresh vector from the rows, so it includes ticks changed by the user and entries added
// by TForm7. An empty list gives an empty vector.
std::vector<FileTypeItem> TForm6::Items() const {
    std::vector<FileTypeItem> items;
    for (int row = 0; row < ListView1->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(row);
        items.push_back({item->text(0).toStdString(), item->checkState(0) == Qt::Checked});
    }
    return items;
}

// The entry dialog is modeless: several may be open; they close with this one.
void TForm6::Button3Click() {
    // No pointer is kept: the entry dialog deletes itself on close, or goes with this one as its
    // child.
    auto* entry = new TForm7(this, germanTexts_);
    entry->show();
}

void TForm6::Button4Click() {
    QTreeWidgetItem* selected = ListView1->currentItem();
    // An item can be current without being selected, for example after a Ctrl click takes the
    // selection away; nothing is removed then.
    if (selected == nullptr || !selected->isSelected()) {
        return;
    }
    platform::MessageBoxRequest question;
    question.text = std::string(
        PickText(germanTexts_, "Wollen Sie den Eintrag wirklich entfernen ?", "Remove ?"));
    question.caption = std::string(PickText(germanTexts_, "Frage", "Question"));
    question.icon = platform::MessageIcon::Question;
    question.buttons = platform::MessageButtons::YesNo;
    if (platform::Dialogs().MessageBox(question) == platform::MessageAnswer::Yes) {
        // Deleting the item also takes it out of the tree, so no separate removal is needed. The
        // settings do not change until OK.
        delete selected;
    }
}

void TForm6::Button1Click() {
    if (onConfirm_) {
        // The items are read and handed over while the list still exists; closing first would
        // start the dialog's deletion.
        onConfirm_(Items());
    }
    close();
}

// Additions, removals and changed ticks live in the list alone, so closing without the callback
// discards them.
void TForm6::Button2Click() {
    close();
}

}  // namespace settings
