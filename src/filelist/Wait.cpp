/*
 * Builds a small frameless popup with a picture, a caption and a progress line. The constructor
 * lays out the parts once; showCentred then clears the old progress, places and shows the window,
 * and showProgress fills the line as long as the popup is visible. A mouse press on the window or
 * one of its parts closes it, which turns later showProgress calls into no-ops until it is shown
 * again.
 */
#include "filelist/Wait.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/ui/PaintNow.h"

namespace {

constexpr QSize kClientSize(193, 64);
constexpr QSize kPictureSize(44, 34);
constexpr int kPanelBorder = 2;

// A folder with a magnifying glass in front of it: the popup's picture.
QPixmap ScanningPicture() {
    QPixmap picture(kPictureSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QIcon folder = QIcon::fromTheme(QStringLiteral("folder"),
                                    QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    painter.drawPixmap(2, 1, folder.pixmap(32, 32));
    painter.setPen(QPen(QColor(40, 40, 40), 3));
    // The handle goes first and the lens over its upper end: centre (28, 21) and radius 7 cover x
    // 21 to 35 and y 14 to 28.
    painter.drawLine(QPointF(34, 27), QPointF(41, 33));
    painter.setPen(QPen(QColor(40, 40, 40), 2));
    painter.setBrush(QColor(200, 225, 255, 200));
    painter.drawEllipse(QPointF(28, 21), 7, 7);
    return picture;
}

}  // namespace

namespace filelist {

WaitPopup::WaitPopup(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("Form11"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Fixed before the panel is made, because Panel1 takes its geometry from rect().
    setFixedSize(kClientSize);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(kPanelBorder);
    Panel1->setGeometry(rect());
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(10, 4, 10, 4);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(kPictureSize);
    Image1->setPixmap(ScanningPicture());
    Label1 = new QLabel(QStringLiteral("Scanning . . ."), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    auto* texts = new QVBoxLayout;
    texts->addStretch(1);
    texts->addWidget(Label1);
    texts->addWidget(Label2);
    texts->addStretch(1);
    row->addWidget(Image1);
    row->addLayout(texts, 1);
    // A press on a child goes to that child first, so each part sends its events through this
    // filter.
    for (QWidget* part : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Image1),
                          static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2)}) {
        part->installEventFilter(this);
    }
}

void WaitPopup::showCentred(bool paintNow) {
    Label2->clear();
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->frameGeometry();
        // Half the size is 96 by 32, so an owner centred on (500, 400) puts the corner at (404,
        // 368).
        move(area.center() - QPoint(kClientSize.width() / 2, kClientSize.height() / 2));
    }
    show();
    raise();
    if (paintNow) {
        platform::PaintBeforeBlockingWork(this);
    }
}

void WaitPopup::showProgress(int done, int total) {
    if (!isVisible()) {
        return;
    }
    Label2->setText(QStringLiteral("%1 / %2").arg(done).arg(total));
    // Painted at once, since the caller may not get back to the event loop before the next step.
    Label2->repaint();
}

// A click anywhere on the popup closes it.
bool WaitPopup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void WaitPopup::mousePressEvent(QMouseEvent* event) {
    event->accept();
    close();
}

}  // namespace filelist
