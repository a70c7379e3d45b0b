/*
 * Resolves the paths and window captions of the documents shipped in the help and program folders,
 * and holds the maker's web addresses as resettable globals. Each information-page path is built
 * in the help folder and then passed through ReadableProgramFilePath. That function asks
 * WritableProgramFilePath for the same file under the base folder and uses it only when it exists.
 * The mail link is built from the current MakerInfoEmail and CompanyHeaderLines[1] at each call.
 */
#include "core/info_documents.h"

#include <QUrl>

#include "core/company_data.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"

namespace core {

namespace {
constexpr const char* kVideoCourses = "https://www.youtube.com/@BrevoriaGestionale/playlists";
constexpr const char* kUpdatesPage = "https://www.brevoria.it/aggiornamenti.html";
constexpr const char* kMakerHome = "https://www.brevoria.it/";
constexpr const char* kMakerInfoEmail = "info@brevoria.it";
}  // namespace

// These are non-const so they can be reassigned at run time; ResetInfoDocumentSettings copies the
// constants back into all four.
std::string VideoCoursesUrl = kVideoCourses;
std::string UpdatesPageUrl = kUpdatesPage;
std::string MakerHomeUrl = kMakerHome;
std::string MakerInfoEmail = kMakerInfoEmail;

void ResetInfoDocumentSettings() {
    VideoCoursesUrl = kVideoCourses;
    UpdatesPageUrl = kUpdatesPage;
    MakerHomeUrl = kMakerHome;
    MakerInfoEmail = kMakerInfoEmail;
}

// Kinds 3, 8, 2 and 5 give "Info" + prefix + a fixed ending. Kind 7 has a name without the prefix.
// Any other value, negative ones included, falls to the entries page.
std::string GetInfoDocumentPath(int kind) {
    const std::string prefix = "Info" + GetInfoPagePrefix();
    std::string name;
    switch (kind) {
    case 3: name = prefix + "Asst.rtf"; break;
    case 7: name = "InfoDisinstallaSoftware.rtf"; break;
    case 8: name = prefix + "Portable.rtf"; break;
    case 2: name = prefix + "Funz.rtf"; break;
    case 5: name = prefix + "FtPA.rtf"; break;
    default: name = prefix + "Voci.rtf"; break;
    }
    // A user's saved copy under the base folder wins over the shipped file only when it exists on
    // disk.
    return ReadableProgramFilePath(BuildHelpFolderPath(name));
}

std::string GetInfoDocumentTitle(int kind) {
    switch (kind) {
    case 3: return "Assistenza Telefonica";
    case 7: return "Come disinstallare il Programma";
    case 8: return "Come utilizzarlo su una chiavetta USB";
    case 2: return "Funzioni del programma";
    case 5: return "Fattura elettronica";
    default: return "Informazioni sul programma";
    }
}

// Unlike GetInfoDocumentPath, these two and the two below never look for a saved copy under the
// base folder.
void GetManualPdfPath(std::string& result) { result = BuildHelpFolderPath("Manuale.pdf"); }
void GetFeaturesPdfPath(std::string& result) { result = BuildHelpFolderPath("CaratteristicheBrevoria.pdf"); }
std::string GetWordProcessorManualPath() { return BuildProgramFolderPath("TamberwMan.rtf"); }
std::string GetAboutLogoPath() { return BuildProgramFolderPath("BR3.jpg"); }

std::string WritableProgramFilePath(const std::string& path) {
    // The path comes back unchanged when either folder is empty, or when it is no longer than
    // ProgramFolder, so the folder itself is never mapped.
    if (ProgramFolder.empty() || BaseFolder.empty() || path.size() <= ProgramFolder.size()) return path;
    if (path.compare(0, ProgramFolder.size(), ProgramFolder) != 0) return path;
    // For example, ProgramFolder "/p", BaseFolder "/b" and path "/p/Help/x.rtf" give
    // "/b/Help/x.rtf".
    return BaseFolder + path.substr(ProgramFolder.size());
}

std::string ReadableProgramFilePath(const std::string& path) {
    const std::string copy = WritableProgramFilePath(path);
    // When nothing was mapped, or the mapped copy does not exist, the original path is returned
    // even if it does not exist either.
    return copy != path && FileExistsAt(copy) ? copy : path;
}

std::string BuildInfoRequestMailLink() {
    // The subject is percent-encoded (UTF-8) so that the link stays a valid address whatever the
    // letterhead holds: blanks, quotes, "&" or "?" cannot end the subject or add fields to it.
    const std::string subject = "Richiesta Informazioni: \"" + TrimBlanks(CompanyHeaderLines[1]) + "\"";
    return "mailto:" + MakerInfoEmail + "?subject=" + QUrl::toPercentEncoding(platform::ToQt(subject)).toStdString();
}

}  // namespace core
