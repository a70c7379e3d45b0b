#include "core/system_settings.h"

#include "core/param_files.h"

namespace core {

bool BackupAtStart = false;
bool BackupAtExit = true;
bool TimedBackupEnabled = false;
int TimedBackupHour = 0;
int TimedBackupMinute = 0;
int ThousandsSeparatorMode = 0;
bool TruncateHiddenDecimals = true;
bool PerUserFieldActivation = false;
bool TwoDigitYearDates = false;
bool PrintTodayDate = true;
bool SortAlphanumericOnly = true;
double EuroLiraRate = 1936.27;

void SetDefaultSystemSettings() {
    BackupAtStart = false;
    BackupAtExit = true;
    TimedBackupEnabled = false;
    TimedBackupHour = 0;
    TimedBackupMinute = 0;
    ThousandsSeparatorMode = 0;
    TruncateHiddenDecimals = true;
    PerUserFieldActivation = false;
    TwoDigitYearDates = false;
    PrintTodayDate = true;
    SortAlphanumericOnly = true;
    EuroLiraRate = 1936.27;
}

void LoadSystemSettings(const std::string& path) {
    if (path.empty()) ReadFolderListFile();
}

void SaveSystemSettings() { WriteFolderListFile(true); }

}  // namespace core
