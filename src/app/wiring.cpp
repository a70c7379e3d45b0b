#include "app/wiring.h"

#include <string>

#include "archives/archive_hooks.h"
#include "archives/archive_model.h"
#include "archives/ui/tform_categ.h"
#include "archives/ui/tform_inser_entries.h"
#include "archives/ui/tform_riccat.h"
#include "archives/ui/tform_ricer.h"
#include "core/companies.h"
#include "core/system_settings.h"
#include "core/ui/company_windows.h"
#include "core/ui/table_window.h"
#include "core/ui/tform_password.h"
#include "core/ui/window_entries.h"
#include "core/users.h"
#include "documents/document_store.h"
#include "documents/document_summary.h"
#include "documents/document_totals.h"
#include "documents/ledgers.h"
#include "documents/line_articles.h"
#include "documents/line_editing.h"
#include "documents/line_helpers.h"
#include "documents/type_parameters.h"
#include "documents/ui/editing_session.h"
#include "einvoice/built_einvoice.h"
#include "einvoice/fill_from_document.h"
#include "einvoice/form_state.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/deleted_einvoices.h"
#include "einvoice/staged_build.h"
#include "einvoice/ui/einvoice_entries.h"
#include "printing/model_field_slots.h"
#include "printing/print_model.h"
#include "printing/renderer.h"
#include "admin/ui/admin_entries.h"
#include "documents/ui/tform_creasc.h"
#include "documents/ui/tform_mfat3.h"
#include "printing/ui/grid_print.h"
#include "printing/ui/info_pane.h"
#include "printing/ui/printer_device.h"
#include "printing/ui/printing_entries.h"

namespace app {

namespace {

// The counterpart search of a document: one element, no whole-archive choice, "Nuovo" offered.
bool SearchDocumentRecipient(archives::RecArchivio& archive, const std::string& title) {
    return archives::SearchArchive(archive, title, true, false, true);
}

// The core's engine reaching its windows and the documents subsystem.
void WireCore() {
    core::SetLoginDialogFunction(core::ShowLoginWindow);
    core::CompanyChoiceWindow = core::ShowCompanyChoiceWindow;
    core::CompanyEntryWindow = core::ShowCompanyEntryWindow;
    // The settings load recomputes the line columns' order after reading them.
    core::ApplyLineColumnOrderHook = &documents::ApplyLineColumnOrder;
}

void WireArchives() {
    // A stock change typed in the element editor writes a warehouse-journal movement.
    archives::ArchiveServices.RecordStockAdjustment = documents::RecordStockAdjustment;
    // "Modifica" on a category table in the shared table window opens the category editor.
    core::SetCategoryEditorHook(archives::EditCategories);
    // A field deleted, added or moved: the print models' slots that print fields by number follow.
    archives::ArchiveServices.PrintModelFields = printing::ModelFieldSlotsKeeper();
}

void WireDocuments() {
    using namespace documents;
    // The counterpart of a document is chosen in the archives' search window.
    RecipientSearchHook = SearchDocumentRecipient;
    LoadModelHeader2NamesHook = printing::LoadModelHeader2Names;
    // "Salva e Stampa" and "Stampa" of the editing session open the document print window.
    EditorOutputs.OpenDocumentPrint = printing::OpenDocumentPrint;
    // The editor's fourth page is the e-invoice window; "Firma digitale" saves and opens the launcher.
    EditorOutputs.OpenEInvoiceFormFromEditor = einvoice::OpenEInvoiceFormFromEditor;
    EditorOutputs.OpenSignSendLauncher = [](uint8_t mode) { return einvoice::OpenSignSendLauncher(mode); };
    // What the e-invoice page made is staged: the save promotes it (its note written first), a session
    // left unsaved discards it, a document renumbered or redated has its file set aside.
    EditorOutputs.NoteEInvoiceBeforeSave = einvoice::NoteStagedBuildBeforeSave;
    EditorOutputs.SettleEInvoiceOfSession = einvoice::SettleEInvoiceOfEditedDocument;
    EditorOutputs.EInvoiceBuiltInSession = einvoice::StagedBuildComplete;
    // A document saved as new takes its recipient's codes and way of paying as they are now.
    EditorOutputs.CopiedEInvoiceState = einvoice::RecipientCopiesRetaken;
    // A deleted document's e-invoice (record, file, names) goes with it.
    TakeAwayWhatDeletedDocumentsMade = einvoice::TakeAwayEInvoicesOfDeletedDocuments;
    // The e-invoice summary's three life-cycle columns come from each document's record.
    SummaryServices.GetEInvoiceLifecycleStatus = einvoice::GetEInvoiceLifecycleStatus;
    // The printed document states the payment its e-invoice carries.
    DocumentPaymentHook = einvoice::DescribeDocumentPayment;
    // A built e-invoice is compared with its document and its sources at the save and the print.
    BuiltEInvoiceNoticeHook = einvoice::BuiltEInvoiceNoticeOfCurrentDocument;
    // A printed credit note names the invoices its e-invoice data link it to.
    CorrectedInvoicesHook = einvoice::DescribeCorrectedInvoices;
    // Whether the withholding takes the contribution depends on the fund type of the e-invoice data.
    ContributionWithholdingHook = einvoice::IsDocumentContributionWithheld;
    // A document that names no fund type keeps the one the defaults named when its totals took it.
    DefaultFundTypeHook = einvoice::DefaultPensionFundType;
    // Totals worked out again by the e-invoice window (its fund type): the lines window's due dates follow.
    DueDatesFollowTotalsHook = RecomputeDueDatesIfAllowed;
}

}  // namespace

void WireWindowEntries() {
    core::WindowEntries.PrintGrid = printing::PrintGrid;
    core::WindowEntries.BuildDueDateCode = documents::BuildDueDateCode;
    core::WindowEntries.ShowLogViewer = admin::ShowLogViewer;
    core::WindowEntries.LoadFormHelpPage = printing::LoadFormHelpPage;
}

void WireModules() {
    WireCore();
    WireWindowEntries();
    WireArchives();
    WireDocuments();
    printing::SetPrinterDeviceProvider(printing::NewSystemPrinterJob);
}

void UnwireModules() {
    core::SetLoginDialogFunction(nullptr);
    core::CompanyChoiceWindow = nullptr;
    core::CompanyEntryWindow = nullptr;
    core::ApplyLineColumnOrderHook = nullptr;
    archives::ArchiveServices = archives::ArchiveServiceHooks{};
    core::SetCategoryEditorHook(nullptr);
    core::WindowEntries = core::HigherWindowEntries{};
    documents::RecipientSearchHook = nullptr;
    documents::LoadModelHeader2NamesHook = nullptr;
    documents::ResetEditorOutputRoutines();
    documents::SummaryServices = documents::SummaryServiceHooks{};
    documents::DocumentPaymentHook = nullptr;
    documents::BuiltEInvoiceNoticeHook = nullptr;
    documents::CorrectedInvoicesHook = nullptr;
    documents::ContributionWithholdingHook = nullptr;
    documents::DefaultFundTypeHook = nullptr;
    documents::DueDatesFollowTotalsHook = nullptr;
    documents::TakeAwayWhatDeletedDocumentsMade = nullptr;
    printing::SetPrinterDeviceProvider(nullptr);
}

}  // namespace app
