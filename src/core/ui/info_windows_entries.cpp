#include "core/ui/info_windows_entries.h"

#include "core/not_available.h"
#include "core/paths.h"

namespace core {

void ShowArchiveFieldTable(archives::RecArchivio* archive, int predefinedField) {
    (void)archive;
    (void)predefinedField;
    core::ReportFunctionNotAvailable("ShowArchiveFieldTable");
}

std::string GetManualPdfPath() {
    std::string path;
    GetManualPdfPath(path);
    return path;
}

std::string GetFeaturesPdfPath() {
    std::string path;
    GetFeaturesPdfPath(path);
    return path;
}

std::string GetUpdateNotesPath() { return BuildProgramFolderPath("tbAggiorX.rtf"); }

}  // namespace core
