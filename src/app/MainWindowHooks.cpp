// Steps of the main window's sequences that belong to subsystems still to be
// written. Each is called at its place; until its subsystem defines it in its
// own folder (and removes it here) it does nothing.

#include "app/MainWindow.h"

// The update command.
void TForm1::NeueVersionverfgbar1Click() {}
