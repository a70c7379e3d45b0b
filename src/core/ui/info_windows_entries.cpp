#include "core/ui/info_windows_entries.h"

#include "core/paths.h"

namespace core {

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
