#include "einvoice/ui/lifecycle_files.h"

#include <functional>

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
#include "einvoice/file_owner.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/outside_xml.h"
#include "einvoice/own_signed_file.h"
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

// Of a signed file the program reads all but a PDF, which goes to the desktop's application.
TakenFile SignedFileKind(const std::string& path) {
    return core::UpperText(core::GetFileExtension(path)) == "PDF" ? TakenFile::Desktop : TakenFile::Read;
}

// ChooseLifecycleFile with the kind of the chosen file given by `kindOf`, and a further check of its content
// (`refusal`, when there is one: why the file is not taken, or empty), made after the file passed
// TakenFileRefusal and before anything of it is copied.
std::string ChooseAndCopy(const std::string& title, const std::string& currentName, const std::string& folder,
                          const std::string& extension, const std::string& targetName, const std::string& filter,
                          const std::function<TakenFile(const std::string&)>& kindOf, bool copy, bool detect,
                          bool& chosen, int* outcome, const std::function<std::string(const std::string&)>& refusal) {
    chosen = false;
    std::string result = currentName;
    if (core::ChooseFileToOpen(title, core::GetFileNameOfPath(currentName), folder, extension, filter) &&
        !core::LastChosenFileName.empty()) {
        const std::string picked = core::LastChosenFileName;
        const TakenFile kind = kindOf(picked);
        // What stands at the name and its size are looked at before a byte of it is read or copied: a
        // 2 GB file, a pipe, a device is told and left where it is.
        std::string refused = TakenFileRefusal(picked, kind);
        if (refused.empty() && refusal) refused = refusal(picked);
        if (!refused.empty()) {
            core::ShowWarning(refused);
            return core::GetFileNameOfPath(result);
        }
        if (copy && targetName.empty()) {
            // The record names files of the year folder: a file that did not get there is not taken.
            // The copy never replaces a file there (another document's record may name it): it may
            // take a numbered name, which the caller keeps in the record.
            const std::string copied = CopyIntoYearFolder(picked, kind);
            if (!copied.empty()) {
                result = copied;
                chosen = true;
            }
        } else if (copy) {
            if (core::CopyFileInBlocks(picked, targetName, TakenFileMaxBytes(kind))) {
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
                                const std::string& extension, const std::string& targetName, const std::string& filter,
                                TakenFile kind, bool copy, bool detect, bool& chosen, int* outcome) {
    return ChooseAndCopy(
        title, currentName, folder, extension, targetName, filter, [kind](const std::string&) { return kind; }, copy,
        detect, chosen, outcome, nullptr);
}

std::string ChooseEmissionLifecycleFile(const std::string& currentName, bool& chosen) {
    const bool isEInvoice = documents::CurrentDocumentHeader.REC.FatturaPaOk;
    // An e-invoice is read by the program (its viewer), another document's PDF by the desktop's application;
    // an e-invoice is taken only when it is the one built for this document.
    std::function<std::string(const std::string&)> ownBuild;
    if (isEInvoice)
        ownBuild = [](const std::string& picked) {
            const std::string reason = OwnBuildRefusal(platform::FindPathCaseInsensitive(picked));
            return reason.empty() ? reason
                                  : "Il file " + core::GetFileNameOfPath(picked) + " non viene preso come " +
                                        core::LowerText(kEmissionFileCaption) + " di questo documento: " + reason +
                                        ".";
        };
    return ChooseAndCopy(
        kEmissionFileCaption, currentName, InvoiceFolder(), isEInvoice ? "Xml" : "Pdf", "", "",
        [isEInvoice](const std::string&) { return isEInvoice ? TakenFile::Read : TakenFile::Desktop; }, true, false,
        chosen, nullptr, ownBuild);
}

std::string ChooseSignedLifecycleFile(const std::string& title, const std::string& currentName,
                                      const std::string& folder, const std::string& filter,
                                      const std::string* invoiceFile, bool& chosen) {
    std::function<std::string(const std::string&)> signsInvoice;
    if (invoiceFile) {
        const std::string invoicePath = YearFolderFilePath(*invoiceFile);
        const bool isEInvoice = documents::CurrentDocumentHeader.REC.FatturaPaOk;
        signsInvoice = [invoicePath, isEInvoice](const std::string& picked) {
            // What it signs must be this document's own build: another document's file in phase 1 makes
            // no signature this document's.
            if (isEInvoice && !invoicePath.empty())
                if (const std::string reason = OwnBuildRefusal(invoicePath); !reason.empty())
                    return "Il file " + core::GetFileNameOfPath(picked) +
                           " non viene preso come file firmato di questo documento: il file " +
                           core::GetFileNameOfPath(invoicePath) + " della fase 1 " + reason + ".";
            return SignedFileOfInvoiceRefusal(platform::FindPathCaseInsensitive(picked), invoicePath);
        };
    }
    return ChooseAndCopy(title, currentName, folder, "*", "", filter, SignedFileKind, true, false, chosen, nullptr,
                         signsInvoice);
}

bool ChooseSignedFile() {
    bool chosen = false;
    const std::string invoiceFile = CurrentLifecycle.Ed_Fs1_File;
    CurrentLifecycle.Ed_Fs2_File =
        ChooseSignedLifecycleFile(kSignedFileCaption, CurrentLifecycle.Ed_Fs2_File, InvoiceFolder(),
                                  SignedFileFilter(EmissionBaseName()), &invoiceFile, chosen);
    return chosen;
}

bool ChooseTimeValidationFile(const std::string& folder) {
    bool chosen = false;
    CurrentLifecycle.Ed_Fs5_File =
        ChooseLifecycleFile(kTimeValidationFileCaption, CurrentLifecycle.Ed_Fs5_File, folder, "*", "",
                            TimeValidationFileFilter(), TakenFile::Desktop, true, false, chosen);
    return chosen;
}

bool ChooseConservationValidationFile(std::string& name) {
    bool chosen = false;
    // No file proposed: a batch's validation is a new file. A file of the year folder is never replaced
    // (another batch's records may name it: the copy takes a numbered name).
    name = ChooseLifecycleFile(kTimeValidationFileCaption, "", ConservationYearFolder, "*", "",
                               TimeValidationFileFilter(), TakenFile::Desktop, true, false, chosen);
    if (!chosen) name.clear();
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
