#pragma once
// The amounts a printed document shows between its lines and its total that the document's header does
// not hold as such, worked out so that the page adds up: the sum of the lines' amounts as they print, the
// header's discounts in money (one amount per VAT rate or nature, as the electronic invoice carries them),
// the charges that enter the totals, and what rounding adds between those items and the document's total.
// Down the page: goods - discount + charges + VAT + rounding = the document's total.
//
// The page adds up as it reads: the VAT summary on the left; on the right the goods, discount on the total, charges
// (rounded once by documents::RoundedCharge), contribution and stamp duty with their VAT, the VAT, the rounding
// (what is left between the items and the total), the document's total (documents::GrossDocumentTotal, the
// e-invoice's ImportoTotaleDocumento), then withholding, split-payment VAT and a deducted contribution down to the
// amount to pay. Each optional row has a label slot that prints only beside its amount (header slots 37-39, totals
// slots 44-55). The row of the amounts outside VAT (totals slot 50) is labelled by the nature the VAT table gives
// codes 0 and 100 ("Bolli (N1)"), "Non soggetto" when they name none or different ones (documents::NotSubjectLabel).
#include "documents/current_document.h"

namespace printing {

struct PrintedTotals {
    double goods = 0;     // the lines' amounts, net of VAT, each rounded as it prints
    double discount = 0;  // the header's discounts (positive when taken off)
    double charges = 0;   // transport, other charges, stamp duty and a contribution added to the taxable amounts
    double rounding = 0;  // the document's total less all of the above and the VAT
};
// Of the current document, with its totals as last computed.
PrintedTotals ComputePrintedTotals();

}  // namespace printing
