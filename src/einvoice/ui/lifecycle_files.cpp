#include "einvoice/ui/lifecycle_files.h"

#include "core/dates.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "documents/current_document.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/emission.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/outside_xml.h"
#include "einvoice/signed_file.h"
#include "einvoice/xml_view.h"
#include "einvoice/year_folder.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/tform_vsxml3.h"
#include "platform/file_find.h"

namespace einvoice {

const char* const kEmissionFileCaption = "File prima della firma digitale";
const char* const kSignedFileCaption = "File dopo la firma digitale";
const char* const kTimeValidationFileCaption = "File contenente la validazione temporale";

namespace {

std::string EmissionBaseName() { return core::FileBaseName(CurrentLifecycle.Ed_Fs1_File); }

std::string InvoiceFolder() {
    return documents::CurrentDocumentHeader.REC.FatturaPaOk ? core::EInvoiceFolder : core::DocPdfFolder;
}

}  // namespace

std::string SignedFileFilter(const std::string& base) {
    std::string filter;
    if (!base.empty()) filter = "FatturaPA.p7m|" + base + "*.p7m|FatturaPA.*|" + base + "*.*|";
    return filter + "File p7m|*.p7m|Tutti *.*|*.*|File Xml|*.xml|File pdf|*.pdf";
}

std::string NotificationFileFilter(const std::string& base) {
    std::string filter;
    if (!base.empty()) filter = "FatturaPA.Xml|" + base + "*.Xml|FatturaPA.*|" + base + "*.*|";
    return filter + "File Xml|*.xml|Tutti *.*|*.*|File p7m|*.p7m|File pdf|*.pdf";
}

std::string TimeValidationFileFilter() { return "Tutti *.*|*.*|File Xml|*.xml|File p7m|*.p7m|File pdf|*.pdf"; }

namespace {

// What the program reads of a signed file: all but a PDF, which goes to the desktop's application. A file
// the signed-file reader would refuse (not a plain file, larger than a signed file may be) is refused here,
// told once, and never copied into the year folder (where it would also go into every backup).
bool SignedFileReadable(const std::string& path) {
    if (core::UpperText(core::GetFileExtension(path)) == "PDF") return true;
    std::string error;
    if (CheckOutsideFile(platform::FindPathCaseInsensitive(path), error)) return true;
    core::ReportError(error);
    return false;
}

// ChooseLifecycleFile, the chosen file first given to `readable` (when there is one), which tells why it
// is not taken.
std::string ChooseAndCopy(const std::string& title, const std::string& currentName, const std::string& folder,
                          const std::string& extension, const std::string& targetName, const std::string& filter,
                          bool copy, bool detect, bool& chosen, int* outcome,
                          bool (*readable)(const std::string& path)) {
    chosen = false;
    std::string result = currentName;
    if (core::ChooseFileToOpen(title, core::GetFileNameOfPath(currentName), folder, extension, filter) &&
        !core::LastChosenFileName.empty()) {
        const std::string picked = core::LastChosenFileName;
        if (readable && !readable(picked)) return core::GetFileNameOfPath(result);
        if (copy && targetName.empty()) {
            // The record names files of the year folder: a file that did not get there is not taken.
            // The copy never replaces a file there (another document's record may name it): it may
            // take a numbered name, which the caller keeps in the record.
            const std::string copied = CopyIntoYearFolder(picked);
            if (!copied.empty()) {
                result = copied;
                chosen = true;
            }
        } else if (copy) {
            if (core::CopyFileInBlocks(picked, targetName)) {
                result = targetName;
                chosen = true;
            }
        } else {
            result = picked;
            chosen = true;
        }
        if (chosen && detect && outcome) *outcome = NotificationKindFromFileName(picked);
    }
    return core::GetFileNameOfPath(result);
}

}  // namespace

std::string ChooseLifecycleFile(const std::string& title, const std::string& currentName, const std::string& folder,
                                const std::string& extension, const std::string& targetName,
                                const std::string& filter, bool copy, bool detect, bool& chosen, int* outcome) {
    return ChooseAndCopy(title, currentName, folder, extension, targetName, filter, copy, detect, chosen, outcome,
                         nullptr);
}

std::string ChooseSignedLifecycleFile(const std::string& title, const std::string& currentName,
                                      const std::string& folder, const std::string& filter, bool& chosen) {
    return ChooseAndCopy(title, currentName, folder, "*", "", filter, true, false, chosen, nullptr,
                         SignedFileReadable);
}

bool ChooseSignedFile() {
    bool chosen = false;
    CurrentLifecycle.Ed_Fs2_File = ChooseSignedLifecycleFile(kSignedFileCaption, CurrentLifecycle.Ed_Fs2_File,
                                                             InvoiceFolder(), SignedFileFilter(EmissionBaseName()), chosen);
    return chosen;
}

bool ChooseTimeValidationFile(const std::string& folder) {
    bool chosen = false;
    CurrentLifecycle.Ed_Fs5_File = ChooseLifecycleFile(kTimeValidationFileCaption, CurrentLifecycle.Ed_Fs5_File, folder,
                                                       "*", "", TimeValidationFileFilter(), true, false, chosen);
    return chosen;
}

void ViewSignedFile(const std::string& path) {
    if (core::IsBlank(path)) {
        core::ReportError("Nessun file da visualizzare");
        return;
    }
    if (!core::FileExistsAt(path)) {
        core::ReportError("File fattura [" + core::GetFileNameOfPath(path) + "] non trovato");
        return;
    }
    if (OpenWithExternalViewer(path)) return;
    ShowInvoiceFile(path);
}

void ShowInvoiceFile(const std::string& path) {
    const std::string ext = core::UpperText(core::GetFileExtension(path));
    if (ext == "PDF") {
        OpenLifecycleFileWithDesktop(path);
        return;
    }
    const bool container = ext == "P7M" || ext == "P7C";
    if (!container && StartsWithXmlDeclaration(path)) {
        ShowXmlWithItsStylesheet(path);
        return;
    }
    // The document inside: an XML or a PDF by the name under the container's extension; only these
    // two kinds are ever written out to be shown.
    const std::string inner =
        core::UpperText(core::GetFileExtension(core::RemoveExtension(core::GetFileNameOfPath(path))));
    const std::string target = core::BuildTempFolderPath(inner == "PDF" ? "Temp.pdf" : "Temp.xml");
    SignedContent content;
    if (!ExtractXmlFromSignedFile(path, target, &content)) {
        if (container) core::ReportError(content.error + " (" + core::GetFileNameOfPath(path) + ")");
        else OpenLifecycleFileWithDesktop(path);
        return;
    }
    if (StartsWithXmlDeclaration(target)) {
        ShowXmlWithItsStylesheet(target, content.checkText, path);
        return;
    }
    core::ShowInfo(content.checkText);
    const std::string name = core::GetFileNameOfPath(path);
    if (inner == "PDF") OpenLifecycleFileWithDesktop(target);
    else if (content.contentSigned)
        core::ReportError("Il file firmato non contiene una fattura in formato Xml, ma un altro file firmato: il "
                          "documento \xE8 stato firmato due volte (" + name + ")");
    else core::ReportError("Il file firmato non contiene una fattura in formato Xml (" + name + ")");
}

void ViewNotificationFile(int outcome, const std::string& name) {
    if (outcome >= 1 && outcome <= 10) {
        ShowXmlWithStylesheet(YearFolderFilePath(name), core::BuildHelpFolderPath(NotificationStylesheetName(outcome)),
                              "", true, false);
    } else {
        OpenYearFolderFile(name);
    }
}

void ViewEmissionFile(const std::string& name, bool isEInvoice) {
    if (!isEInvoice) {
        OpenYearFolderFile(name);
        return;
    }
    const std::string path = YearFolderFilePath(name);
    ShowXmlWithStylesheet(path, StylesheetPathForVersion(DetectFatturaVersion(path)), "", true, false);
}

bool ChooseAndRecordSignedFile(const std::string& recordPath, std::string& signedPath) {
    CurrentLifecycle.CheckBox_Fs2 = true;
    CurrentLifecycle.Ed_Fs2_Data = core::FormatTodayDate();
    signedPath.clear();
    if (!ChooseSignedFile()) return false;
    if (!RecordSignedFile(recordPath, CurrentLifecycle.Ed_Fs2_File)) return false;
    signedPath = YearFolderFilePath(CurrentLifecycle.Ed_Fs2_File);
    return true;
}

}  // namespace einvoice
