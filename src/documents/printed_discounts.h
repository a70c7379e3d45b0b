#pragma once
// The document's discounts in money as its printed page shows them: a line's amount as it prints, the
// charges of the header by VAT code, and the header's discounts worked out per rate or nature from what
// the VAT summary holds, so that the totals (`TOT_SCONTOF`), the lines window and the page give the same
// figure to the cent.
#include <vector>

#include "documents/current_document.h"

namespace documents {

// A line's amount as it prints, before the header's discounts: the amount the document's totals take for
// it (its price rounded as prices are, times its quantity and, when `discounted`, its own discounts,
// rounded as amounts are). With prices that include VAT the client's amount is worked out first and the
// VAT is taken out of it; `withVat` gives the amount with its VAT.
// Under the document's settings.
double PrintedLineAmount(const Rec_DettFatt2v& line, bool discounted, bool withVat, const TotalsSettings& settings);

// A charge of the header as the totals add it to the summary of its VAT code.
struct HeaderCharge {
    double vatCode = 0;
    double amount = 0;
};
// Transport, other charges, stamp duty (never subject to VAT) and a contribution added to the taxable amounts.
std::vector<HeaderCharge> HeaderCharges(const Rec_TestFatt2v& header, const TotalsSettings& settings);

// The header's discounts of a document in money, with its totals as last computed (positive when
// taken off): per rate, and for the not-subject amounts together, what the lines and charges do not explain
// of its taxable amount, to the cent. 0 without a header discount.
double PrintedHeaderDiscount(const Rec_TestFatt2v& header, const ARTC* lines, const TotalsSettings& settings);
// The lines' own discounts in money: per line the amount undiscounted less the amount discounted, each as it
// prints.
double PrintedLineDiscounts(const ARTC* lines, const TotalsSettings& settings);

}  // namespace documents
