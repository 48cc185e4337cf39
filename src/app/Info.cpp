/*
 * Builds a small frameless dialog about the program and computes the line on physical memory that
 * it shows. OpenInfoDialog runs the whole sequence: it discards hidden predecessors, constructs a
 * dialog with German texts, fills in the system and memory lines, swaps two texts for English and
 * shows the result. Plain labels serve as title strip, links and buttons, so the constructor
 * installs the dialog as their event filter, and eventFilter turns mouse events into calls of the
 * click methods. The layout is in fixed pixels, which is why the memory line is shrunk to its
 * label after its text is set.
 */
#include "app/Info.h"

#include <sys/sysinfo.h>

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWindow>

#include "base/Version.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/QtText.h"
#include "settings/Localisation.h"

namespace app {

namespace {

// The constructor places its widgets at absolute pixels within this size, so a change here needs
// their rectangles checked too.
constexpr int kWidth = 339;
constexpr int kHeight = 239;
constexpr int kTitleHeight = 33;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// Shrinks the label's font until its one line fits the label: the memory
// line of a machine with many gigabytes is wider than the dialog's design.
void ShrinkFontToFit(QLabel* label) {
    QFont font = label->font();
    // Each step takes half a point off, so 9 points reach 6 after at most six steps. Text still
    // too wide then stays too wide. A start between the steps can end just below the floor, 6.2
    // giving 5.7. A font sized in pixels reports -1 points and is left unchanged.
    while (QFontMetrics(font).horizontalAdvance(label->text()) > label->width() &&
           font.pointSizeF() > 6.0) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    label->setFont(font);
}

// The title strip's picture, stretched over the strip: a dark blue gradient
// that the white caption and close cross stand out on from end to end. A
// picture, not a background, as the labels paint no background of their own.
QPixmap TitleStripPicture() {
    QImage strip(kWidth, kTitleHeight, QImage::Format_RGB32);
    QPainter painter(&strip);
    QLinearGradient gradient(0, 0, kWidth, 0);
    gradient.setColorAt(0, QColor(0x0a, 0x24, 0x6a));
    gradient.setColorAt(1, QColor(0x1c, 0x44, 0x80));
    painter.fillRect(strip.rect(), gradient);
    // Painting has to be finished before the image is converted.
    painter.end();
    return QPixmap::fromImage(strip);
}

// The link look is style and cursor alone; the label holds no hyperlink, and its clicks arrive
// through TForm8::eventFilter.
QLabel* MakeLink(QWidget* parent, const char* name, std::string_view text, const QRect& place) {
    QLabel* link = MakeLabel(parent, name, platform::ToQString(text), place);
    link->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    link->setCursor(Qt::PointingHandCursor);
    return link;
}

}  // namespace

uint64_t TotalPhysicalMemory() {
    struct sysinfo info {};
    if (::sysinfo(&info) != 0) {
        return 0;
    }
    // totalram counts blocks of mem_unit bytes. Both are widened before the multiplication so that
    // it cannot wrap at 32 bits: 2097152 blocks of 4096 bytes give 8589934592.
    return static_cast<uint64_t>(info.totalram) * static_cast<uint64_t>(info.mem_unit);
}

QString MemoryLine(int germanTexts, uint64_t totalBytes, const QLocale& locale) {
    // The shift divides by 1024 and drops the remainder: 8589934592 bytes become 8388608, written
    // 8.388.608 in German and 8,388,608 in English.
    const QString number = locale.toString(static_cast<qulonglong>(totalBytes >> 10));
    return germanTexts != 0
               ? QStringLiteral("Verfügbarer realer Speicher : ") + number + QStringLiteral(" KB ")
               : QStringLiteral("physical memory : ") + number + QStringLiteral(" KB ");
}

// Lays out the dialog with its German texts. Label7 and Label8 stay empty until OpenInfoDialog
// fills them.
TForm8::TForm8(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form8"));
    setFixedSize(kWidth, kHeight);
    // The title of the window's entry in the system's window lists.
    setWindowTitle(QStringLiteral("Information"));
    platform::KeepTitleWhole(this);
    // The selector depends on the object name set above, and it keeps the gradient off the child
    // widgets.
    setStyleSheet(
        QStringLiteral("QDialog#Form8 { background: qlineargradient(x1:0, y1:0, x2:0, "
                       "y2:1, stop:0 #f4f6fb, stop:1 #dfe5f1); }"));

    // Made before the caption and the close cross, because later siblings are stacked above
    // earlier ones.
    Image4 = MakeLabel(this, "Image4", QString(), {0, 0, kWidth, kTitleHeight});
    Image4->setPixmap(TitleStripPicture());
    Image4->setScaledContents(true);
    Label10 = MakeLabel(this, "Label10", QStringLiteral("Information"), {10, 8, 200, 17});
    Label10->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    // Presses on the caption pass through to the strip beneath, so the window can be dragged by
    // its title too.
    Label10->setAttribute(Qt::WA_TransparentForMouseEvents);
    Image6 = MakeLabel(this, "Image6", QStringLiteral("\u2715"), {kWidth - 27, 6, 21, 21});
    Image6->setAlignment(Qt::AlignCenter);
    Image6->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    Image6->setToolTip(QStringLiteral("Close"));
    Image6->setCursor(Qt::PointingHandCursor);

    auto* panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel1->setGeometry(10, 40, 50, 189);
    panel1->setStyleSheet(
        QStringLiteral("QFrame#Panel1 { background: qlineargradient(x1:0, y1:0, "
                       "x2:0, y2:1, stop:0 #0a246a, stop:1 #a6caf0); }"));

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Pixmarrow"), {112, 42, 200, 24});
    QFont title(QStringLiteral("Verdana"));
    title.setPixelSize(17);
    title.setBold(true);
    Label1->setFont(title);
    Label2 =
        MakeLabel(this, "Label2", QStringLiteral("Version ") + platform::ToQString(pix::kVersion),
                  {112, 66, 200, 16});
    Label6 =
        MakeLabel(this, "Label6", QStringLiteral("Windows9x/2000/NT/ME/XP"), {112, 82, 220, 16});
    for (QLabel* bold : {Label2, Label6}) {
        QFont font = bold->font();
        font.setBold(true);
        bold->setFont(font);
    }
    Image2 = MakeLabel(this, "Image2", QString(), {70, 44, 32, 32});
    // Uses the application's icon as it is at this moment; if none is set, the label stays empty.
    Image2->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    Label3 = MakeLabel(this, "Label3", platform::ToQString(settings::kInfoPurposeLine.german),
                       {70, 102, 260, 16});
    QFont bold3 = Label3->font();
    bold3.setBold(true);
    Label3->setFont(bold3);
    Label4 = MakeLink(this, "Label4", kMakerMail, {70, 120, 260, 16});
    Label5 = MakeLink(this, "Label5", kHomePage, {70, 138, 260, 16});
    auto* splitter1 = new QFrame(this);
    splitter1->setObjectName(QStringLiteral("Splitter1"));
    splitter1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    splitter1->setGeometry(70, 157, 260, 3);
    Label7 = MakeLabel(this, "Label7", QString(), {70, 162, 241, 26});
    Label7->setWordWrap(true);
    Label8 = MakeLabel(this, "Label8", QString(), {70, 188, 260, 16});

    Panel5 = new QFrame(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The left edge is 339 - 80 = 259 and the width 70, which leaves 10 pixels to the right
    // border.
    Panel5->setGeometry(kWidth - 80, 205, 70, 24);
    Panel5->setAutoFillBackground(true);
    Panel5->setStyleSheet(QStringLiteral("QFrame#Panel5 { background: white; }"));
    Label9 = MakeLabel(Panel5, "Label9", QStringLiteral("&OK"), {2, 2, 66, 20});
    Label9->setTextFormat(Qt::PlainText);
    Label9->setText(QStringLiteral("OK"));
    Label9->setAlignment(Qt::AlignCenter);
    Label9->setStyleSheet(QStringLiteral("color: grey; font-weight: bold;"));
    Label9->setToolTip(QStringLiteral("Schliessen"));
    Label9->setCursor(Qt::PointingHandCursor);

    // Just these five widgets react to the mouse through the filter. Label9 stands for the OK
    // button, so the two-pixel rim of Panel5 around it does not click.
    for (QWidget* watched : {static_cast<QWidget*>(Image4), static_cast<QWidget*>(Image6),
                             static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label5),
                             static_cast<QWidget*>(Label9)}) {
        watched->installEventFilter(this);
    }
}

// The keys of a dialog: Escape and Enter close it, as the OK button does.
void TForm8::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Image102Click();
        return;
    }
    // Escape is not tested above; QDialog's own handler rejects the dialog for it.
    QDialog::keyPressEvent(event);
}

