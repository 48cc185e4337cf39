#pragma once

// The folder tree's input: a left click anywhere in the tree, keys and mouse
// moves, handed to the callbacks. Owned by the tree; it compares only the
// pointers it keeps, since the tree still sends events while the window goes.

#include <QObject>
#include <functional>

class QPoint;
class QTreeWidget;

namespace foldertree {

class TreeEvents final : public QObject {
public:
    struct Handlers {
        std::function<void()> click;
        std::function<void(int key)> keyDown;
        std::function<void(const QPoint& position)> mouseMove;
    };
    TreeEvents(QTreeWidget* tree, Handlers handlers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handlers handlers_;
    QObject* tree_;
    QObject* viewport_;
};

}  // namespace foldertree
