#pragma once
// Entry routines of the administration and accessory windows reached from the main menu.
// Until its window is built each routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay. Built: the manual backup (tform_savper.cpp), the restore
// (tform_cpxper.cpp), the integrity check (tform_cntarc.cpp), the document deletion (tform_cancdc.cpp),
// the support folder (tform_invdat.cpp) and the record and log viewers (tform_viewers.cpp).
#include <string>

namespace archives {
struct RecArchivio;
}

namespace admin {

// Set by the business settings window when the four archives must be loaded again.
extern bool ReloadArchivesRequested;

// The one routine that brings the administration windows' values back to their state before
// start-up; a new global of the administration is reset here.
void ResetAdminWindows();

// The system settings window (tform_datsys.cpp): only the workstation tab, or all seven.
void ShowSystemSettings(bool onlyWorkstationTab, bool withWorkstationTab);
// The business settings window (tform_sysazi.cpp): at the start-up request only on the server; a true
// reserved argument opens nothing; the e-invoice window asks for the sender page alone.
void ShowBusinessSettings(bool serverOnly, bool reserved, bool senderPageOnly);
// result := start when nothing is carried back.
void RunCalculator(const std::string& start, bool returning, std::string& result);
// The date calculator on a date text; result := start when nothing is carried back.
void RunDateCalculator(const std::string& start, bool returning, bool reserved, std::string& result);
// The plain text of the letter left in the letter editor.
std::string LetterPlainText();
// The letter templates window for the archive's current element (the e-mail composer's "Modelli").
// True when it was closed by "Scegli testo x email": the letter's text is then LetterPlainText().
bool ShowLetterTemplates(archives::RecArchivio& archive);
void RunManualBackup();
void ShowDocumentRecordViewer();
void ShowLogViewer(const std::string& caption, const std::string& fileName, const std::string& searchText,
                   bool showDocumentRecords);
// True when data were restored: the caller closes the main window.
bool RestoreArchives();
void ShowIntegrityCheck(bool fromMenu);
void RunDocumentMaintenance(int type, int mode);
bool CreateSupportDataFolder();

}  // namespace admin
