/*
 * Holds the print window's shared state and the rules it applies without a window: which model
 * file a slot names, loading a numbered document for output, warning about the seller's data,
 * marking outputs and naming the PDF and the preview image. The window sets PrintWindowMode and
 * PrintWindowModule, and ModelFileOfSlot reads them through EffectiveModelSlot.
 * LoadDocumentForPrint must succeed before MarkDocumentOutput, AutoPdfWanted or the two name
 * builders are called, because all of them read documents::CurrentDocumentHeader.
 */
#include "printing/document_print.h"

#include <algorithm>
#include <array>

#include "archives/archive_model.h"
#include "core/companies.h"
#include "core/company_data.h"
#include "core/file_names.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_store.h"
#include "documents/document_types.h"
#include "documents/line_articles.h"
#include "documents/line_helpers.h"
#include "documents/price_lists.h"
#include "documents/type_parameters.h"
#include "printing/print_options.h"

namespace printing {

int PrintWindowMode = 1;
int PrintWindowModule = 1;
std::string CreatedPdfList;

// Puts back the same values the three globals start with, so the next opening of the window begins
// at print mode and slot 1 with no PDFs listed.
void ResetDocumentPrintState() {
    PrintWindowMode = 1;
    PrintWindowModule = 1;
    CreatedPdfList.clear();
}

// Returns a reference, so a caller that assigns to it changes the name kept in the type's
// parameters.
std::string& PrintModelFileOfSlot(int slot) { return documents::PrintModelFileOfModule(slot); }

int EffectiveModelSlot(int slot) {
    const int sub = documents::CurrentDocumentHeader.REC.TipoDocForn2;
    // Only slot 1 of document type 1 is redirected, and only when the sub-kind is 2 or 10. Every
    // other slot and type passes through unchanged.
    if (slot == 1 && SeparateDeferredInvoiceModels() && documents::CurrentDocumentType == 1 && (sub == 2 || sub == 10))
        return 2;
    return slot;
}

std::string ModelFileOfSlot(int k, bool pdfVariant) {
    // An explicit k is used as given. Only the selected slot goes through EffectiveModelSlot. For
    // example, k = 0 with slot 1 selected on a sub-kind 2 invoice reads slot 2's name.
    const int slot = k < 1 ? EffectiveModelSlot(PrintWindowModule) : k;
    std::string name = core::TrimBlanks(PrintModelFileOfSlot(slot));
    // A blank slot still yields a file name, "Vuoto", which is given the "_Pdf" suffix too when
    // the PDF variant is asked for.
    if (name.empty()) name = "Vuoto";
    return core::PrintModelFileName(name + (pdfVariant ? "_Pdf" : ""));
}

std::string ModelSlotCaption(int slot, const std::string& description) {
    if (!SeparateDeferredInvoiceModels() || documents::CurrentDocumentType != 1 || (slot != 1 && slot != 2))
        return description;
    // Deferred invoices print with slot 2 (EffectiveModelSlot), immediate ones with slot 1.
    const bool deferred = slot == 2;
    // For example, a blank description on slot 2 gives "Modulo Fattura Differita", and "Standard"
    // on slot 1 gives "F.Immediata - Standard".
    if (core::IsBlank(description)) return deferred ? "Modulo Fattura Differita" : "Modulo Fattura Immediata";
    return (deferred ? "F.Differita - " : "F.Immediata - ") + description;
}

bool LoadDocumentForPrint(int number, bool updatePriceList, bool tellChangesSinceBuild) {
    using namespace documents;
    // The number is set before LoadDocument. The loaded key is then compared with it, so a missing
    // number (a gap) returns false even when some record was loaded.
    CurrentDocumentNumber = number;
    if (!LoadDocument() || !IsLiveDocument() || CurrentDocumentKey.NumDoc != number) return false;
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    archives::RecArchivio* recipients = IsSalesDocType() ? archives::ClientsArchive : archives::SuppliersArchive;
    if (recipients) {
        // PElemtr is cleared before the lookup. When the archive has no PE, it stays null instead
        // of keeping the previous document's recipient.
        recipients->PElemtr = nullptr;
        if (recipients->PE) FindDocumentRecipient(*recipients, h.NOMECLIFATT, false);
    }
    CurrentRecipientCode = h.NOMECLIFATT;
    // The document's own day, month and year, narrowed to uint16_t, date the price-list update.
    if (updatePriceList && IsSalesDocType() && UpdatesPriceListAtPrint() && PriceListMode > 0)
        UpdateClientPriceList(h.NOMECLIFATT, uint16_t(h.DGG), uint16_t(h.DMM), uint16_t(h.DAA));
    // The page of a document whose e-invoice was built states the payment of its file: the document or a source
    // changed since the build is told, with what to do.
    if (!tellChangesSinceBuild) return true;
    if (const std::string changed = BuiltEInvoiceNotice(BuiltEInvoiceNoticeAt::Print); !changed.empty())
        core::ShowWarning(changed);
    return true;
}

bool MarkDocumentOutput(int mark) {
    using namespace documents;
    // Production orders are never marked, and they count as a successful write.
    if (IsProductionOrder()) return true;
    // The mark is OR-ed in, so earlier outputs stay recorded. For example, a printed header (1)
    // later sent as PDF (2) holds 3.
    CurrentDocumentHeader.REC.StampatoDoc3 = uint8_t(CurrentDocumentHeader.REC.StampatoDoc3 | mark);
    return SaveDocumentHeader();
}

bool ConfirmPrintedSeller() {
    using core::IsBlank;
    // The three checks run in order, and only the second can stop the print. A blank letterhead
    // warns and returns at once, so the later checks never run for it.
    const std::array<std::string, 9> letterhead = core::LetterheadLines();
    if (std::all_of(letterhead.begin(), letterhead.end(), [](const std::string& l) { return IsBlank(l); })) {
        core::ShowWarning(
            "Il documento viene stampato senza i dati dell'azienda nell'intestazione.\r\n"
            "Inserirli in Utilit\xE0 > Dati Azienda: nella pagina \"Fattura PA\" la denominazione, la "
            "partita IVA e l'indirizzo, oppure nella pagina \"Dati Utente\" le righe dell'intestazione.");
        return true;
    }
    // The page names the seller as the e-invoice does: a seller that is another company's prints that one's VAT
    // number, address and account under this company's name.
    if (const std::string other = core::OtherCompanyOfCurrentSeller(); !other.empty())
        return core::AskYesNoDefaultNo(
            "Il cedente di questa azienda (Partita IVA " + core::TrimBlanks(core::SellerVatNumber) +
            ") \xE8 lo stesso dell'azienda \"" + other +
            "\": il documento ne stamperebbe la partita IVA, l'indirizzo e il conto. Se questa \xE8 un'altra "
            "azienda, scrivere prima i suoi dati in Utilit\xE0 > Dati Azienda, pagina \"Fattura PA\".\r\n"
            "Stampo comunque?");
    // A heading made from the seller's data (no letterhead rows past the first) names no VAT number without one.
    const bool rowsTyped = std::any_of(core::CompanyHeaderLines.begin() + 2, core::CompanyHeaderLines.end(),
                                       [](const std::string& l) { return !IsBlank(l); });
    if (!rowsTyped && IsBlank(core::SellerVatNumber) && IsBlank(core::SellerFiscalCode))
        core::ShowWarning(
            "Il documento viene stampato senza la partita IVA dell'azienda nell'intestazione.\r\n"
            "Inserirla in Utilit\xE0 > Dati Azienda, pagina \"Fattura PA\".");
    return true;
}

bool AutoPdfWanted() {
    using namespace documents;
    if (PrintWindowMode != 1) return false;
    // Mode 1 tests the whole mark byte, not just the printed bit. A document that was only
    // e-mailed (4) therefore gets no automatic PDF.
    return AutoPdfMode == 2 || (AutoPdfMode == 1 && CurrentDocumentHeader.REC.StampatoDoc3 == 0);
}

std::string DocumentPdfFileName() { return documents::BuildDocumentFileName(0) + ".pdf"; }

std::string DocumentPreviewImageName() {
    using namespace documents;
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    // A blank NomeDoc falls back to the name of the header's sub-kind. A typed one is trimmed.
    const std::string kind = core::IsBlank(h.NomeDoc) ? GetDocumentKindName(h.TipoDocForn2) : core::TrimBlanks(h.NomeDoc);
    return kind + " " + core::IntToPlainTextLeadingZero(h.NUM_FATT) + "-" + core::TwoDigitYear(CurrentDocumentYear);
}

}  // namespace printing
