#pragma once

// The folder tree's input: a left click anywhere in the tree, keys and mouse
// moves, told by signals. Owned by the tree; it compares only the pointers it
// keeps, since the tree still sends events while the window goes.

#include <QObject>

class QPoint;
class QTreeWidget;

namespace foldertree {

class TreeEvents final : public QObject {
    Q_OBJECT

public:
    explicit TreeEvents(QTreeWidget* tree);

signals:
    void clicked();
    void keyPressed(int key);
    void mouseMoved(const QPoint& position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* tree_;
    QObject* viewport_;
};

}  // namespace foldertree
