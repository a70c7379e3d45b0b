#include "admin/ui/admin_entries.h"

#include "core/not_available.h"
#include "core/users.h"

namespace admin {

bool ReloadArchivesRequested = false;

void ResetAdminWindows() { ReloadArchivesRequested = false; }

void ShowSystemSettings(bool first, bool second) {
    (void)first;
    (void)second;
    core::ReportFunctionNotAvailable("ShowSystemSettings");
}

void ShowBusinessSettings(bool first, bool second, bool third) {
    (void)first;
    (void)second;
    (void)third;
    core::ReportFunctionNotAvailable("ShowBusinessSettings");
}

void RunCalculator(const std::string& start, bool returning, std::string& result) {
    (void)start;
    (void)returning;
    (void)result;
    result = start;
    core::ReportFunctionNotAvailable("RunCalculator");
}

void RunDateCalculator(const std::string& start, bool returning, bool reserved, std::string& result) {
    (void)returning;
    (void)reserved;
    result = start;
    core::ReportFunctionNotAvailable("RunDateCalculator");
}

void RunManualBackup() {
    core::ReportFunctionNotAvailable("RunManualBackup");
}

void ShowDocumentRecordViewer() {
    core::ReportFunctionNotAvailable("ShowDocumentRecordViewer");
}

void ShowLogViewer(const std::string& caption, const std::string& fileName, const std::string& searchText,
                   bool showDocumentRecords) {
    (void)caption;
    (void)fileName;
    (void)searchText;
    (void)showDocumentRecords;
    core::ReportFunctionNotAvailable("ShowLogViewer");
}

bool RestoreArchives() {
    core::ReportFunctionNotAvailable("RestoreArchives");
    return false;
}

void ShowIntegrityCheck(bool fromMenu) {
    (void)fromMenu;
    core::ReportFunctionNotAvailable("ShowIntegrityCheck");
}

void RunDocumentMaintenance(int type, int mode) {
    (void)mode;
    // Deleting documents needs the right to change them.
    if (!core::CheckModuleAccess(core::GetDocumentTypeAccessModule(type), true, true)) return;
    core::ReportFunctionNotAvailable("RunDocumentMaintenance");
}

bool CreateSupportDataFolder() {
    core::ReportFunctionNotAvailable("CreateSupportDataFolder");
    return false;
}

}  // namespace admin
