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
#include "einvoice/xml_signature.h"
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

std::function<void(const std::string&)> g_chosenFileCheckedHook;

// Of a signed file the program reads all but a PDF, which goes to the desktop's application.
TakenFile SignedFileKind(const std::string& path) {
    return core::UpperText(core::GetFileExtension(path)) == "PDF" ? TakenFile::Desktop : TakenFile::Read;
}

// What a check of a chosen file's content says: why it is not taken, or what the user is told once it is.
struct ContentVerdict {
    std::string refusal;
    std::string note;
};
// The check of a chosen file: its name as chosen and the bytes the program read of it, once (null for a file
// handed to the desktop's application, which the program does not read).
using ContentCheck = std::function<ContentVerdict(const std::string& picked, const std::string* bytes)>;

// The dialog, then the chosen file into the year folder: what stands at its name and its size are looked at
// before a byte of it is read (a 2 GB file, a pipe, a device is told and left where it is); a file the
// program reads is read once, its content checked (`check`) and those very bytes written into the year
// folder, so that a file replaced or grown after its check is never what is recorded; a file handed to the
// desktop is copied as it is, within its limit measured on the open file. The name in the year folder (the
// copy may take a numbered name so as to replace no file there, which the caller keeps in the record), or
// empty when nothing was taken (the reason told, unless the dialog was left without a choice).
std::string ChooseAndCopy(const std::string& title, const std::string& currentName, const std::string& folder,
                          const std::string& extension, const std::string& filter,
                          const std::function<TakenFile(const std::string&)>& kindOf, const ContentCheck& check) {
    if (!core::ChooseFileToOpen(title, core::GetFileNameOfPath(currentName), folder, extension, filter) ||
        core::LastChosenFileName.empty())
        return {};
    const std::string picked = core::LastChosenFileName;
    const TakenFile kind = kindOf(picked);
    if (const std::string refused = TakenFileRefusal(picked, kind); !refused.empty()) {
        core::ShowWarning(refused);
        return {};
    }
    ContentVerdict verdict;
    std::string name;
    if (kind == TakenFile::Desktop) {
        if (check) verdict = check(picked, nullptr);
        if (!verdict.refusal.empty()) {
            core::ShowWarning(verdict.refusal);
            return {};
        }
        name = CopyIntoYearFolder(picked, kind);
    } else {
        std::string bytes, error;
        if (!ReadOutsideFile(platform::FindPathCaseInsensitive(picked), bytes, error)) {
            core::ShowWarning(error);
            return {};
        }
        if (check) verdict = check(picked, &bytes);
        if (!verdict.refusal.empty()) {
            core::ShowWarning(verdict.refusal);
            return {};
        }
        if (g_chosenFileCheckedHook) g_chosenFileCheckedHook(platform::FindPathCaseInsensitive(picked));
        name = CopyBytesIntoYearFolder(picked, bytes);
    }
    if (!name.empty() && !verdict.note.empty()) core::ShowWarning(verdict.note);
    return name;
}

// What a chooser shows after a choice: the name taken, else the one it showed.
std::string TakenOrCurrent(const std::string& taken, const std::string& currentName, bool& chosen) {
    chosen = !taken.empty();
    return chosen ? taken : core::GetFileNameOfPath(currentName);
}

}  // namespace

std::string ChooseLifecycleFile(const std::string& title, const std::string& currentName, const std::string& folder,
                                const std::string& extension, const std::string& filter, TakenFile kind, bool& chosen) {
    const std::string taken = ChooseAndCopy(
        title, currentName, folder, extension, filter, [kind](const std::string&) { return kind; }, nullptr);
    return TakenOrCurrent(taken, currentName, chosen);
}

std::string ChooseEmissionLifecycleFile(const std::string& currentName, bool& chosen) {
    const bool isEInvoice = documents::CurrentDocumentHeader.REC.FatturaPaOk;
    // An e-invoice is read by the program (its viewer), another document's PDF by the desktop's application;
    // an e-invoice is taken only when it is the one built for this document.
    ContentCheck ownBuild;
    if (isEInvoice)
        ownBuild = [](const std::string& picked, const std::string* bytes) {
            const std::string reason = bytes ? OwnBuildRefusal(core::GetFileNameOfPath(picked), *bytes) : std::string();
            return ContentVerdict{
                reason.empty() ? reason
                               : "Il file " + core::GetFileNameOfPath(picked) + " non viene preso come " +
                                     core::LowerText(kEmissionFileCaption) + " di questo documento: " + reason + ".",
                {}};
        };
    const std::string taken = ChooseAndCopy(
        kEmissionFileCaption, currentName, InvoiceFolder(), isEInvoice ? "Xml" : "Pdf", "",
        [isEInvoice](const std::string&) { return isEInvoice ? TakenFile::Read : TakenFile::Desktop; }, ownBuild);
    return TakenOrCurrent(taken, currentName, chosen);
}

