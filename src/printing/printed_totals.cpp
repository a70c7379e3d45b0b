#include "printing/printed_totals.h"

#include <vector>

#include "core/number_format.h"
#include "core/program_values.h"
#include "documents/document_totals.h"
#include "documents/printed_discounts.h"

namespace printing {

namespace {

double ToCents(double amount) { return core::RoundByTypeCode(documents::GetTotalsFormatCode(), true, amount); }

}  // namespace

PrintedTotals ComputePrintedTotals() {
    const documents::Rec_TestFatt2v& h = documents::CurrentDocumentHeader.REC;
    PrintedTotals totals;
    for (const documents::ARTC* node = documents::CurrentDocumentLines; node; node = node->Pasucc) {
        const documents::Rec_DettFatt2v& l = node->REC;
        // A gift prints no amount, but its value is in its rate's taxable amount and discounted with it.
        if (core::IsZero(l.PRZ) || documents::IsGiftLine(l.DSCR)) continue;
        totals.goods +=
            core::RoundByTypeCode(documents::GetAmountFormatCode(), true, documents::PrintedLineAmount(l, true, false));
    }
    for (const documents::HeaderCharge& c : documents::HeaderCharges(h)) totals.charges += c.amount;
    totals.goods = ToCents(totals.goods);
    totals.charges = ToCents(totals.charges);
    totals.discount = documents::PrintedHeaderDiscount();
    totals.rounding =
        ToCents(documents::GrossDocumentTotal() - (totals.goods - totals.discount + totals.charges + h.TOT_IMPOSTA));
    return totals;
}

}  // namespace printing
