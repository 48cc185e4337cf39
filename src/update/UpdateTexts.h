#pragma once

// The texts of the version check and the download dialog, German and English
// (picked by GermanTexts with settings::PickText).

#include <string_view>

#include "settings/Localisation.h"

namespace update {

using settings::TextPair;

// Message boxes.
inline constexpr std::string_view kConsentCaption = "Pixmarrow";
inline constexpr TextPair kConsentText = {
    "Prüfe auf neue Version. Stellen Sie sicher, dass Sie mit dem Internet verbunden sind !",
    "Check for new version. Make sure you are connected with the internet !"};
inline constexpr TextPair kTransferFailedText = {"Fehler bei der Datenübertragung !\n  ",
                                                 "Error connecting with internet !\n  "};
inline constexpr TextPair kTransferFailedCaption = {"Pixmarrow Hinweis", "Pixmarrow Error"};
// The caption of the version file missing after its transfer, and of a failed
// update download.
inline constexpr TextPair kFailureCaption = {"Hinweis", "Error"};
inline constexpr TextPair kUpToDateText = {"Keine neue Version gefunden !\n  ",
                                           "You are uptodate !\n  "};
inline constexpr TextPair kUpToDateCaption = {"Pixmarrow Hinweis", "Pixmarrow Hint"};
inline constexpr TextPair kNewerVersionText = {
    "Es wurde eine neue Version gefunden !\n\nUpdate nun herunterladen ?",
    "New Version available !\n\nDownload now ?"};
inline constexpr TextPair kNewerVersionCaption = {"Pixmarrow Frage", "Pixmarrow Question"};
// The window shown while the version file is fetched, with its cancel.
inline constexpr TextPair kCheckingText = {"Die Versionsinformation wird geladen ...",
                                           "Checking for a new version ..."};
// The caption of the application's error box.
inline constexpr std::string_view kErrorCaption = "Pixmarrow";

// The download dialog: the caption in both languages, then page 1 and page 2.
inline constexpr std::string_view kDialogCaption = "Download Update";
inline constexpr TextPair kHeading = {"Speicherinformationen ermitteln", "Download Update"};
inline constexpr TextPair kFileLabel = {"Download folgende Datei :", "Filename "};
inline constexpr TextPair kFileNameLabel = {"Dateiname", "Dateiname"};
inline constexpr TextPair kSaveAsLabel = {"Speichern unter :", "Save as"};
inline constexpr TextPair kBrowseButton = {"...", "..."};
inline constexpr TextPair kSaveButton = {"Speichern", "Save"};
inline constexpr TextPair kCancelButton = {"Abbrechen", "Cancel"};
inline constexpr TextPair kSavingLabel = {"Speichern .", "Save"};
inline constexpr TextPair kTitleLabel = {"Titel :", "Name"};
inline constexpr TextPair kSaveToLabel = {"Download nach :", "Save to"};
inline constexpr TextPair kPlaceLabel = {"Ort", "Save "};
inline constexpr TextPair kTransferredLabel = {"Übertragen :", "Downloaded"};
// The save dialog of the target file.
inline constexpr TextPair kApplicationsFilter = {"Anwendungen (*.exe)", "Applications (*.exe)"};
inline constexpr std::string_view kApplicationsPattern = "*.EXE";
inline constexpr std::string_view kProposedName = "PixmarrowUpdate.exe";

}  // namespace update
