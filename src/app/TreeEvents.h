#pragma once

// The folder tree's input for the main window: a left click anywhere in the
// tree (TreeView1Click), keys (TreeView1KeyDown) and mouse moves
// (TreeView1MouseMove). Owned by the tree; it compares only the pointers it
// keeps, since the tree still sends events while the window goes.

#include <QObject>
#include <functional>

class TForm1;

namespace shell {

class TreeEvents final : public QObject {
public:
    explicit TreeEvents(TForm1* form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TForm1* form_;
    QObject* tree_;
    QObject* viewport_;
};

// Runs a handler of the tree's events; an error that escapes it is shown in
// the application's error box instead of leaving the event loop.
void RunTreeHandler(const std::function<void()>& handler);

}  // namespace shell
