#pragma once
// The invoices an e-invoice links to in "Dati Fatture Collegate" (a credit note to the invoices it corrects):
// every row of the grid that names a document, wherever it stands among blank rows; and, in a build, a
// link to an invoice this program's archive does not hold, told as a warning.
#include <string>
#include <vector>

#include "einvoice/form_state.h"

namespace einvoice {

struct LinkedInvoice {
    int row = 0;         // of the grid, from 1
    std::string number;  // "N. documento", trimmed
    std::string date;    // "Data", trimmed (may be blank)
};
// The rows of "Dati Fatture Collegate" that name a document; none while the section is not ticked.
std::vector<LinkedInvoice> LinkedInvoicesOf(const EInvoiceFormData& form);
// The item of the document types that is a credit note: "TD04  nota di credito".
inline constexpr int kCreditNoteTypeItem = 3;
// Whether the window's document type is a credit note (TD04).
bool IsCreditNoteForm(const EInvoiceFormData& form);
// The build's warnings for the links whose invoice the archive of this document's type does not hold, in the
// year of the date typed (or, without one, this document's year and the one before), or holds with another
// date, or could not be read. The file is built all the same: the invoice may come from before this program.
void WarnOfUnknownLinkedInvoices(const EInvoiceFormData& form);

}  // namespace einvoice
