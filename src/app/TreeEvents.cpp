#include "app/TreeEvents.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>
#include <exception>

#include "app/MainWindow.h"
#include "platform/ui/MessageBox.h"

namespace shell {

TreeEvents::TreeEvents(TForm1* form)
    : QObject(form->TreeView1),
      form_(form),
      tree_(form->TreeView1),
      viewport_(form->TreeView1->viewport()) {
    tree_->installEventFilter(this);
    viewport_->installEventFilter(this);
    form->TreeView1->viewport()->setMouseTracking(true);
}

// The tree has already moved its selection on the button press; a left click
// anywhere in the tree (on an expand button too) lists the selected node on
// the release.
bool TreeEvents::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        RunTreeHandler([&] { form_->TreeView1KeyDown(key); });
    } else if (watched == viewport_ && event->type() == QEvent::MouseMove) {
        form_->TreeView1MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (watched == viewport_ && event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        RunTreeHandler([&] { form_->TreeView1Click(); });
    }
    return QObject::eventFilter(watched, event);
}

void RunTreeHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        platform::ShowMessageBox(error.what(), "Pixmarrow", platform::MessageIcon::Error);
    }
}

}  // namespace shell
