/*
 * Lists each hook that joins one module to another, with its name, whether it is required or
 * optional, the connection it makes, and a test for whether it is installed. MissingRequiredHooks
 * walks the list and returns the names of required hooks whose test fails. Each test reads its
 * global when it is called, not when the table is built, so a check reflects the hooks installed
 * up to that moment. The two optional entries explain in their text why their absence is
 * tolerated, and they are never reported.
 */
#include "app/hook_table.h"

#include "archives/archive_hooks.h"
#include "archives/ui/tform_inser_entries.h"
#include "core/companies.h"
#include "core/system_settings.h"
#include "core/ui/table_window.h"
#include "core/ui/window_entries.h"
#include "core/users.h"
#include "documents/document_store.h"
#include "documents/document_summary.h"
#include "documents/document_totals.h"
#include "documents/line_articles.h"
#include "documents/line_editing.h"
#include "documents/line_helpers.h"
#include "documents/type_parameters.h"
#include "documents/ui/editing_session.h"
#include "printing/renderer.h"

namespace app {

// The std::function members that are not hooks between modules stay out of the table: callbacks of one
// widget or one call (`core::RadioGroup::onChanged`, the summary grid's `m_style`, the print preview's
// click `m_action`, `documents::TotalAssignment::pickLine`) and the tests' observers
// (`TForm1::CommandObserver`, `core::NotAvailableObserver`).
const std::vector<HookSlot>& HookSlots() {
    // A function-local static, built once on the first call and thread-safe under C++11. The
    // lambdas capture nothing and hold no state, so building the table before any module installs
    // its hooks is harmless. Most entries test a std::function by its bool conversion;
    // ApplyLineColumnOrderHook is compared with nullptr, and three entries use a module's own
    // Has... function instead of a lambda.
    static const std::vector<HookSlot> table = {
        {"core::LoginDialogFunction", HookNeed::Required, "users engine -> the login window",
         core::HasLoginDialogFunction},
        {"core::CategoryEditorHook", HookNeed::Required,
         "core's table window -> the archives' category editor (\"Modifica\" on a category table)",
         core::HasCategoryEditorHook},
        {"core::WindowEntries.PrintGrid", HookNeed::Required,
         "core's table window -> printing's grid print (\"Stampa\")",
         [] { return bool(core::WindowEntries.PrintGrid); }},
        {"core::WindowEntries.BuildDueDateCode", HookNeed::Required,
         "core's table window -> the documents' due-date code builder (\"Scadenze\")",
         [] { return bool(core::WindowEntries.BuildDueDateCode); }},
        {"core::WindowEntries.ShowLogViewer", HookNeed::Required,
         "core's users window -> administration's log viewer (the access log)",
         [] { return bool(core::WindowEntries.ShowLogViewer); }},
        {"core::WindowEntries.LoadFormHelpPage", HookNeed::Required,
         "settings, document parameters and lines windows -> printing's information pane pages",
         [] { return bool(core::WindowEntries.LoadFormHelpPage); }},
        {"core::CompanyChoiceWindow", HookNeed::Required, "companies engine -> the company list window",
         [] { return bool(core::CompanyChoiceWindow); }},
        {"core::CompanyEntryWindow", HookNeed::Required, "companies engine -> the company data window",
         [] { return bool(core::CompanyEntryWindow); }},
        {"core::ApplyLineColumnOrderHook", HookNeed::Optional,
         "settings load -> documents' line column order; the editing session and the line history recompute "
         "the order themselves before they use it",
         [] { return core::ApplyLineColumnOrderHook != nullptr; }},
        {"archives::ArchiveServices.RecordStockAdjustment", HookNeed::Required,
         "element editor (archives) -> the documents' warehouse journal",
         [] { return bool(archives::ArchiveServices.RecordStockAdjustment); }},
        {"documents::RecipientSearchHook", HookNeed::Required,
         "documents engine -> the archives' search window (choosing a counterpart)",
         [] { return bool(documents::RecipientSearchHook); }},
        {"documents::LoadModelHeader2NamesHook", HookNeed::Required,
         "type parameters (documents) -> printing's reading of a model's \"Testata 2\" labels",
         [] { return bool(documents::LoadModelHeader2NamesHook); }},
        {"documents::SummaryServices.GetEInvoiceLifecycleStatus", HookNeed::Required,
         "document summary (documents) -> the e-invoice life-cycle record",
         [] { return bool(documents::SummaryServices.GetEInvoiceLifecycleStatus); }},
        {"documents::ContributionWithholdingHook", HookNeed::Required,
         "document totals (documents) -> the pension fund type of the e-invoice data (is the contribution "
         "withheld on)",
         [] { return bool(documents::ContributionWithholdingHook); }},
        {"documents::DefaultFundTypeHook", HookNeed::Required,
         "document totals (documents) -> the fund type of the e-invoice defaults (kept by a document naming none)",
         [] { return bool(documents::DefaultFundTypeHook); }},
        {"documents::DueDatesFollowTotalsHook", HookNeed::Optional,
         "e-invoice window (documents' totals worked out again for its fund type) -> the lines window's due "
         "dates; without the lines window there are no due dates being edited to follow",
         [] { return bool(documents::DueDatesFollowTotalsHook); }},
        {"documents::EditorOutputs.OpenEInvoiceFormFromEditor", HookNeed::Required,
         "editing session (documents) -> the e-invoice window",
         [] { return bool(documents::EditorOutputs.OpenEInvoiceFormFromEditor); }},
        {"documents::EditorOutputs.OpenDocumentPrint", HookNeed::Required,
         "editing session and summary (documents) -> the document print window",
         [] { return bool(documents::EditorOutputs.OpenDocumentPrint); }},
        {"documents::EditorOutputs.OpenSignSendLauncher", HookNeed::Required,
         "editing session and summary (documents) -> the e-invoice signature and sending launcher",
         [] { return bool(documents::EditorOutputs.OpenSignSendLauncher); }},
        {"documents::EditorOutputs.NoteEInvoiceBeforeSave", HookNeed::Required,
         "editing session (documents) -> the note that lets a stop after the save finish what the e-invoice "
         "page staged",
         [] { return bool(documents::EditorOutputs.NoteEInvoiceBeforeSave); }},
        {"documents::EditorOutputs.EInvoiceBuiltInSession", HookNeed::Required,
         "editing session (documents) -> whether the e-invoice page built a file only a save keeps (the question "
         "on leaving says so)",
         [] { return bool(documents::EditorOutputs.EInvoiceBuiltInSession); }},
        {"documents::EditorOutputs.SettleEInvoiceOfSession", HookNeed::Required,
         "editing session (documents) -> what the e-invoice page made for a document, at the session's end",
         [] { return bool(documents::EditorOutputs.SettleEInvoiceOfSession); }},
        {"documents::EditorOutputs.CopiedEInvoiceState", HookNeed::Required,
         "editing session's save as new (documents) -> the recipient's copies in the e-invoice data, as its archive "
         "gives them now",
         [] { return bool(documents::EditorOutputs.CopiedEInvoiceState); }},
        {"documents::TakeAwayWhatDeletedDocumentsMade", HookNeed::Required,
         "document deletion (administration, through documents) -> the e-invoice records, files and names of "
         "the deleted documents",
         [] { return bool(documents::TakeAwayWhatDeletedDocumentsMade); }},
        {"documents::DocumentPaymentHook", HookNeed::Required,
         "document print (printing, through documents) -> the payment the e-invoice data give",
         [] { return bool(documents::DocumentPaymentHook); }},
        {"documents::BuiltEInvoiceNoticeHook", HookNeed::Required,
         "editing session's save and document print (documents, printing) -> the built e-invoice compared with the "
         "document and its sources",
         [] { return bool(documents::BuiltEInvoiceNoticeHook); }},
        {"documents::CorrectedInvoicesHook", HookNeed::Required,
         "document print and save (documents) -> the invoices a credit note's e-invoice data link it to",
         [] { return bool(documents::CorrectedInvoicesHook); }},
        {"printing::PrinterDeviceProvider", HookNeed::Required, "renderer (printing) -> the system printer",
         printing::HasPrinterDeviceProvider},
    };
    // The same table is returned by reference on every call, so its entries stay valid for the
    // life of the program.
    return table;
}

// Returns names in table order, so the report lists missing hooks in the same order every time.
std::vector<std::string> MissingRequiredHooks() {
    std::vector<std::string> missing;
    for (const HookSlot& slot : HookSlots())
        if (slot.need == HookNeed::Required && !slot.installed()) missing.push_back(slot.name);
    // An empty result means every required hook is installed.
    return missing;
}

}  // namespace app
