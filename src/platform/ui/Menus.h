#pragma once

// Menus whose items are found by their object names: the window's text table
// gives each item its text by that name, and tests find it the same way.

#include <QAction>
#include <QLatin1String>
#include <QMenu>

namespace platform {

// A new item at the end of menu, named name, without a text yet.
inline QAction* AddNamedAction(QMenu* menu, const char* name) {
    QAction* action = menu->addAction(QString());
    action->setObjectName(QLatin1String(name));
    return action;
}

// A new menu of parent, named name, without a title yet.
inline QMenu* NamedMenu(QWidget* parent, const char* name) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

}  // namespace platform