void TForm8::Image6Click() {
    close();
}

void TForm8::Image102Click() {
    close();
}

// The dialog stays open for the mail link; errors of the opening are ignored.
void TForm8::Label4Click() {
    platform::ShellExecuteOpen("mailto:" + std::string(kMakerMail));
}

// Closes the dialog whether or not the page could be opened, unlike the mail link.
void TForm8::Label5Click() {
    platform::ShellExecuteOpen(std::string(kHomePage));
    close();
}

// Handles the presses and releases of the watched labels and returns true for them, so the labels
// themselves never process them. Other events, double clicks included, take the default path.
bool TForm8::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) {
        return QDialog::eventFilter(watched, event);
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (watched == Image4) {
        // The borderless window moves with its title strip.
        if (press && mouse->button() == Qt::LeftButton && windowHandle() != nullptr) {
            windowHandle()->startSystemMove();
        }
        return true;
    }
    if (watched == Label9) {
        // The pressed look of the OK button, at once.
        Panel5->setFrameShadow(press ? QFrame::Sunken : QFrame::Raised);
        Panel5->repaint();
        // A pressed label keeps receiving the mouse, so the release can lie outside it. Letting go
        // at x = 70, beyond the 66 pixels of width, cancels the click.
        if (!press && mouse->button() == Qt::LeftButton && Label9->rect().contains(mouse->pos())) {
            Image102Click();
        }
        return true;
    }
    // The cross and the two links act on the release of the left button; their presses and other
    // buttons are swallowed.
    if (press || mouse->button() != Qt::LeftButton) {
        return true;
    }
    if (watched == Image6) {
        Image6Click();
    } else if (watched == Label4) {
        Label4Click();
    } else if (watched == Label5) {
        Label5Click();
    }
    return true;
}