std::string ChooseSignedLifecycleFile(const std::string& title, const std::string& currentName,
                                      const std::string& folder, const std::string& filter,
                                      const std::string* invoiceFile, bool& chosen) {
    ContentCheck signsInvoice;
    if (invoiceFile) {
        const std::string invoicePath = YearFolderFilePath(*invoiceFile);
        const bool isEInvoice = documents::CurrentDocumentHeader.REC.FatturaPaOk;
        signsInvoice = [invoicePath, isEInvoice](const std::string& picked, const std::string* bytes) {
            const std::string name = core::GetFileNameOfPath(picked);
            // What it signs must be this document's own build: another document's file in phase 1 makes
            // no signature this document's.
            if (isEInvoice && !invoicePath.empty())
                if (const std::string reason = OwnBuildRefusal(invoicePath); !reason.empty())
                    return ContentVerdict{"Il file " + name +
                                              " non viene preso come file firmato di questo documento: il file " +
                                              core::GetFileNameOfPath(invoicePath) + " della fase 1 " + reason + ".",
                                          {}};
            const SignedFileVerdict verdict =
                JudgeSignedFileOfInvoice(name, bytes ? *bytes : std::string(), invoicePath);
            return ContentVerdict{verdict.refusal, verdict.note};
        };
    }
    const std::string taken = ChooseAndCopy(title, currentName, folder, "*", filter, SignedFileKind, signsInvoice);
    return TakenOrCurrent(taken, currentName, chosen);
}

std::string ChooseNotificationLifecycleFile(const std::string& title, const std::string& currentName,
                                            const std::string& filter, const NotifiedInvoice& invoice,
                                            const std::vector<std::string>& recorded, bool& chosen, int& outcome) {
    outcome = 0;
    const std::string taken = ChooseAndCopy(
        title, currentName, core::EInvoiceFolder, "*", filter, [](const std::string&) { return TakenFile::Read; },
        [&](const std::string& picked, const std::string* bytes) {
            const NotificationCheck check = CheckNotificationBytes(core::GetFileNameOfPath(picked),
                                                                   bytes ? *bytes : std::string(), invoice, recorded);
            outcome = check.outcome;
            return ContentVerdict{check.refusal, {}};
        });
    if (taken.empty()) outcome = 0;
    return TakenOrCurrent(taken, currentName, chosen);
}

void SetChosenFileCheckedHook(std::function<void(const std::string& path)> hook) {
    g_chosenFileCheckedHook = std::move(hook);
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
    CurrentLifecycle.Ed_Fs5_File = ChooseLifecycleFile(kTimeValidationFileCaption, CurrentLifecycle.Ed_Fs5_File, folder,
                                                       "*", TimeValidationFileFilter(), TakenFile::Desktop, chosen);
    return chosen;
}

bool ChooseConservationValidationFile(std::string& name) {
    bool chosen = false;
    // No file proposed: a batch's validation is a new file. A file of the year folder is never replaced
    // (another batch's records may name it: the copy takes a numbered name).
    name = ChooseLifecycleFile(kTimeValidationFileCaption, "", ConservationYearFolder, "*", TimeValidationFileFilter(),
                               TakenFile::Desktop, chosen);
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
        // An XML signed in itself is shown with its signature's check, as a container's document is.
        std::string bytes, error;
        const XmlSignatureCheck check = ReadOutsideFile(path, bytes, error)
                                            ? CheckXmlSignatureOf(bytes, core::GetFileNameOfPath(path))
                                            : XmlSignatureCheck{};
        ShowXmlWithItsStylesheet(path, check.signatures > 0 ? check.checkText : std::string());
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
    signedPath.clear();
    // The record in memory stays the one on the disk: a choice refused or not written leaves it as it was.
    const LifecycleRecord before = CurrentLifecycle;
    if (!ChooseSignedFile() || !RecordSignedFile(recordPath, CurrentLifecycle.Ed_Fs2_File)) {
        CurrentLifecycle = before;
        return false;
    }
    signedPath = YearFolderFilePath(CurrentLifecycle.Ed_Fs2_File);
    return true;
}

}  // namespace einvoice
