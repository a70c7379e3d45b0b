#pragma once
#include <string>

namespace core {

// System settings (tbSys.dat and, in multi-workstation mode, tbSysMul.dat).
extern bool BackupAtStart;
extern bool BackupAtExit;
extern bool TimedBackupEnabled;
extern int TimedBackupHour;
extern int TimedBackupMinute;
extern int ThousandsSeparatorMode;
extern bool TruncateHiddenDecimals;
// Active-field flags kept per user (the archives' "_c.Dat" files) in multi-workstation mode.
extern bool PerUserFieldActivation;
extern bool TwoDigitYearDates;
extern bool PrintTodayDate;
extern bool SortAlphanumericOnly;
// Fixed lira rate, set again by every load.
extern double EuroLiraRate;

void SetDefaultSystemSettings();
// An empty path reads the default file (and then the folder list "3Dir_Sys.dat").
void LoadSystemSettings(const std::string& path);
void SaveSystemSettings();

}  // namespace core
