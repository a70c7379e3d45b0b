#include "app/wiring.h"

#include <QCheckBox>
#include <string>

#include "admin/backup.h"
#include "admin/ui/admin_entries.h"
#include "archives/archive_model.h"
#include "archives/categories.h"
#include "archives/ui/tform_arnote.h"
#include "archives/ui/tform_categ.h"
#include "archives/ui/tform_inser_entries.h"
#include "archives/ui/tform_riccat.h"
#include "archives/ui/tform_ricer.h"
#include "core/service_hooks.h"
#include "core/ui/company_windows.h"
#include "core/ui/tform_password.h"
#include "documents/bills_of_materials.h"
#include "documents/current_document.h"
#include "documents/document_services.h"
#include "documents/editing_state.h"
#include "documents/ledgers.h"
#include "documents/line_articles.h"
#include "documents/line_editing.h"
#include "documents/numbering.h"
#include "documents/price_lists.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_mfat1.h"
#include "documents/ui/tform_mfat3.h"
#include "documents/ui/tform_mfat3_hooks.h"
#include "documents/document_summary.h"
#include "documents/ui/editing_session.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/lifecycle_files.h"
#include "printing/print_model.h"
#include "printing/ui/printer_device.h"
#include "printing/ui/printing_entries.h"

namespace app {

namespace {

// The counterpart search of a document: one element, no whole-archive choice, "Nuovo" offered.
bool SearchDocumentRecipient(archives::RecArchivio& archive, const std::string& title) {
    return archives::SearchArchive(archive, title, true, false, true);
}

void WireArchives() {
    archives::SetArchiveSearchHook([](archives::RecArchivio& archive, const std::string& title, bool singleOnly,
                                      bool offerWhole, bool offerNew) {
        return archives::SearchArchive(archive, title, singleOnly, offerWhole, offerNew);
    });
    // The element editor's search-groups field picks its group in the groups window.
    archives::SetSearchGroupsHook(archives::AssignSearchGroup);
    // "Modifica" on a category table in the shared table window opens the category editor.
    archives::RegisterCategoryEditorInTableWindow();
}

void WireEditingSession() {
    using namespace documents;
    EditingHooks.SearchArchive = SearchDocumentRecipient;
    // With the name fall-back and the offer to search: a counterpart deleted from the archive is
    // found again by its stored name or chosen anew.
    EditingHooks.FindDocumentRecipient = [](archives::RecArchivio& archive, int32_t code) {
        FindDocumentRecipient(archive, code, true);
        return archive.PElemtr;
    };
    EditingHooks.ShowRecordNotes = [](const std::string& notes) {
        if (!CounterpartArchive) return;
        std::string result;
        archives::ShowRecordNotes(CurrentDocumentHeader.REC.DestFattNom1, notes, *CounterpartArchive,
                                  CurrentRecipientCode, true, result);
    };
    RecipientSearchHook = SearchDocumentRecipient;
}

void WireLinesWindow() {
    using namespace documents;
    LinesWindow.ShowLinesPage = [](int& page, bool hasQuestions, bool questionsInLines) {
        int32_t p = page;
        ShowLinesPage(p, hasQuestions, questionsInLines);
        page = p;
    };
    LinesWindow.PrepareLinesWindow = [] { PrepareLinesWindow(); };
    LinesWindow.LineListToGrid = [](bool full) { LineListToGrid(full); };
    LinesWindow.ReadLinesGrid = [] { ReadLinesGrid(); };
    LinesWindow.LoadCounterpartVatSetting = [] { LoadCounterpartVatSetting(); };
    LinesWindow.RecomputeDueDatesIfAllowed = [] { RecomputeDueDatesIfAllowed(); };
    LinesWindow.ApplyLineColumnOrder = [] { ApplyLineColumnOrder(); };
    LinesWindow.FillLinesQuestionGrid = [] { FillLinesQuestionGrid(); };
    LinesWindow.ReadLinesQuestionGrid = [] { ReadLinesQuestionGrid(); };
    // The lines window clears its open mark itself when its modal showing ends, and the questions of
    // the "Testata 2" tab are not in the window yet: those keep their stand-ins.
}

// What the lines window asks of the session: its globals and the header window's routines.
void WireLinesSession() {
    using namespace documents;
    LinesSession.IsDocumentModified = [] { return DocumentModified; };
    LinesSession.SetDocumentModified = [](bool modified) { DocumentModified = modified; };
    LinesSession.HeaderCaptionText = [] { return HeaderCaptionText; };
    // True when reading the header moved the document date (the year rule, or a date typed since the
    // header was last read): the instalments then take new dates.
    LinesSession.ReadHeaderForm = [](bool full, bool warnYear) {
        const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        const int32_t before[3] = {h.DGG, h.DMM, h.DAA};
        ReadHeaderForm(full, warnYear);
        return before[0] != h.DGG || before[1] != h.DMM || before[2] != h.DAA;
    };
    LinesSession.UpdateDocEditable = [] { UpdateDocEditable(); };
    LinesSession.TickHeaderModifyBox = [] { HeaderWindow().CheckBox6->setChecked(true); };
    // The calculator of the accessories: the result only when "Riporta" brought one back.
    LinesSession.RunCalculator = [](const std::string& start, bool returning) {
        std::string result;
        return admin::RunCalculator(start, returning, result) ? result : std::string();
    };
    FindArticleHook = [](const std::string& text, int mode) { return FindArticle(text, mode); };
}

// The backup at start, at exit and at the set time, the integrity check at start, the log viewer of
// the access log, and the workstation tab that the start check opens when another workstation uses this
// one's code.
void WireAdministration() {
    core::Services.RunPeriodicBackup = [](bool startedByUser) { admin::RunPeriodicBackup(startedByUser); };
    core::Services.ShowIntegrityCheck = admin::ShowIntegrityCheck;
    core::Services.ShowLogViewer = admin::ShowLogViewer;
    core::Services.ShowSystemSettings = admin::ShowSystemSettings;
}

}  // namespace

void WireModules() {
    WireAdministration();
    core::InstallLoginWindow();
    core::InstallCompanyWindows();
    documents::RegisterDocumentServices();
    WireArchives();
    WireEditingSession();
    WireLinesWindow();
    WireLinesSession();
    documents::LoadModelHeader2NamesHook = printing::LoadModelHeader2Names;
    printing::InstallPrinterDevice();
    // "Salva e Stampa" and "Stampa" of the editing session open the document print window.
    documents::EditorOutputs.OpenDocumentPrint = printing::OpenDocumentPrint;
    // The editor's fourth page is the e-invoice window; "Firma digitale" saves and opens the launcher.
    documents::EditorOutputs.OpenEInvoiceFormFromEditor = einvoice::OpenEInvoiceFormFromEditor;
    documents::EditorOutputs.OpenSignSendLauncher = [](uint8_t mode) { return einvoice::OpenSignSendLauncher(mode); };
    // The life cycle: phase 1 after a build, the signed file chosen by the user, the life-cycle window.
    einvoice::InstallLifecycleServices();
    // The e-invoice summary's three life-cycle columns come from each document's record.
    documents::SummaryServices.GetEInvoiceLifecycleStatus = einvoice::GetEInvoiceLifecycleStatus;
}

}  // namespace app
