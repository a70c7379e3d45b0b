#include "printing/printed_totals.h"

#include <array>
#include <cmath>
#include <vector>

#include "core/number_format.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "documents/document_totals.h"

namespace printing {

namespace {

bool IsNotSubjectCode(double code) { return code == 0 || code == 100; }

double ToCents(double amount) { return core::RoundByTypeCode(core::DocumentTotalsFormatCode, true, amount); }

// A charge of the header as the totals add it to the summary of its VAT code.
struct HeaderCharge {
    double vatCode = 0;
    double amount = 0;
};

std::vector<HeaderCharge> HeaderCharges(const documents::Rec_TestFatt2v& h) {
    std::vector<HeaderCharge> charges;
    if (core::IsNonZero(h.TrasportoDoc))
        charges.push_back({h.IVATRASP, documents::RoundedCharge(h.TotTrasportoDoc)});
    charges.push_back({h.IVAVARIE, documents::RoundedCharge(h.SPEVARIE)});
    charges.push_back({0, documents::RoundedCharge(h.SPEBOLLI)});  // stamp duty is never subject to VAT
    if (h.PercContrb3 > 0) charges.push_back({h.IvaContrb3, h.TotaleContrb});
    return charges;
}

}  // namespace

double PrintedLineAmount(const documents::Rec_DettFatt2v& line, bool discounted, bool withVat) {
    if (core::IsZero(line.PRZ)) return 0;
    const double lineFactor = discounted ? documents::DiscountFactor(line.SC1, line.SC2, line.SC_3) : 1;
    const double vatFactor = core::GetVatFactorOfCode(line.IVA3);
    if (documents::ArePricesVatInclusive()) {
        const double gross = documents::NetOfAmount(line.QTA1 * line.PRZ, lineFactor, 1);
        return withVat ? gross : gross / vatFactor;
    }
    const double net = documents::NetOfAmount(line.QTA1 * documents::LineNetPrice(line), lineFactor, 1);
    return withVat ? net * vatFactor : net;
}

PrintedTotals ComputePrintedTotals() {
    const documents::Rec_TestFatt2v& h = documents::CurrentDocumentHeader.REC;
    PrintedTotals totals;
    const bool headerDiscount = std::fabs(documents::StoredHeaderDiscountFactor() - 1) > 1e-12;
    // Per slot of the VAT summary, and for the not-subject codes together: the lines' amounts before the
    // header's discounts, unrounded, as the summary's taxable amounts were made of them.
    std::array<double, documents::VatSlotCount> slotLines{};
    double notSubjectLines = 0;
    for (const documents::ARTC* node = documents::CurrentDocumentLines; node; node = node->Pasucc) {
        const documents::Rec_DettFatt2v& l = node->REC;
        if (core::IsZero(l.PRZ)) continue;
        const double amount = PrintedLineAmount(l, true, false);
        // A gift prints no amount, but its value is in its rate's taxable amount and discounted with it.
        if (!documents::IsGiftLine(l.DSCR)) totals.goods += core::RoundByTypeCode(core::AmountFormatCode, true, amount);
        if (IsNotSubjectCode(l.IVA3)) {
            notSubjectLines += amount;
            continue;
        }
        for (size_t i = 0; i < slotLines.size(); ++i) {
            if (h.ALQ_IVA[i] == l.IVA3) {
                slotLines[i] += amount;
                break;
            }
        }
    }
    const std::vector<HeaderCharge> charges = HeaderCharges(h);
    for (const HeaderCharge& c : charges) totals.charges += c.amount;
    if (headerDiscount) {
        // What the lines and charges of a rate do not explain of its taxable amount is the discount taken
        // off it, to the cent; the rate's own rounding is no discount.
        for (size_t i = 0; i < slotLines.size(); ++i) {
            if (core::IsZero(h.TOTALI_IMP[i])) continue;
            double explained = slotLines[i] + h.ArrotVentIva[i];
            for (const HeaderCharge& c : charges)
                if (!IsNotSubjectCode(c.vatCode) && c.vatCode == h.ALQ_IVA[i]) explained += c.amount;
            totals.discount += ToCents(explained - h.TOTALI_IMP[i]);
        }
        double explained = notSubjectLines;
        for (const HeaderCharge& c : charges)
            if (IsNotSubjectCode(c.vatCode)) explained += c.amount;
        totals.discount += ToCents(explained - h.TOT_NON_SOGG);
    }
    totals.goods = ToCents(totals.goods);
    totals.charges = ToCents(totals.charges);
    totals.discount = ToCents(totals.discount);
    totals.rounding =
        ToCents(documents::GrossDocumentTotal() - (totals.goods - totals.discount + totals.charges + h.TOT_IMPOSTA));
    return totals;
}

}  // namespace printing
