#pragma once
// The rules behind the two settings windows ("Dati di Sistema" and the business data): reloading and
// saving the settings files around an editing session, the fiscal-code check of the e-invoice sender
// data, the document-line column order and what follows a change of shared folder or of the
// multi-workstation mode. The windows only move values between their controls and the globals.
//
// The windows are "Dati Sistema" (TFormDatSys) and "Dati Azienda" (TFormSysAzi) in admin/ui; both open with the view
// right of module 4 and save only with its modify right. They load every value from the files and write every value
// back, so nothing they do not show is reset; values kept for the run only (ReservedCommandsEnabled) survive their
// reloads. "OK" refuses a server folder without the archives, and a workstation other than the server on a folder
// whose server has not yet started the shared files ("InfoMu.dat"). The program opens the system window through
// app::ShowSystemSettingsAndApply: a change of mode, of the number of workstations, of this workstation's number or
// of the server folder takes effect at once, as a restart would. Logos are replaced through the whole-file layer,
// the old one copied whole to its "sav" name first. Their information panes load through printing::LoadFormHelpPage.
#include <string>
#include <vector>

#include "core/companies.h"

namespace admin {

// The order of the document-line columns before the user changes it.
inline constexpr const char* kDefaultColumnOrder = "BCEFGHDAIJKLMNOPQRSTUVWXYZ";
// How many columns the user may put in order.
inline constexpr int kOrderableColumns = 20;

// Reloads the system settings, the shared last values and the journal numbers for an editing session, and
// gives back the last values in use, kept for DiscardSettingsChanges. Writes nothing: a window opened and
// cancelled leaves every file as it was. Values kept for the run only (the reserved commands) survive.
std::vector<std::string> ReloadSettingsForEditing();
// Cancelling: the system settings and shared last values as stored, the last values as kept at the opening.
void DiscardSettingsChanges(const std::vector<std::string>& keptLastValues);
// After a save of a settings window failed: what the program holds is what the disk holds (the company data
// read again too), while the window keeps what was typed.
void TakeSettingsFromDisk(const std::vector<std::string>& keptLastValues);
// tbSys.dat (and its companions), the shared last values, the last values: all of them or none, within the
// command's core::SettingsSave when one is open. False after a failure, told.
[[nodiscard]] bool SaveAllSettingsFiles();

// The column order shown: the user's when it is in use and long enough, else the default.
std::string ShownColumnOrder();
// The stored order from the letters the user arranged: the arranged ones first, then the letters of
// the previous order that were not shown, in their order (nothing the window does not show is lost).
std::string ComposeColumnOrder(const std::string& arranged, const std::string& previous);

// A tax identifier of the sender, representative or transmitter is wrong when its country is "IT",
// it is not blank and it is neither a valid Italian fiscal code nor a valid VAT number.
bool IsFiscalIdWrong(const std::string& country, const std::string& code);

// Before the business data are shown: a company with no address, town, REA office, REA number and
// share capital has empty shareholders and is not in liquidation.
void PrepareCompanyCodesForEditing();

// The name the program shows for the business: the seller's name (first and last name for a person),
// else the first letterhead line.
std::string BusinessDisplayName();
// After the business data were confirmed: the current company's row takes the business name when it
// has none, and that row's name becomes the current company's name (kept in the company parameters),
// which the main window's title shows.
void UpdateCurrentCompanyName(std::vector<core::CompanyEntry>& rows);

// After the shared folder changed or multi-workstation mode was switched on: the shared settings, last
// values and business data are taken from the shared folder where they exist. The business data are
// written there only by the server (workstation 1) and only when the folder has none yet, so that a
// workstation joining an office never replaces the office's data with its own.
void TakeSharedDataFromServerFolder();

// The workstation part of the company data file (multi-workstation mode and the number of
// workstations) is written into this workstation's copy only. False when it could not be written.
bool SaveWorkstationPart();

}  // namespace admin
