#include "foldertree/TreeEvents.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include "platform/ui/MessageBox.h"

namespace foldertree {

TreeEvents::TreeEvents(QTreeWidget* tree, Handlers handlers)
    : QObject(tree), handlers_(std::move(handlers)), tree_(tree), viewport_(tree->viewport()) {
    tree_->installEventFilter(this);
    viewport_->installEventFilter(this);
    tree->viewport()->setMouseTracking(true);
}

// The tree has already moved its selection on the button press; a left click
// anywhere in the tree (on an expand button too) lists the selected node on
// the release.
bool TreeEvents::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        platform::RunReportingErrors([&] { handlers_.keyDown(key); });
    } else if (watched == viewport_ && event->type() == QEvent::MouseMove) {
        handlers_.mouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (watched == viewport_ && event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        platform::RunReportingErrors(handlers_.click);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace foldertree
