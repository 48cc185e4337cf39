#pragma once

// Window tests act as a user does: a click on a header section, a click on a
// tool button that opens its menu and then on the menu's item, a right click
// that asks for a context menu, double clicks on a view's row, and a click on
// a tree's expand arrow where the view draws it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace apptest {

// The control of window (or of any widget below it) with the object name
// name, as a user finds it on screen; the test fails (and null is returned)
// when there is none, so that a renamed control cannot pass unnoticed.
template <typename Control = QWidget>
Control* Find(const QObject* window, const char* name) {
    auto* found = window->findChild<Control*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << "no control named " << name;
    return found;
}

// The menu item or command of window with the object name name.
inline QAction* FindAction(const QObject* window, const char* name) {
    return Find<QAction>(window, name);
}

// A left click in the middle of the column's header section.
inline void ClickHeaderSection(QHeaderView* header, int column) {
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->viewport()->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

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

// Clicks the action of the popup menu that is open (none: the test fails).
inline void ClickOpenMenuAction(QAction* action) {
    EXPECT_TRUE(ClickInOpenMenu(action)) << "no open menu shows " << action->text().toStdString();
}

// Clicks button, whose menu opens (and runs its own event loop), then action
// in that menu. The menu is closed again if the action could not be clicked.
inline void ClickToolButtonMenuItem(QAbstractButton* button, QAction* action) {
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

// Types path into the address bar and presses Enter, as a user opens a path
// the tree does not show: a folder is listed, a file's folder listed with the
// file selected.
inline void TypeAddress(const QObject* window, const std::string& path) {
    auto* address = Find<QComboBox>(window, "ComboBoxEx1");
    if (address == nullptr || address->lineEdit() == nullptr) {
        ADD_FAILURE() << "the address bar takes no typed path";
        return;
    }
    QLineEdit* line = address->lineEdit();
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, QString::fromStdString(path));
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents();
}

}  // namespace apptest
