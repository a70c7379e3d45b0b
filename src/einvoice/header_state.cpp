#include "einvoice/header_state.h"

#include "core/messages.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "einvoice/fill_from_document.h"

namespace einvoice {

size_t EInvoiceStateExcess(const std::string& state) {
    // Measured on a copy of the header with the new state: the other texts of the stream count too.
    documents::Rec_TestFatt2v header = documents::CurrentDocumentHeader.REC;
    header.sFattutaPa = state;
    const size_t length = documents::BuildHeaderTextStream(header).size();
    return length > documents::HeaderStreamMax ? length - documents::HeaderStreamMax : 0;
}

bool StoreEInvoiceFormState(const EInvoiceFormData& form, bool& changed) {
    changed = false;
    EInvoiceFormData kept = form;
    LeaveSellerAccountBlank(kept);
    const std::string state = BuildEInvoiceFormState(kept);
    const size_t excess = EInvoiceStateExcess(state);
    if (excess > 0) {
        core::ShowErrorT("I dati della Fattura Elettronica non entrano nel documento: superano di " +
                         std::to_string(excess) + " caratteri lo spazio disponibile nella testata (" +
                         std::to_string(documents::HeaderStreamMax) +
                         " caratteri insieme ai dati del destinatario e alle risposte).\n"
                         "Ridurre le righe delle tabelle (pagamenti, documenti collegati, allegati) o i testi "
                         "pi\xF9 lunghi e riprovare: i dati non sono stati registrati nel documento.");
        return false;
    }
    std::string& stored = documents::CurrentDocumentHeader.REC.sFattutaPa;
    // A document saved while its rows held the seller's account itself says the same: no change to save.
    changed = stored != state && stored != BuildEInvoiceFormState(form);
    if (changed) stored = state;
    return true;
}

}  // namespace einvoice
