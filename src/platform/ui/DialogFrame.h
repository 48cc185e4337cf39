#pragma once

// The frame the window manager draws around a dialog. Its title bar shows the
// window title beside the window icon and the buttons, and cuts the title
// short when the window is too narrow for it; so every dialog is kept at least
// as wide as its title needs.

class QString;
class QWidget;

namespace platform {

// The width a frame needs for title, whole, in the title bar's bold font, with
// room for the window icon and three buttons.
int TitleFrameWidth(const QString& title);

// Keeps window at least TitleFrameWidth wide, now and whenever its title
// changes. A window of fixed size stays fixed and is widened when its title
// needs it. A message box, which sizes itself from its layout when shown,
// gets a row in its layout as wide as its present title needs.
void KeepTitleWhole(QWidget* window);

}  // namespace platform
