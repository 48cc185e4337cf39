// Steps of the main window's sequences that belong to subsystems still to be
// written. Each is called at its place; until its subsystem defines it in its
// own folder (and removes it here) it does nothing.

#include "app/MainWindow.h"

// Shell navigation: the desktop folder, the system image lists of the tree and
// the file list, the tree's first level, the address bar's drive entries
// (DriveList), opening the stored start folder, the selected folder's path.
void TForm1::GetDesktopFolder() {}
void TForm1::AttachSystemImageLists() {}
void TForm1::FillTreeAtDesktop() {}
void TForm1::SelectFirstTreeNode() {}
void TForm1::TreeView1Click() {}
void TForm1::GetHDPidls() {}
void TForm1::OpenSearchNode(const std::string&) {}
std::string TForm1::SelectedFolderParsingName() {
    return {};
}

// File list: column widths, the header hook, the sort arrow, the filter and
// the refresh command.
void TForm1::GetColumnWidth() {}
void TForm1::FileListHook() {}
void TForm1::SetSortArrow(int, int) {}
void TForm1::ComboBox1Click() {}
void TForm1::Aktualiisieren1Click() {}

// Export, icon pane, update, options and information commands.
void TForm1::Speichern1Click() {}
void TForm1::SpeichernBitMAp1Click() {}
void TForm1::SpeichernalsJPG1Click() {}
void TForm1::Speichernunter1Click() {}
void TForm1::NeueVersionverfgbar1Click() {}
void TForm1::Allesmarkieren1Click() {}
void TForm1::Markierungumdrehen1Click() {}
void TForm1::Eigenschaften3Click() {}
void TForm1::HinterdrundfarbeBitmap1Click() {}
void TForm1::Optionen1Click() {}
void TForm1::Info1Click() {}
