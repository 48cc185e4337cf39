/*
 * Turns raw Qt events into callbacks through two event filters. ViewEvents takes keys from the
 * view and mouse and resize events from its viewport, and hands them to whichever callbacks are
 * set. DividerDragWatch pairs press and release on a header's viewport with the sectionResized
 * signals between them. Both queue the callback after a mouse release, so that Qt's own release
 * handling comes first.
 */
#include "filelist/ViewEvents.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

namespace filelist {

ViewEvents::ViewEvents(QAbstractItemView* view) : QObject(view), view_(view) {
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, and the hand cursor would not
    // follow the mouse.
    view->viewport()->setMouseTracking(true);
}

bool ViewEvents::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            // A key the callback refuses falls through to the base filter and so on to the view.
            if (watched == view_ && keyDown && keyDown(static_cast<const QKeyEvent&>(*event))) {
                return true;
            }
            break;
        case QEvent::KeyRelease:
            if (watched == view_ && keyUp && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
                keyUp(static_cast<const QKeyEvent&>(*event));
            }
            break;
        case QEvent::MouseMove:
            if (watched == view_->viewport()) {
                auto* move = static_cast<QMouseEvent*>(event);
                if (view_->indexAt(move->position().toPoint()).isValid()) {
                    view_->viewport()->setCursor(Qt::PointingHandCursor);
                } else {
                    view_->viewport()->unsetCursor();
                }
            }
            break;
        case QEvent::MouseButtonRelease:
            if (watched == view_->viewport() && clicked &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // The view finishes its own handling of the click first.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        // Asked again, since the callback may have been cleared between the
                        // release and this queued run.
                        if (clicked) {
                            clicked();
                        }
                    },
                    Qt::QueuedConnection);
            }
            break;
        case QEvent::Resize:
            if (watched == view_->viewport() && resized) {
                resized(static_cast<QResizeEvent*>(event)->oldSize());
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

DividerDragWatch::DividerDragWatch(QHeaderView* header, std::function<void()> finished)
    : QObject(header), viewport_(header->viewport()), finished_(std::move(finished)) {
    viewport_->installEventFilter(this);
    // Widths set by the program send this signal too; pressed_ tells a drag from those.
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (pressed_) {
            resized_ = true;
        }
    });
}

bool DividerDragWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_) {
        if (event->type() == QEvent::MouseButtonPress) {
            pressed_ = true;
            // A plain click on the header then ends with resized_ still false and calls nothing.
            resized_ = false;
        } else if (event->type() == QEvent::MouseButtonRelease && pressed_) {
            pressed_ = false;
            if (resized_ && finished_) {
                resized_ = false;
                // The header ends the drag in its own release handling first.
                QMetaObject::invokeMethod(this, finished_, Qt::QueuedConnection);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace filelist
