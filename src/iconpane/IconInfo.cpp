/*
 * Shows one icon's properties in a dialog laid out by fixed pixel positions. The constructor
 * builds the controls with their geometry and leaves the labels empty; ShowIcon then fills them
 * from the record and sets the dialog's height. It writes or clears each label and the picture,
 * and takes positions from the constants, so a further call leaves no text or size of the icon
 * shown before. The wording comes from the iconpane helpers as UTF-8 and is turned into QString
 * here.
 */
#include "iconpane/IconInfo.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

#include "iconpane/PaneRows.h"
#include "icons/IconGroups.h"
#include "icons/IconSources.h"
#include "platform/paths/Paths.h"
#include "platform/shell/IconImages.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/QtText.h"

namespace {

constexpr QSize kClientSize(362, 290);
constexpr QRect kPageControl(16, 16, 329, 233);
// The picture and the labels are children of the tab page, so their positions count from the
// page's corner; kPageControl and kButton count from the dialog's.
constexpr QRect kPicture(216, 16, 70, 70);
constexpr QRect kButton(272, 256, 75, 25);
constexpr int kLabelLeft = 24;
constexpr int kFirstLabelTop = 96;
constexpr int kLabelStep = 16;
constexpr int kLabelWidth = 290;
// The groups and the hot spot stand at the top left, beside the picture.
constexpr QRect kGroupsLabel(24, 16, 186, 16);
constexpr QRect kHotspotLabel(24, 32, 186, 16);

// A text wider than its label is cut in the middle, so that the start of a
// path and its last folders stay; the whole text is the label's tooltip.
void SetTextFitting(QLabel* label, const QString& text) {
    // Uses the label's current width, so the geometry must be set before the text. A text that
    // fits gets an empty tooltip, which also removes one left by an earlier icon.
    QString shown = label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width());
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

}  // namespace

TForm10::TForm10(QWidget* owner) : QDialog(owner, platform::kFixedDialogFlags) {
    setObjectName(QStringLiteral("Form10"));
    setFixedSize(kClientSize);
    setSizeGripEnabled(false);
    platform::KeepTitleWhole(this);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(kPageControl);
    // Made without a parent: addTab below hands the page to the tab widget, which then owns it and
    // its labels.
    TabSheet1 = new QWidget();
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Allgemein"));

    Image1 = new QLabel(TabSheet1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(kPicture);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // In the order of their places from the top: folder, file name, width,
    // height, colours, number, the file read.
    QLabel** labels[] = {&Label1, &Label2, &Label3, &Label4, &Label6, &Label5, &Label9};
    // Must stay in step with the labels array, as one index picks both the member and its object
    // name. The place follows the index and not the label's number: Label6 at index 4 gets top 96
    // + 4 * 16 = 160, and Label5 comes after it at 176.
    const char* names[] = {"Label1", "Label2", "Label3", "Label4", "Label6", "Label5", "Label9"};
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(TabSheet1);
        label->setObjectName(QLatin1String(names[i]));
        label->setGeometry(kLabelLeft, kFirstLabelTop + i * kLabelStep, kLabelWidth, kLabelStep);
        *labels[i] = label;
    }

    Label7 = new QLabel(TabSheet1);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setGeometry(kGroupsLabel);
    Label8 = new QLabel(TabSheet1);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setGeometry(kHotspotLabel);

    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(kButton);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TForm10::ShowIcon(const icons::TFoundFile& file, const gfx::Icon* picture, int germanTexts) {
    QString decimalPoint = QLocale::system().decimalPoint();
    iconpane::IconProperties texts =
        iconpane::PropertiesOf(file, germanTexts, platform::ToUtf8(decimalPoint));
    setWindowTitle(platform::ToQString(texts.caption));
    // An empty page text keeps the tab's present title.
    if (!texts.page.empty()) {
        PageControl1->setTabText(0, platform::ToQString(texts.page));
    }
    SetTextFitting(Label1, platform::ToQString(texts.location));
    SetTextFitting(Label2, platform::ToQString(texts.fileName));
    Label3->setText(platform::ToQString(texts.width));
    Label4->setText(platform::ToQString(texts.height));
    Label5->setText(platform::ToQString(texts.number));
    Label6->setText(platform::ToQString(texts.colours));
    SetTextFitting(Label9, platform::ToQString(texts.readFrom));
    // The line of the file read comes below the others: the dialog grows by
    // it when it is shown.
    const int extra = texts.readFrom.empty() ? 0 : kLabelStep;
    // Worked out from the constants and not from the present geometry, so repeated calls do not
    // add up. With a file read, the dialog is 290 + 16 = 306 high, the page control 249, and the
    // button moves from 256 to 272.
    setFixedSize(kClientSize.width(), kClientSize.height() + extra);
    PageControl1->setGeometry(kPageControl.adjusted(0, 0, 0, extra));
    Button1->setGeometry(kButton.translated(0, extra));
    std::vector<std::string> groups;
    for (const icons::SourceGroup& group :
         icons::GroupsOfEntry(file.Path(), file.Number, file.Kind, /*withFiles=*/false)) {
        groups.push_back(group.label);
    }
    SetTextFitting(Label7,
                   platform::ToQString(iconpane::GroupsText(
                       groups, std::string(platform::FileNameOf(file.Path())), germanTexts)));
    // Rows that are not cursors clear the label, since their record's hot spot is not to be shown.
    Label8->setText(icons::IsCursorRow(file)
                        ? platform::ToQString(iconpane::HotspotText(file.HotspotX, file.HotspotY))
                        : QString());
    Image1->setPixmap(picture != nullptr ? QPixmap::fromImage(platform::ImageFromIcon(*picture))
                                         : QPixmap());
}

void TForm10::Button1Click() {
    accept();
}
