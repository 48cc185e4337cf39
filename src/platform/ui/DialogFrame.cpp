#include "platform/ui/DialogFrame.h"

#include <QDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QWidget>
#include <algorithm>

namespace platform {

namespace {

// The window icon and the buttons of a title bar are about as wide as the bar
// is high; a bar is the title's line with a few pixels above and below.
constexpr int kTitleBarItems = 4;
constexpr int kTitleBarPadding = 8;
// The frame's borders and the gaps beside the title.
constexpr int kFrameMargins = 24;

void WidenForTitle(QWidget* window) {
    const int needed = TitleFrameWidth(window->windowTitle());
    const bool fixed = window->minimumWidth() == window->maximumWidth();
    if (fixed) {
        if (window->width() < needed) {
            window->setFixedWidth(needed);
        }
    } else if (window->minimumWidth() < needed) {
        // An explicit minimum replaces the layout's: keep its height.
        const int height = window->layout() != nullptr
                               ? window->layout()->totalMinimumSize().height()
                               : window->minimumHeight();
        window->setMinimumSize(needed, std::max(height, window->minimumHeight()));
    }
}

// A message box sets its own fixed size from its layout's when shown.
void WidenMessageBox(QMessageBox* box) {
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (grid == nullptr) {
        box->setMinimumWidth(TitleFrameWidth(box->windowTitle()));
        return;
    }
    const int margins = grid->contentsMargins().left() + grid->contentsMargins().right();
    grid->addItem(new QSpacerItem(TitleFrameWidth(box->windowTitle()) - margins, 0,
                                  QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// Widens its window again whenever the window's title changes.
class TitleWatch final : public QObject {
public:
    explicit TitleWatch(QWidget* window) : QObject(window) {
        setObjectName(QStringLiteral("TitleWatch"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowTitleChange && watched == parent()) {
            WidenForTitle(static_cast<QWidget*>(watched));
        }
        return false;
    }
};

}  // namespace

int TitleFrameWidth(const QString& title) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title) +
           kTitleBarItems * (metrics.height() + kTitleBarPadding) + kFrameMargins;
}

void KeepTitleWhole(QWidget* window) {
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        WidenMessageBox(box);
        return;
    }
    if (window->findChild<QObject*>(QStringLiteral("TitleWatch"), Qt::FindDirectChildrenOnly) ==
        nullptr) {
        window->installEventFilter(new TitleWatch(window));
    }
    WidenForTitle(window);
}

void FixDialogSize(QWidget* window) {
    QSize size = window->sizeHint().expandedTo(window->minimumSizeHint());
    size.setWidth(std::max(size.width(), TitleFrameWidth(window->windowTitle())));
    if (window->hasHeightForWidth()) {
        size.setHeight(std::max(size.height(), window->heightForWidth(size.width())));
    }
    window->setFixedSize(size);
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->setSizeGripEnabled(false);
    }
    KeepTitleWhole(window);
}

}  // namespace platform
