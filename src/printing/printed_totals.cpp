#include "printing/printed_totals.h"

#include <vector>

#include "core/number_format.h"
#include "core/program_values.h"
#include "documents/document_totals.h"
#include "documents/printed_discounts.h"

namespace printing {

namespace {

double ToCents(double amount, const documents::TotalsSettings& s) {
    return core::RoundByTypeCode(s.totalsFormatCode, true, amount);
}

}  // namespace

PrintedTotals ComputePrintedTotals() {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    const documents::Rec_TestFatt2v& h = documents::CurrentDocumentHeader.REC;
    PrintedTotals totals;
    for (const documents::ARTC* node = documents::CurrentDocumentLines; node; node = node->Pasucc) {
        const documents::Rec_DettFatt2v& l = node->REC;
        // A gift prints no amount, but its value is in its rate's taxable amount and discounted with it.
        if (core::IsZero(l.PRZ) || documents::IsGiftLine(l.DSCR, settings)) continue;
        totals.goods += core::RoundByTypeCode(settings.amountFormatCode, true,
                                              documents::PrintedLineAmount(l, true, false, settings));
    }
    for (const documents::HeaderCharge& c : documents::HeaderCharges(h, settings)) totals.charges += c.amount;
    totals.goods = ToCents(totals.goods, settings);
    totals.charges = ToCents(totals.charges, settings);
    totals.discount = documents::PrintedHeaderDiscount(h, documents::CurrentDocumentLines, settings);
    totals.rounding = ToCents(
        documents::GrossDocumentTotal(h, settings) - (totals.goods - totals.discount + totals.charges + h.TOT_IMPOSTA),
        settings);
    return totals;
}

}  // namespace printing
