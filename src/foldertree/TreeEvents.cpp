#include "foldertree/TreeEvents.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

namespace foldertree {

TreeEvents::TreeEvents(QTreeWidget* tree)
    : QObject(tree), tree_(tree), viewport_(tree->viewport()) {
    tree_->installEventFilter(this);
    viewport_->installEventFilter(this);
    tree->viewport()->setMouseTracking(true);
}

// The tree has already moved its selection on the button press; a left click
// anywhere in the tree (on an expand button too) is told on the release.
bool TreeEvents::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        emit keyPressed(static_cast<QKeyEvent*>(event)->key());
    } else if (watched == viewport_ && event->type() == QEvent::MouseMove) {
        emit mouseMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (watched == viewport_ && event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit clicked();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace foldertree