// Each call opens a fresh dialog; the hidden dialogs of earlier calls go.
void OpenInfoDialog(QWidget* owner, int germanTexts, const std::string& systemText) {
    // owner must not be null. A dialog still visible is kept, so two can be open at once.
    // deleteLater postpones the deletion to the event loop, so a dialog whose own handler is still
    // running is not destroyed under it.
    for (TForm8* earlier : owner->findChildren<TForm8*>(Qt::FindDirectChildrenOnly)) {
        if (!earlier->isVisible()) {
            earlier->deleteLater();
        }
    }
    auto* dialog = new TForm8(owner);
    dialog->Label7->setText(platform::ToQString(systemText));
    // The number's separators follow the chosen language, not the system's.
    const QLocale locale(germanTexts != 0 ? QLocale::German : QLocale::English);
    dialog->Label8->setText(MemoryLine(germanTexts, TotalPhysicalMemory(), locale));
    // Has to follow setText, since it measures the text the label holds.
    ShrinkFontToFit(dialog->Label8);
    // The constructor's German texts stand unless English is chosen.
    if (germanTexts == 0) {
        dialog->Label6->setText(QStringLiteral("for Windows9x/2000/NT/ME/XP  "));
        dialog->Label3->setText(platform::ToQString(settings::kInfoPurposeLine.english));
    }
    const QRect frame = owner->frameGeometry();
    // For an owner frame of 850 by 550 at (100, 100) the centre is (524, 374); less half the
    // dialog, (169, 119), its corner goes to (355, 255).
    dialog->move(frame.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    dialog->show();
    // A tool window is not given the keyboard by itself.
    dialog->activateWindow();
}

}  // namespace app
