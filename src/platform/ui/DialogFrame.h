#pragma once

// The frame the window manager draws around a dialog. Its title bar shows the
// window title beside the window icon and the buttons, and cuts the title
// short when the window is too narrow for it; so every dialog is kept at least
// as wide as its title needs. A dialog of fixed size offers no maximise.

#include <Qt>

class QString;
class QWidget;

namespace platform {

// Title bar, system menu and close button, without minimise and maximise: the
// frame of a dialog whose size is fixed.
inline constexpr Qt::WindowFlags kFixedDialogFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// The width a frame needs for title, whole, in the title bar's bold font, with
// room for the window icon and three buttons.
int TitleFrameWidth(const QString& title);

// Keeps window at least TitleFrameWidth wide, now and whenever its title
// changes. A window of fixed size stays fixed and is widened when its title
// needs it. A message box, which sizes itself from its layout when shown,
// gets a row in its layout as wide as its present title needs.
void KeepTitleWhole(QWidget* window);

// Fixes window at the size its layout asks for, widened for its title, which
// it keeps whole when the title changes; no size grip.
void FixDialogSize(QWidget* window);

}  // namespace platform
