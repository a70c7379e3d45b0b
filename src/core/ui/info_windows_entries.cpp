#include "core/ui/info_windows_entries.h"

#include "core/not_available.h"
#include "core/paths.h"
#include "core/program_values.h"

namespace core {

void ShowAboutBox() {
    core::ReportFunctionNotAvailable("ShowAboutBox");
}

void ShowInfoDocument(int page, const std::string& missingText, const std::string& a, const std::string& b) {
    (void)page;
    (void)missingText;
    (void)a;
    (void)b;
    core::ReportFunctionNotAvailable("ShowInfoDocument");
}

void ShowRtfDocument(const std::string& caption, const std::string& fileName, bool a, bool b, bool c) {
    (void)caption;
    (void)fileName;
    (void)a;
    (void)b;
    (void)c;
    core::ReportFunctionNotAvailable("ShowRtfDocument");
}

void ShowArchiveFieldTable(archives::RecArchivio* archive, int predefinedField) {
    (void)archive;
    (void)predefinedField;
    core::ReportFunctionNotAvailable("ShowArchiveFieldTable");
}

void EditAccessControl() {
    core::ReportFunctionNotAvailable("EditAccessControl");
}

std::string GetManualPdfPath() { return BuildHelpFolderPath("Manuale.pdf"); }
std::string GetFeaturesPdfPath() { return BuildHelpFolderPath("CaratteristicheBrevoria.pdf"); }
std::string GetUpdateNotesPath() { return BuildProgramFolderPath("tbAggiorX.rtf"); }

}  // namespace core
