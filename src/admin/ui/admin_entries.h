#pragma once
// Entry routines of the administration and accessory windows reached from the main menu: the settings
// windows (tform_datsys.cpp, tform_sysazi.cpp), the manual backup (tform_savper.cpp), the restore
// (tform_cpxper.cpp), the integrity check (tform_cntarc.cpp), the document deletion (tform_cancdc.cpp),
// the support folder (tform_invdat.cpp), the record and log viewers (tform_viewers.cpp), the calculators
// (tform_calc.cpp, tform_calcdate.cpp, tform_calcin.cpp) and the letter writer (letter_writer.cpp,
// tform_writedoc.cpp).
#include <string>
#include <vector>

namespace archives {
struct RecArchivio;
}

namespace admin {

// Set by the business settings window when the four archives must be loaded again.
extern bool ReloadArchivesRequested;
// The companies the business settings window created when it was last confirmed (their names, in list
// order): the program goes on in the last one, on its own business data.
extern std::vector<std::string> CompaniesCreated;

// The one routine that brings the administration windows' values back to their state before
// start-up; a new global of the administration is reset here.
void ResetAdminWindows();

// The system settings window (tform_datsys.cpp): only the workstation tab, or all seven.
void ShowSystemSettings(bool onlyWorkstationTab, bool withWorkstationTab);
// The business settings window (tform_sysazi.cpp): at the start-up request only on the server; a true
// reserved argument opens nothing; the e-invoice window asks for the sender page alone; the first start
// opens it on the sender page (all pages reachable), where the seller's data are typed; "Nuova Azienda" of
// the company choice opens it on the companies page with a new company's entry (`startNewCompany`).
void ShowBusinessSettings(bool serverOnly, bool reserved, bool senderPageOnly, bool startOnSenderPage = false,
                          bool startNewCompany = false);
// The calculator. With `returning` its "Riporta" hands the result back: true and the result text;
// otherwise false and result := start.
bool RunCalculator(const std::string& start, bool returning, std::string& result);
// The date calculator on a date text (blank: today). With `returning` its "Calcola e riporta" hands the
// computed date back; as a picker only the calendar shows and "Riporta data" hands the chosen date back
// ("Cancella data" an empty one). True when a value came back; otherwise result := start.
bool RunDateCalculator(const std::string& start, bool returning, bool pickerMode, std::string& result);
// The interest calculator on an amount; `returned` and the total when closed with "Riporta", otherwise
// result := amount.
void RunInterestCalculator(bool& returned, const std::string& amount, std::string& result);

// The letter writer: a letter from a template file (blank: none), a new document, a template edited
// (key mode), or a letter merged without showing the editor (prepareOnly, for an e-mail body).
void OpenLetterEditor(const std::string& file, bool newDocument, bool keyMode, bool prepareOnly);
// The plain text of the letter left in the letter editor.
std::string LetterPlainText();
// The questions window of a merge; true when closed with "OK".
bool AskQuestionAnswers();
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
