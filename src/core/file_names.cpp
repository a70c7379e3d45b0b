// The names of the files the program writes in one place and reads in another.
#include "core/file_names.h"

#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"

namespace core {

std::string ArchiveFileName(const std::string& baseName, const char* ending) { return baseName + ending; }

std::string WorkstationCopyName(const std::string& fileName) {
    const std::string suffix = GetWorkstationFileSuffix();
    const int dot = FindExtensionDot(fileName);
    if (dot == 0) return fileName + suffix;
    const size_t at = static_cast<size_t>(dot - 1);
    return fileName.substr(0, at) + suffix + fileName.substr(at);
}

const std::vector<CompanySettingsFile>& CompanySettingsFiles() {
    static const std::vector<CompanySettingsFile> files = [] {
        std::vector<CompanySettingsFile> list = {{CompanySettingsFile::CompanyData, kCompanyDataFile, true},
                                                 {CompanySettingsFile::Settings, kSystemSettingsFile, false},
                                                 {CompanySettingsFile::Settings, kLastValuesFile, false}};
        for (const char* archive : kStandardArchiveNames)
            list.push_back({CompanySettingsFile::ArchiveOptions,
                            ArchiveFileName(archive, kArchiveWorkstationOptionsEnding), false});
        return list;
    }();
    return files;
}

std::string TableFileName(const std::string& tableName) {
    return ChangeExtension(FileBaseName(TrimBlanks(tableName)), "tab");
}

std::string PrintModelFileName(const std::string& modelName) { return modelName + "." + kPrintModelExtension; }

}  // namespace core
