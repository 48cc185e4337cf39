#pragma once

// What the file list and the icon pane take from their views beyond Qt's
// signals: the hand cursor over items, key presses and releases, a left click
// anywhere in the view (also on empty space), a resize of the viewport, and
// the end of a column divider drag in a header.

#include <QObject>
#include <functional>

class QAbstractItemView;
class QHeaderView;
class QKeyEvent;
class QSize;

namespace filelist {

class ViewEvents final : public QObject {
    Q_OBJECT

public:
    // Watches view and its viewport; lives as the view's child. The cursor is
    // the hand over an item and the default elsewhere.
    explicit ViewEvents(QAbstractItemView* view);

    // A key went down; true when it was taken, else the view handles it
    // afterwards as usual.
    std::function<bool(const QKeyEvent&)> keyDown;
    // A key came up (auto-repeat left out: a held key is released once).
    std::function<void(const QKeyEvent&)> keyUp;
    // The left button was released in the viewport; run after the view has
    // updated its selection.
    std::function<void()> clicked;
    // The viewport is being resized from oldSize; run before the view lays
    // out its items for the new size.
    std::function<void(const QSize& oldSize)> resized;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* view_;
};

// Calls finished each time the user releases a header divider after dragging
// it (not while dragging, not when a width is set by the program).
class DividerDragWatch final : public QObject {
    Q_OBJECT

public:
    DividerDragWatch(QHeaderView* header, std::function<void()> finished);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The header's viewport, kept from the start: the filter still sees the
    // viewport's last events while the header is being destroyed, when asking
    // the header for its viewport is no longer allowed.
    QWidget* viewport_;
    std::function<void()> finished_;
    bool pressed_ = false;
    bool resized_ = false;
};

}  // namespace filelist
