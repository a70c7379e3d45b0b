/*
 * Works out a header's amounts without VAT from its last computed totals and builds the stamp-duty
 * help and the missing-duty warning from them. The warning first checks the header's stamp-duty
 * charge, then sums the amounts without VAT and compares them with the threshold.
 */
#include "documents/stamp_duty.h"

#include "core/number_format.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/document_totals.h"
#include "documents/line_helpers.h"

namespace documents {

namespace {

std::string Euro(double amount) { return core::FormatNumber(12, false, amount) + " \x80"; }

// A code of nature N6 in the VAT table, by its bracketed code ("[N6.3]") or the start of its description.
bool IsReverseCharge(double vatCode) {
    std::string code, description;
    GetVatTableEntry(vatCode, code, description);
    // `rfind(..., 0) == 0` is a starts-with test, made on the bracketed code or on the trimmed,
    // upper-cased description.
    return code.rfind("N6", 0) == 0 || core::UpperText(core::TrimBlanks(description)).rfind("N6", 0) == 0;
}

}  // namespace

std::string StampDutyHelpText() {
    return "Imposta di bollo: " + Euro(kStampDutyDue) +
           " sulle fatture con importi senza IVA (esenti, non imponibili, fuori campo) oltre " +
           Euro(kStampDutyThreshold);
}

double AmountsWithoutVat(const Rec_TestFatt2v& h, const TotalsSettings& s) {
    // The stamp duty is a charge of VAT code 0, so the totals put it among the not-subject
    // amounts; taking it out keeps it from counting toward its own threshold.
    double amount = h.TOT_NON_SOGG - RoundedCharge(h.SPEBOLLI, s);
    for (size_t i = 0; i < VatSlotCount; ++i) {
        // Only filled slots whose code has a 0 % rate count.
        if (core::IsZero(h.TOTALI_IMP[i]) || core::IsNonZero(core::GetVatRateOfCode(h.ALQ_IVA[i]))) continue;
        if (IsReverseCharge(h.ALQ_IVA[i])) continue;  // the buyer pays the VAT
        amount += h.TOTALI_IMP[i];
    }
    return amount;
}

std::string MissingStampDutyWarning(const Rec_TestFatt2v& h, const TotalsSettings& s) {
    if (core::IsNonZero(RoundedCharge(h.SPEBOLLI, s))) return {};
    const double amount = AmountsWithoutVat(h, s);
    // The margin keeps exactly 77.47 from warning (77.48 warns); the negated test also stays
    // silent for a NaN amount.
    if (!(amount > kStampDutyThreshold + 0.001)) return {};
    return "Imposta di bollo non indicata: gli importi senza IVA del documento (" + Euro(amount) + ") superano " +
           Euro(kStampDutyThreshold) + ".\r\nSe la fattura non ne \xE8 esente, indicare " + Euro(kStampDutyDue) +
           " nel campo \"" + ChargeCaption(2) + "\" della testata del documento.";
}

}  // namespace documents
