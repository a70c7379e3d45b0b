#pragma once
// The value each header, detail and totals slot of a print model prints for the current document, and
// the alignment a slot takes when its own code chooses none. Texts are trimmed.
#include <string>

#include "documents/current_document.h"

namespace printing {

enum class SlotAlignment { Left = 0, Right = 1, Centre = 2 };

std::string HeaderSlotValue(int n);
// `lineHasValue` is false for gift lines: their amounts print empty. With `accumulate` false the
// running subtotal sums and the ditto memory are left alone (used to probe a row for annotations).
std::string DetailSlotValue(int n, documents::ARTC& line, bool lineHasValue, bool accumulate = true);
std::string TotalsSlotValue(int n);

SlotAlignment HeaderDefaultAlignment(int n);
SlotAlignment DetailDefaultAlignment(int n);
SlotAlignment TotalsDefaultAlignment(int n);

// GiftVatDifference: the document's total tax minus the four printed slot taxes; "present" when it
// is not zero. Computed once per rendering, before the rows.
void ComputeGiftVatDifference();
// Reads the natures the document's built e-invoice states, which its page prints (once per rendering).
void ReadStatedNatures();

// The printed number of the current document with the model's digits, year, series and "N. ".
std::string PrintedDocumentNumber();
// Unit price of a line as printed: VAT added or removed as the model and the document's side ask,
// rounded with the price code.
double PrintedUnitPrice(const documents::Rec_DettFatt2v& line);

}  // namespace printing
