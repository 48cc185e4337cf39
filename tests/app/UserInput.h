#pragma once

// Window tests reach a command as a user does: a click on a tool button opens
// its menu, a click on the menu's item runs it; a tree's expand arrow is
// clicked where the view draws it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace apptest {

// Clicks action in the menu that is open now (the active popup), waiting for
// it to appear; false when no menu showing action opened in time.
inline bool ClickInOpenMenu(QAction* action) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu != nullptr && menu->isVisible() && menu->actions().contains(action)) {
            QRect place = menu->actionGeometry(action);
            if (place.isEmpty()) {
                return false;
            }
            QTest::mouseMove(menu, place.center());
            QTest::mouseClick(menu, Qt::LeftButton, {}, place.center());
            return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

// Clicks button, whose menu opens (and runs its own event loop), then action
// in that menu. The menu is closed again if the action could not be clicked.
inline void ClickToolButtonMenuItem(QToolButton* button, QAction* action) {
    bool clicked = false;
    QTimer::singleShot(0, button, [&] {
        clicked = ClickInOpenMenu(action);
        if (!clicked) {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
            }
        }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(clicked) << "no item " << action->text().toStdString() << " in the menu of "
                         << button->objectName().toStdString();
}

// The point where tree draws node's expand arrow (left of the node's row).
inline QPoint ExpandArrowOf(QTreeWidget* tree, QTreeWidgetItem* node) {
    QRect row = tree->visualItemRect(node);
    return {row.left() - tree->indentation() / 2, row.center().y()};
}

// Clicks node's expand arrow; the node must be shown (its parents expanded).
inline void ClickExpandArrow(QTreeWidget* tree, QTreeWidgetItem* node) {
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, ExpandArrowOf(tree, node));
}

}  // namespace apptest
