#pragma once
// Description lines such as "DDT N. 125 del 12/03/2018", written when delivery notes are invoiced,
// become rows of the delivery-note grid (number, date, the invoice lines each note covers). The work
// is done on a copy of the document's lines, the copy that feeds the builder: opening the e-invoice
// data never changes the document itself.
#include <string>

#include "einvoice/form_state.h"

namespace documents {
struct ARTC;
}

namespace einvoice {

// A copy of a line list (nodes newly allocated, article links kept); free it with FreeLineCopy.
documents::ARTC* CopyDocumentLines(const documents::ARTC* head);
void FreeLineCopy(documents::ARTC*& head);

// True for a line that refers to a delivery note (no article code, VAT code 0, description
// beginning "DDT N." or "DOC N." after upper-casing and collapsing blanks).
bool IsDdtReferenceLine(const documents::ARTC& line);
// The number and the date of a reference description, cut as the stored text gives them.
void ParseDdtReference(const std::string& description, std::string& number, std::string& date);

// Fills `StringGrid_218` from the reference lines of the list and merges description-only lines
// when `CheckBox4_Parm` is ticked; removes lines from the list given (a copy). Sets
// `EInvoiceLinesChanged` whenever the list changed.
void ImportDdtReferences(EInvoiceFormData& form, documents::ARTC*& head);

}  // namespace einvoice
