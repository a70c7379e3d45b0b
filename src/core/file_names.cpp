// The names of the files the program writes in one place and reads in another.
#include "core/file_names.h"

#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"

namespace core {

std::string ArchiveFileName(const std::string& baseName, const char* ending) { return baseName + ending; }

// The code treats a dot value of 0 as no extension and otherwise as a 1-based position. So
// "BRndkey.DAT" has dot 8, the suffix goes in at index 7, and a name without a dot gets the suffix
// at its end.
std::string WorkstationCopyName(const std::string& fileName) {
    const std::string suffix = GetWorkstationFileSuffix();
    const int dot = FindExtensionDot(fileName);
    if (dot == 0) return fileName + suffix;
    const size_t at = static_cast<size_t>(dot - 1);
    return fileName.substr(0, at) + suffix + fileName.substr(at);
}

const std::vector<CompanySettingsFile>& CompanySettingsFiles() {
    // Built on the first call and kept for the rest of the run. Only the company data is flagged
    // as living in the data folder.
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
    // Trimmed first, so blanks around a table name never reach the file name.
    return ChangeExtension(FileBaseName(TrimBlanks(tableName)), "tab");
}

std::string PrintModelFileName(const std::string& modelName) { return modelName + "." + kPrintModelExtension; }

std::string UpperFileExtension(const std::string& fileName) {
    // Only the file name is examined, so a dot in a folder name is never taken for an extension; a
    // leading dot left in the result is removed.
    std::string ext = TrimUpper(GetFileExtension(GetFileNameOfPath(fileName)));
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    return ext;
}

bool IsLeftOutOfBackups(const std::string& fileName) {
    const std::string name = GetFileNameOfPath(fileName);
    // An empty name counts as left out, as does a name ending in '~'.
    if (name.empty() || name.back() == '~') return true;
    const std::string ext = UpperFileExtension(name);
    static const char* const kSkipped[] = {"EXE", "DLL", "HLP", "INF", "DB", "CAP"};
    // An exact comparison suffices because UpperFileExtension has already capitalised the
    // extension.
    for (const char* skipped : kSkipped)
        if (ext == skipped) return true;
    return false;
}

std::string FileRefusedAsUnsaved(const std::string& fileName) {
    const std::string name = GetFileNameOfPath(fileName);
    // This applies the same rule as the backup filter, so the two never disagree. The '~' case is
    // checked first, so "a.exe~" is described as temporary.
    if (!IsLeftOutOfBackups(name)) return {};
    const std::string ext = UpperFileExtension(name);
    const std::string kind =
        !name.empty() && name.back() == '~' ? std::string("temporanei (nome che finisce con ~)") : "di tipo ." + ext;
    return "Il file \"" + name + "\" non viene preso: i file " + kind +
           " non sono compresi nei salvataggi dei dati (backup), e un ripristino non lo riporterebbe.\r\n"
           "Conservarlo con un altro nome o tipo (ad esempio compresso in un file .zip).";
}

}  // namespace core
