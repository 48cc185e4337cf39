/*
 * Builds and drives the two-page download dialog; the transfer itself lies behind two callbacks
 * that the opener sets. Save copies the file name and the target path to page 2, starts the
 * animation and calls downLoadUpdate. Progress comes back through ShowProgress and the end through
 * TransferEnded. The flag transferRunning_ ties this together: it blocks a second start and makes
 * closing ask for a stop. An empty callback is skipped, so both have to be set before the user can
 * press a button.
 */
#include "update/InternetUpdate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/DialogService.h"
#include "platform/ui/QtText.h"
#include "update/UpdateRules.h"
#include "update/UpdateTexts.h"

namespace update {

namespace {

// One flight of the page takes 12 frames of 80 ms, 960 ms in all.
constexpr int kAnimationFrames = 12;
constexpr int kAnimationIntervalMs = 80;
constexpr int kIconSize = 32;

QString Text(int germanTexts, const TextPair& pair) {
    return platform::ToQString(settings::PickText(germanTexts, pair));
}

// Labels and buttons start with the German text of their pair, which ApplyEnglishTexts can replace
// later. The parent owns the new widget.
QLabel* NewLabel(QWidget* parent, const char* name, const TextPair& text) {
    auto* label = new QLabel(platform::ToQString(text.german), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const TextPair& text) {
    auto* button = new QPushButton(platform::ToQString(text.german), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

}  // namespace

CopyAnimation::CopyAnimation(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("Animate1"));
    timer_->setInterval(kAnimationIntervalMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        // Wraps from 11 back to 0. The frame is the only state of the animation; paintEvent turns
        // it into a position.
        frame_ = (frame_ + 1) % kAnimationFrames;
        update();
    });
}

void CopyAnimation::Start() {
    timer_->start();
}

void CopyAnimation::Stop() {
    timer_->stop();
    // Frame 0 puts the page back at the left folder. The repaint is asked for here, as the stopped
    // timer no longer does it.
    frame_ = 0;
    update();
}

QSize CopyAnimation::sizeHint() const {
    // 192 x 40 pixels, which leaves 4 pixels above and below the folders.
    return {kIconSize * 6, kIconSize + 8};
}

// Two folders at the ends; between them, a page on its way from the left one
// to the right one (at the left one while still).
void CopyAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap folder = style()->standardIcon(QStyle::SP_DirIcon).pixmap(kIconSize);
    const QPixmap page = style()->standardIcon(QStyle::SP_FileIcon).pixmap(kIconSize / 2);
    const int top = (height() - kIconSize) / 2;
    painter.drawPixmap(0, top, folder);
    painter.drawPixmap(width() - kIconSize, top, folder);
    // The page starts halfway across the left folder. At a width of 192 travel is 144, so a frame
    // moves it 12 pixels: frame 0 draws at 16, frame 11 at 148. The multiplication has to come
    // before the division, since frame_ / kAnimationFrames alone is 0 in integers.
    const int travel = width() - kIconSize - kIconSize / 2;
    const int left = kIconSize / 2 + travel * frame_ / kAnimationFrames;
    painter.drawPixmap(left, top, page);
}

TForm12::TForm12(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Form12"));
    CreateControls();
    setWindowTitle(platform::ToQString(kDialogCaption));
}

TForm12::~TForm12() = default;

// Runs once, from the constructor. The widgets and layouts are handed to Qt parents, which delete
// them, so the raw pointers need no delete.
void TForm12::CreateControls() {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Set before the pages are made; they and their labels inherit the dark blue from the tab
    // widget, and the heading overrides it with its own style sheet.
    QPalette navy = PageControl1->palette();
    navy.setColor(QPalette::WindowText, Qt::darkBlue);
    navy.setColor(QPalette::Text, Qt::darkBlue);
    PageControl1->setPalette(navy);

    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Label9 = NewLabel(TabSheet1, "Label9", kHeading);
    QFont heading = Label9->font();
    heading.setBold(true);
    Label9->setFont(heading);
    Label9->setStyleSheet(QStringLiteral("color: blue;"));
    Image1 = new QLabel(TabSheet1);
    Image1->setObjectName(QStringLiteral("Image1"));
    QIcon picture = QApplication::windowIcon();
    // Without an application icon the label would stay empty, so the style's network drive icon
    // takes its place.
    if (picture.isNull()) {
        picture = style()->standardIcon(QStyle::SP_DriveNetIcon);
    }
    Image1->setPixmap(picture.pixmap(2 * kIconSize));
    Label6 = NewLabel(TabSheet1, "Label6", kFileLabel);
    Label7 = NewLabel(TabSheet1, "Label7", kFileNameLabel);
    Label8 = NewLabel(TabSheet1, "Label8", kSaveAsLabel);
    Edit1 = new QLineEdit(TabSheet1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setMinimumWidth(320);
    Button4 = NewButton(TabSheet1, "Button4", kBrowseButton);
    // Push buttons in a dialog are auto-default unless told otherwise: with the focus here, Enter
    // would press this button instead of the page's default one. Button2 is set the same way.
    Button4->setAutoDefault(false);
    Button4->setFixedWidth(Button4->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    Button3 = NewButton(TabSheet1, "Button3", kSaveButton);
    Button2 = NewButton(TabSheet1, "Button2", kCancelButton);
    Button2->setAutoDefault(false);

    auto* page1 = new QGridLayout(TabSheet1);
    page1->addWidget(Label9, 0, 0, 1, 3);
    // The picture spans rows 1 to 3 of the first column, beside the file name, the save label and
    // the target row.
    page1->addWidget(Image1, 1, 0, 3, 1, Qt::AlignTop);
    page1->addWidget(Label6, 1, 1);
    page1->addWidget(Label7, 1, 2);
    page1->addWidget(Label8, 2, 1, 1, 2);
    auto* target = new QHBoxLayout();
    target->addWidget(Edit1);
    target->addWidget(Button4);
    page1->addLayout(target, 3, 1, 1, 2);
    auto* buttons1 = new QHBoxLayout();
    buttons1->addStretch();
    buttons1->addWidget(Button3);
    buttons1->addWidget(Button2);
    page1->addLayout(buttons1, 4, 0, 1, 3);
    page1->setColumnStretch(2, 1);

    TabSheet2 = new QWidget(PageControl1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    Label1 = NewLabel(TabSheet2, "Label1", kSavingLabel);
    Label2 = NewLabel(TabSheet2, "Label2", kTitleLabel);
    Label3 = NewLabel(TabSheet2, "Label3", kSaveToLabel);
    Label4 = NewLabel(TabSheet2, "Label4", kPlaceLabel);
    Label5 = NewLabel(TabSheet2, "Label5", kTransferredLabel);
    CGauge1 = new QProgressBar(TabSheet2);
    CGauge1->setObjectName(QStringLiteral("CGauge1"));
    CGauge1->setRange(0, 100);
    CGauge1->setValue(0);
    CGauge1->setStyleSheet(
        QStringLiteral("QProgressBar { color: black; text-align: center; }"
                       "QProgressBar::chunk { background: red; }"));
    Animate1 = new CopyAnimation(TabSheet2);
    Button1 = NewButton(TabSheet2, "Button1", kCancelButton);

    auto* page2 = new QGridLayout(TabSheet2);
    page2->addWidget(Animate1, 0, 0, 1, 2, Qt::AlignHCenter);
    page2->addWidget(Label1, 1, 0);
    page2->addWidget(Label2, 1, 1);
    page2->addWidget(Label3, 2, 0);
    page2->addWidget(Label4, 2, 1);
    page2->addWidget(Label5, 3, 0, 1, 2);
    page2->addWidget(CGauge1, 4, 0, 1, 2);
    auto* buttons2 = new QHBoxLayout();
    buttons2->addStretch();
    buttons2->addWidget(Button1);
    page2->addLayout(buttons2, 5, 0, 1, 2);
    page2->setColumnStretch(1, 1);

    // Both pages without tabs: one page is shown at a time.
    PageControl1->addTab(TabSheet1, QString());
    PageControl1->addTab(TabSheet2, QString());
    PageControl1->tabBar()->hide();
    PageControl1->setDocumentMode(true);
    auto* frame = new QVBoxLayout(this);
    frame->addWidget(PageControl1);
    // The dialog keeps the size its layout asks for: the user cannot resize it, and it follows
    // when a text needs more room.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Comes last because it needs both pages in the tab widget and both default buttons.
    ShowPage(1);
}

// Belongs before the transfer starts: it also resets Label2 and Label4, which Button3Click fills
// with the file name and the target path. Label7 is left out because it holds the file name.
void TForm12::ApplyEnglishTexts() {
    // Kept for Button4Click, which picks the text of its file filter by it.
    germanTexts_ = 0;
    const std::pair<QLabel*, const TextPair*> labels[] = {
        {Label9, &kHeading},     {Label6, &kFileLabel},        {Label8, &kSaveAsLabel},
        {Label1, &kSavingLabel}, {Label2, &kTitleLabel},       {Label3, &kSaveToLabel},
        {Label4, &kPlaceLabel},  {Label5, &kTransferredLabel},
    };
    for (const auto& [label, text] : labels) {
        label->setText(Text(0, *text));
    }
    Button3->setText(Text(0, kSaveButton));
    Button2->setText(Text(0, kCancelButton));
    Button1->setText(Text(0, kCancelButton));
}

void TForm12::SetFileName(const std::string& fileName) {
    // Page 1 shows the name at once; page 2 takes it from this copy when Save is pressed.
    fileName_ = fileName;
    Label7->setText(platform::ToQString(fileName));
}

std::string TForm12::TargetPath() const {
    // The text of Edit1 is the only store of the target path; the save dialog's start folder and
    // page 2 are taken from it too.
    return platform::ToUtf8(Edit1->text());
}

void TForm12::SetTargetPath(const std::string& path) {
    Edit1->setText(platform::ToQString(path));
}

// The default button is the one of the page shown.
void TForm12::ShowPage(int page) {
    // Any value other than 2 shows page 1. Enter then starts the download on page 1 and cancels it
    // on page 2.
    PageControl1->setCurrentWidget(page == 2 ? TabSheet2 : TabSheet1);
    Button3->setDefault(page != 2);
    Button1->setDefault(page == 2);
}

void TForm12::ShowProgress(int germanTexts, uint64_t received, std::optional<uint64_t> total) {
    Label5->setText(platform::ToQString(ProgressText(germanTexts, received, total)));
    // No percentage gives the range 0 to 0, which Qt draws as a busy bar. The other branch
    // therefore sets 0 to 100 each time, to leave the busy state of an earlier call.
    std::optional<int> percent = ProgressPercent(received, total);
    if (percent) {
        CGauge1->setRange(0, 100);
        CGauge1->setValue(*percent);
    } else {
        CGauge1->setRange(0, 0);
    }
}

void TForm12::Button4Click() {
    platform::SaveDialogRequest request;
    request.filters = {{std::string(settings::PickText(germanTexts_, kApplicationsFilter)),
                        std::string(kApplicationsPattern), "exe"}};
    request.defaultExtension = "exe";
    request.fileName = std::string(kProposedName);
    const QString folder = QFileInfo(Edit1->text()).absolutePath();
    // The start folder is passed on only when the present target lies in an existing folder;
    // otherwise the request leaves it unset.
    if (!Edit1->text().isEmpty() && QFileInfo(folder).isDir()) {
        request.initialFolder = platform::ToUtf8(folder);
    }
    platform::SaveDialogResult chosen = platform::Dialogs().SaveFile(request);
    // An empty path leaves the present target as it is.
    if (!chosen.path.empty()) {
        SetTargetPath(chosen.path);
    }
}

void TForm12::Button3Click() {
    if (transferRunning_) {
        return;
    }
    ShowPage(2);
    Label2->setText(platform::ToQString(fileName_));
    Label4->setText(Edit1->text());
    Animate1->Start();
    // Set before the callback, because the transfer may end inside it: UpdateCheck does so when
    // the target file cannot be opened. Set afterwards, the flag would undo TransferEnded and
    // block Save from then on.
    transferRunning_ = true;
    if (downLoadUpdate) {
        downLoadUpdate();
    } else {
        // With no download set, nothing would report an end, so the flag and the animation are
        // reset here.
        TransferEnded();
    }
}

void TForm12::TransferEnded() {
    // Save works again and closing no longer asks for a stop. Page 2 stays in view; hiding the
    // dialog is left to the caller.
    transferRunning_ = false;
    Animate1->Stop();
}

void TForm12::Button1Click() {
    CancelAndClose();
}

void TForm12::Button2Click() {
    CancelAndClose();
}

// The stop of a running transfer, then the dialog goes; the transfer's
// failure is reported after that.
void TForm12::CancelAndClose() {
    // Called even when no transfer runs, which the handler has to accept;
    // UpdateCheck::CancelDownload returns at once then.
    if (requestCancel) {
        requestCancel();
    }
    close();
}

void TForm12::closeEvent(QCloseEvent* event) {
    // After CancelAndClose the flag is usually still set, as UpdateCheck ends a cancelled transfer
    // later, from the event loop. The stop is then requested again, so requestCancel has to bear
    // repeated calls.
    if (transferRunning_ && requestCancel) {
        requestCancel();
    }
    QDialog::closeEvent(event);
}

void TForm12::reject() {
    // Escape comes straight here without a close event, so the stop has to be requested in this
    // method as well.
    if (transferRunning_ && requestCancel) {
        requestCancel();
    }
    QDialog::reject();
}

}  // namespace update
