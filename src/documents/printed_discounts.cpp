#include "documents/printed_discounts.h"

#include <array>
#include <cmath>

#include "core/number_format.h"
#include "core/program_values.h"
#include "documents/document_totals.h"

namespace documents {

namespace {

bool IsNotSubjectCode(double code) { return code == 0 || code == 100; }

// Cents, as the totals round them.
double ToCents(double amount, const TotalsSettings& s) {
    return core::RoundByTypeCode(s.totalsFormatCode, true, amount);
}

}  // namespace

double PrintedLineAmount(const Rec_DettFatt2v& line, bool discounted, bool withVat, const TotalsSettings& s) {
    if (core::IsZero(line.PRZ)) return 0;
    const double lineFactor = discounted ? DiscountFactor(line.SC1, line.SC2, line.SC_3) : 1;
    const double vatFactor = core::GetVatFactorOfCode(line.IVA3);
    if (s.pricesIncludeVat) {
        const double gross = NetOfAmount(line.QTA1 * line.PRZ, lineFactor, 1, s);
        return withVat ? gross : gross / vatFactor;
    }
    const double net = NetOfAmount(line.QTA1 * LineNetPrice(line, s), lineFactor, 1, s);
    return withVat ? net * vatFactor : net;
}

std::vector<HeaderCharge> HeaderCharges(const Rec_TestFatt2v& h, const TotalsSettings& s) {
    std::vector<HeaderCharge> charges;
    if (core::IsNonZero(h.TrasportoDoc)) charges.push_back({h.IVATRASP, RoundedCharge(h.TotTrasportoDoc, s)});
    charges.push_back({h.IVAVARIE, RoundedCharge(h.SPEVARIE, s)});
    charges.push_back({0, RoundedCharge(h.SPEBOLLI, s)});  // stamp duty is never subject to VAT
    if (h.PercContrb3 > 0) charges.push_back({h.IvaContrb3, h.TotaleContrb});
    return charges;
}

double PrintedHeaderDiscount(const Rec_TestFatt2v& h, const ARTC* lines, const TotalsSettings& s) {
    if (std::fabs(StoredHeaderDiscountFactor(h, s) - 1) <= 1e-12) return 0;
    // Per slot of the VAT summary, and for the not-subject codes together: the lines' amounts before the
    // header's discounts, unrounded, as the summary's taxable amounts were made of them.
    std::array<double, VatSlotCount> slotLines{};
    double notSubjectLines = 0;
    for (const ARTC* node = lines; node; node = node->Pasucc) {
        const Rec_DettFatt2v& l = node->REC;
        if (core::IsZero(l.PRZ)) continue;
        const double amount = PrintedLineAmount(l, true, false, s);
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
    const std::vector<HeaderCharge> charges = HeaderCharges(h, s);
    // What the lines and charges of a rate do not explain of its taxable amount is the discount taken off
    // it, to the cent; the rate's own rounding is no discount.
    double discount = 0;
    for (size_t i = 0; i < slotLines.size(); ++i) {
        if (core::IsZero(h.TOTALI_IMP[i])) continue;
        double explained = slotLines[i] + h.ArrotVentIva[i];
        for (const HeaderCharge& c : charges)
            if (!IsNotSubjectCode(c.vatCode) && c.vatCode == h.ALQ_IVA[i]) explained += c.amount;
        discount += ToCents(explained - h.TOTALI_IMP[i], s);
    }
    double explained = notSubjectLines;
    for (const HeaderCharge& c : charges)
        if (IsNotSubjectCode(c.vatCode)) explained += c.amount;
    discount += ToCents(explained - h.TOT_NON_SOGG, s);
    return ToCents(discount, s);
}

double PrintedLineDiscounts(const ARTC* lines, const TotalsSettings& s) {
    double discounts = 0;
    for (const ARTC* node = lines; node; node = node->Pasucc) {
        const Rec_DettFatt2v& l = node->REC;
        if (core::IsZero(l.PRZ)) continue;
        discounts += core::RoundByTypeCode(s.amountFormatCode, true, PrintedLineAmount(l, false, false, s)) -
                     core::RoundByTypeCode(s.amountFormatCode, true, PrintedLineAmount(l, true, false, s));
    }
    return ToCents(discounts, s);
}

}  // namespace documents
