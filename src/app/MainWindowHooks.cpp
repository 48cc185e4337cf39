// Steps of the main window's sequences that belong to subsystems still to be
// written. Each is called at its place; until its subsystem defines it in its
// own folder (and removes it here) it does nothing.

#include "app/MainWindow.h"

// Options and information commands.
void TForm1::Optionen1Click() {}
void TForm1::Info1Click() {}
