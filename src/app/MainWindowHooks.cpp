// Steps of the main window's sequences that belong to subsystems still to be
// written. Each is called at its place; until its subsystem defines it in its
// own folder (and removes it here) it does nothing.

#include "app/MainWindow.h"

// Export, update, options and information commands.
void TForm1::Speichern1Click() {}
void TForm1::SpeichernBitMAp1Click() {}
void TForm1::SpeichernalsJPG1Click() {}
void TForm1::Speichernunter1Click() {}
void TForm1::NeueVersionverfgbar1Click() {}
void TForm1::Optionen1Click() {}
void TForm1::Info1Click() {}
