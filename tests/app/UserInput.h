#pragma once

// Window tests act as a user does: clicks on a header section, on a tool
// button and then on its menu's action, a right click that asks for a context
// menu and a click on one of its actions, double clicks on a view's row.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace apptest {

// A left click in the middle of the column's header section.
inline void ClickHeaderSection(QHeaderView* header, int column) {
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->viewport()->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Clicks the action of the popup menu that is open (none: the test fails).
inline void ClickOpenMenuAction(QAction* action) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu is open";
    const QRect geometry = menu->actionGeometry(action);
    ASSERT_TRUE(geometry.isValid()) << action->objectName().toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, geometry.center());
}

// Clicks a tool button whose menu pops up on a click, then the action in it.
inline void ChooseFromButtonMenu(QAbstractButton* button, QAction* action) {
    bool clicked = false;
    QTimer::singleShot(0, [&] {
        clicked = true;
        ClickOpenMenuAction(action);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(clicked);
}

// The context menu asked for at a point of the view, as the right mouse
// button asks for it: the press, then the menu event.
inline void RightClick(QAbstractItemView* view, QPoint at) {
    QWidget* viewport = view->viewport();
    QCursor::setPos(viewport->mapToGlobal(at));
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &menuEvent);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    QCoreApplication::processEvents();
}

// The centre of a row's item in the view, scrolled into sight as a user
// scrolls to it.
inline QPoint RowCentre(QAbstractItemView* view, int row, int column = 0) {
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    return view->visualRect(index).center();
}

// A double click on a row's item, as the window system delivers it to a
// widget: a click, then a press, the double click and a release (QTest's own
// double click sends the double-click event alone).
inline void DoubleClickRow(QAbstractItemView* view, int row) {
    QWidget* viewport = view->viewport();
    const QPoint at = RowCentre(view, row);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

}  // namespace apptest
