/*
 * Gets a visible widget painted at once by running pending events and then repainting it directly.
 */
#include "platform/ui/PaintNow.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>

namespace platform {

void PaintBeforeBlockingWork(QWidget* widget) {
    if (widget == nullptr || !widget->isVisible()) {
        return;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Unlike update(), this paints before returning.
    widget->repaint();
}

}  // namespace platform
