#include "documents/document_totals.h"

#include <algorithm>
#include <cmath>

#include "archives/archive_model.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/required_hooks.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/document_types.h"
#include "documents/line_helpers.h"
#include "documents/printed_discounts.h"
#include "documents/totals_pass.h"
#include "documents/type_parameters.h"

namespace documents {

using namespace totals_detail;

bool VatSummaryOverflow = false;
ContributionWithholdingFunction ContributionWithholdingHook;
DefaultFundTypeFunction DefaultFundTypeHook;

TotalsSettings TodaysTotalsSettings() {
    TotalsSettings s;
    const bool purchase = IsPurchaseDocType();
    s.pricesIncludeVat = purchase ? core::PurchasePricesIncludeVat : core::SalesPricesIncludeVat;
    s.truncateHiddenDecimals = core::TruncateHiddenDecimals;
    s.addHeaderDiscountsToLines = core::AddHeaderDiscountsToLines;
    s.giftVat = core::GiftVatEnabled;
    s.withholding = WithholdingEnabled;
    s.withholdingIncludesExemptLines = WithholdingIncludesExemptLines;
    s.priceFormatCode = purchase ? core::PurchasePriceFormatCode : core::SalePriceFormatCode;
    s.amountFormatCode = core::AmountFormatCode;
    s.totalsFormatCode = core::DocumentTotalsFormatCode;
    s.quantityFormatCode = core::QuantityFormatCode;
    s.chargeMode = ChargeMode;
    s.contributionVatCode = ContributionVatCode;
    s.stampDutyEnabled = StampDutyEnabled;
    s.stampDutyAmount = StampDutyAmount;
    s.stampDutyPerMille = StampDutyPerMille;
    s.stampDutyKeyword = StampDutyKeyword;
    return s;
}

TotalsSettings SettingsOfDocument(const Rec_TestFatt2v& header) {
    return header.TotalsSettingsUsed ? *header.TotalsSettingsUsed : TodaysTotalsSettings();
}

TotalsSettings CurrentTotalsSettings() { return SettingsOfDocument(CurrentDocumentHeader.REC); }

namespace totals_detail {

Rec_TestFatt2v& Head() { return CurrentDocumentHeader.REC; }

bool IsNotSubjectVatCode(double vatCode) { return vatCode == 0 || vatCode == 100; }
// The classes whose amounts the withholding leaves out (base A).
bool IsClassLeftOutOfWithholding(double vatCode) {
    return vatCode >= 200 && vatCode < 500 && (vatCode < 300 || vatCode >= 400);
}

bool ArticlesHaveRole(int role) {
    return archives::ArticlesArchive && archives::MapPredefinedField(*archives::ArticlesArchive, role) != 0;
}

double ArticleNumber(ARTC& node, int role) {
    archives::ELEM* element = ResolveLineArticle(node);
    if (!element) return 0;
    std::string text;
    archives::GetElementPredefinedFieldText(*archives::ArticlesArchive, element, role, text);
    double value = 0;
    return core::ParseNumber(text, value, 26) ? value : 0;
}

// The other charge and the unit weight a line takes from its article as the archive holds them now.
Rec_DettFatt2v::ArticleFigures ArticleFiguresOf(ARTC& node) {
    Rec_DettFatt2v::ArticleFigures taken;
    if (ArticlesHaveRole(53)) taken.charge = ArticleNumber(node, 53);
    if (ArticlesHaveRole(48)) taken.weight = ArticleNumber(node, 48);
    return taken;
}

// "omaggio" in any case, without an upper-case copy per line: only ASCII letters turn into the word's
// capitals.
bool NamesAGift(const std::string& description) {
    constexpr std::string_view word = "OMAGGIO";
    for (size_t i = 0; i + word.size() <= description.size(); ++i) {
        size_t k = 0;
        while (k < word.size() && (description[i + k] & ~0x20) == word[k]) ++k;
        if (k == word.size()) return true;
    }
    return false;
}

bool StampDutyRuleApplies(const Rec_TestFatt2v& h, const TotalsSettings& s) {
    return StampDutyApplies(h.RISPOSTE3[0], s);
}

}  // namespace totals_detail

bool FundContributionWithheld(const Rec_TestFatt2v& header, const TotalsSettings& s) {
    if (header.sFattutaPa.empty() && s.defaultFundWithheld) return *s.defaultFundWithheld;
    return core::CallRequiredHook(ContributionWithholdingHook, "documents::ContributionWithholdingHook", header);
}

bool StampDutyApplies(const std::string& firstAnswer, const TotalsSettings& s) {
    const bool perMille = s.stampDutyPerMille > 0.01 && s.stampDutyPerMille < 1000;
    return s.stampDutyEnabled && !core::TrimBlanks(s.stampDutyKeyword).empty() &&
           (core::IsNonZero(s.stampDutyAmount) || perMille) &&
           core::UpperCase(firstAnswer).find(core::UpperCase(s.stampDutyKeyword)) != std::string::npos;
}

bool IsContributionWithheld(const Rec_TestFatt2v& header, bool fundContributionWithheld,
                            const TotalsSettings& settings) {
    return settings.withholding && header.PercRitAcc > 0 && header.PercContrb3 > 0 && fundContributionWithheld;
}

bool IsContributionWithheld(const Rec_TestFatt2v& header, const TotalsSettings& settings) {
    // The fund type is asked only when the rest of the rule holds.
    return IsContributionWithheld(header, true, settings) && FundContributionWithheld(header, settings);
}

double DiscountFactor(double a, double b, double c) {
    // Most lines have no discount: their factor is exactly 1 without the three divisions.
    if (a == 0 && b == 0 && c == 0) return 1;
    return (1 - a / 100) * (1 - b / 100) * (1 - c / 100);
}

bool IsGiftLine(const std::string& description, const TotalsSettings& s) {
    return s.giftVat && NamesAGift(description);
}

double LineNetPrice(const Rec_DettFatt2v& line, const TotalsSettings& s) {
    // A VAT-inclusive price keeps every decimal of its net price: rounded to the price's decimals and then
    // multiplied by the quantity it would lose cents the client paid.
    if (s.pricesIncludeVat) return core::RemoveIncludedVat(true, line.PRZ, line.IVA3);
    return Round(s, s.priceFormatCode, line.PRZ);
}

double NetOfAmount(double amount, double lineFactor, double headerFactor, const TotalsSettings& s) {
    return Round(s, s.amountFormatCode, amount * lineFactor * headerFactor);
}

double LineGrossAmount(const Rec_DettFatt2v& line, double headerFactor, const TotalsSettings& s) {
    if (core::IsZero(line.PRZ)) return 0;
    return NetOfAmount(line.QTA1 * line.PRZ, DiscountFactor(line.SC1, line.SC2, line.SC_3), headerFactor, s);
}

double RoundedCharge(double amount, const TotalsSettings& s) { return NetOfAmount(amount, 1, 1, s); }

double LineNetAmountOfPrice(const Rec_DettFatt2v& line, double netPrice, double headerFactor, const TotalsSettings& s) {
    if (core::IsZero(line.PRZ)) return 0;
    // The gross amount the client pays, with its VAT taken out (not rounded: the rate's taxable amount is).
    if (s.pricesIncludeVat) return LineGrossAmount(line, headerFactor, s) / core::GetVatFactorOfCode(line.IVA3);
    return NetOfAmount(line.QTA1 * netPrice, DiscountFactor(line.SC1, line.SC2, line.SC_3), headerFactor, s);
}

double LineNetAmount(const Rec_DettFatt2v& line, double headerFactor, const TotalsSettings& s) {
    if (core::IsZero(line.PRZ)) return 0;
    return LineNetAmountOfPrice(line, LineNetPrice(line, s), headerFactor, s);
}

double HeaderDiscountFactor(const Rec_TestFatt2v& h, bool withFirstHeaderDiscount, const TotalsSettings& s) {
    double f = 1;
    if (s.addHeaderDiscountsToLines)
        f = core::IsNonZero(h.ScontoForf3) ? DiscountFactor(0, h.SCONTO2PERC, h.SCONTO3PERC)
                                            : DiscountFactor(h.ScontoPerc1, h.SCONTO2PERC, h.SCONTO3PERC);
    if (withFirstHeaderDiscount) f *= 1 - h.ScontoPerc1 / 100;
    if (core::IsNonZero(h.ScontoPercAgg)) f *= 1 - h.ScontoPercAgg / 100;
    return f;
}

double StoredHeaderDiscountFactor(const Rec_TestFatt2v& h, const TotalsSettings& s) {
    return HeaderDiscountFactor(h, core::IsNonZero(h.ScontoForf3), s);
}

void ComputeLineAmount(ARTC& node, const TotalsSettings& s) {
    if (IsGiftLine(node.REC.DSCR, s)) {
        node.Importo3 = 0;
        return;
    }
    node.Importo3 = DiscountFactor(node.REC.SC1, node.REC.SC2, node.REC.SC_3) * node.REC.PRZ * node.REC.QTA1;
}

double GetContributionDeduction(const Rec_TestFatt2v& h, const TotalsSettings& s) {
    return (s.withholding && h.PercContrb3 < 0) ? h.TotaleContrb : 0;
}

double GrossDocumentTotal(const Rec_TestFatt2v& h, const TotalsSettings& s) {
    return h.TOT_FATTURA + h.TotaleRitAcc + GetContributionDeduction(h, s) + (h.SplitPaymentOk ? h.TOT_IMPOSTA : 0);
}

double SlotVat(const Rec_TestFatt2v& h, int slot, const TotalsSettings& s) {
    if (slot < 1 || slot > VatSlotCount) return 0;
    const size_t i = static_cast<size_t>(slot - 1);
    return Round(s, s.totalsFormatCode, core::GetVatRateOfCode(h.ALQ_IVA[i]) / 100 * h.TOTALI_IMP[i]) +
           h.InclusiveVatCents[i] / 100.0;
}

double LockedTotalCent(uint8_t mode, double vatTotal, double documentTotal) {
    if (mode == 2) return 0.01;
    if (mode == 3 && core::IsNonZero(vatTotal)) {
        const double fraction = documentTotal - std::trunc(documentTotal);
        if (std::lround(std::fabs(fraction) * 100) == 99) return 0.01;
    }
    return 0;
}

double GetAdjustedSlotVat(const Rec_TestFatt2v& h, int slot, const TotalsSettings& s) {
    const double vat = SlotVat(h, slot, s);
    if (h.TpBloccaTot < 2 || slot < 1 || slot > VatSlotCount) return vat;
    int largest = 0;
    double best = 0, sum = 0;
    for (int k = 1; k <= VatSlotCount; ++k) {
        const double v = SlotVat(h, k, s);
        sum += v;
        if (v > best) best = v, largest = k;
    }
    if (slot == largest && std::lround((h.TOT_IMPOSTA - sum) * 100) == 1) return vat + 0.01;
    return vat;
}

bool IsVatCodeWithheld(double vatCode, const TotalsSettings& s) {
    // As ComputeWithholding takes them: the taxable amounts, less the exempt base unless exempt lines are
    // withheld, less base A.
    if (IsNotSubjectVatCode(vatCode) || IsClassLeftOutOfWithholding(vatCode)) return false;
    return vatCode > 0 || s.withholdingIncludesExemptLines;
}

namespace totals_detail {

// Adds one amount (net of VAT, before the discounts) that brings `net` to the taxable amounts; `gross`, for
// a line whose price includes VAT, is what the client pays for it.
void TotalsPass::AddNetToVatSummary(bool isGift, double amount, double vatCode, double net, double gross) {
    if (amount < 0) h.TotaleAcconti -= amount;
    if (IsNotSubjectVatCode(vatCode)) {
        h.TOT_NON_SOGG += net;
        return;
    }
    if (vatCode < 0) {
        m_exemptBase += net;
    } else if (vatCode >= 200 && vatCode < 500) {
        if (IsClassLeftOutOfWithholding(vatCode)) m_baseA += net;
        if (vatCode >= 300) m_baseB += net;
    }
    if (isGift) h.TotaleOmaggio += net;
    for (size_t i = 0; i < VatSlotCount; ++i) {
        if (h.ALQ_IVA[i] == 0 || h.ALQ_IVA[i] == vatCode) {
            h.ALQ_IVA[i] = vatCode;
            h.TOTALI_IMP[i] += net;
            if (gross != 0)
                m_slotGross[i] += gross;
            else
                m_slotNet[i] += net;
            return;
        }
    }
    // The stored summary has four slots: a fifth code is never folded into another one.
    m_overflow = true;
}

// A line whose price includes VAT: the client pays its gross amount (rounded as amounts are), and the
// taxable amount is that with the VAT taken out, rounded only once per rate.
void TotalsPass::AddVatInclusiveLine(bool isGift, double gross, double lineFactor, double headerFactor,
                                     double vatCode) {
    if (core::IsZero(gross)) return;
    const double factor = core::GetVatFactorOfCode(vatCode);
    const double paid = NetOfAmount(gross, lineFactor, headerFactor, s);
    AddNetToVatSummary(isGift, gross / factor, vatCode, paid / factor, paid);
}

void TotalsPass::AddToVatSummary(bool isGift, double amount, double lineFactor, double headerFactor, double vatCode) {
    if (core::IsZero(amount)) return;
    AddNetToVatSummary(isGift, amount, vatCode, NetOfAmount(amount, lineFactor, headerFactor, s), 0);
}

// The cents a slot's VAT differs from its rate times its rounded taxable amount (`exact` is the taxable
// amount before that rounding). A rate with VAT-inclusive lines has as VAT what the client pays for it once
// the taxable amount is taken out: the gross amounts of its lines as typed, and its amounts net of VAT
// (charges, contribution) with their VAT, the rate of their sum rounded once; so that taxable and VAT add
// up to what the client pays. A rounding the user gave the slot's taxable amount makes the VAT its rate's.
int8_t TotalsPass::InclusiveVatCentsOfSlot(size_t i, double exact) const {
    if (core::IsZero(m_slotGross[i])) return 0;
    const int code = s.totalsFormatCode;
    const double rate = core::GetVatRateOfCode(h.ALQ_IVA[i]) / 100;
    const double paid = m_slotGross[i] + m_slotNet[i] + Round(s, code, rate * m_slotNet[i]);
    const double wanted =
        core::IsZero(h.ArrotVentIva[i]) ? Round(s, code, paid - h.TOTALI_IMP[i]) : Round(s, code, rate * exact);
    const long cents = std::lround((wanted - Round(s, code, rate * h.TOTALI_IMP[i])) * 100);
    return static_cast<int8_t>(std::clamp<long>(cents, -100, 100));
}

void TotalsPass::FinishTotals(bool final) {
    const int code = s.totalsFormatCode;
    if (final) {
        for (size_t i = 0; i < VatSlotCount; ++i) {
            if (core::IsNonZero(h.TOTALI_IMP[i])) h.TOTALI_IMP[i] += h.ArrotVentIva[i];
            const double exact = h.TOTALI_IMP[i];
            if (s.truncateHiddenDecimals) h.TOTALI_IMP[i] = Round(s, code, h.TOTALI_IMP[i]);
            h.InclusiveVatCents[i] = InclusiveVatCentsOfSlot(i, exact);
        }
    }
    h.TOT_IMPONIBILE = 0;
    h.TOT_IMPOSTA = 0;
    for (int slot = 1; slot <= VatSlotCount; ++slot) {
        h.TOT_IMPONIBILE += h.TOTALI_IMP[static_cast<size_t>(slot - 1)];
        h.TOT_IMPOSTA += SlotVat(h, slot, s);
    }
    if (s.giftVat) h.TOT_IMPONIBILE -= h.TotaleOmaggio;
    if (s.truncateHiddenDecimals) {
        h.TOT_IMPONIBILE = Round(s, code, h.TOT_IMPONIBILE);
        h.TOT_IMPOSTA = Round(s, code, h.TOT_IMPOSTA);
        h.TOT_NON_SOGG = Round(s, code, h.TOT_NON_SOGG);
    }
    const double vat = h.SplitPaymentOk ? 0 : h.TOT_IMPOSTA;
    h.TOT_FATTURA =
        Round(s, code, h.TOT_IMPONIBILE + vat + h.TOT_NON_SOGG - h.TotaleRitAcc - GetContributionDeduction(h, s));
}

bool TotalsPass::ComputeWithholding() {
    if (core::IsZero(h.PercRitAcc)) return false;
    // The contribution the withholding is taken on, besides the taxable amount the pass has summed so far
    // (which the contribution joins only at the next summing).
    const double contribution = IsContributionWithheld(h, s) ? h.TotaleContrb : 0;
    double w;
    if (h.PercRitAcc < 0)
        w = -h.PercRitAcc;
    else if (s.withholdingIncludesExemptLines)
        w = (h.TOT_IMPONIBILE - m_baseA + contribution) * h.PercRitAcc / 100;
    else
        w = (h.TOT_IMPONIBILE - m_exemptBase - m_baseA + contribution) * h.PercRitAcc / 100;
    h.TotaleRitAcc = Round(s, s.totalsFormatCode, w);
    return true;
}

bool TotalsPass::ComputeContribution() {
    if (core::IsZero(h.PercContrb3)) return false;
    h.TotaleContrb = Round(s, s.totalsFormatCode, (h.TOT_IMPONIBILE - m_baseB) * std::fabs(h.PercContrb3) / 100);
    if (h.PercContrb3 > 0) {
        if (core::IsZero(h.IvaContrb3) && h.DAA < 2015) h.IvaContrb3 = s.contributionVatCode;
        if (core::IsNonZero(h.TotaleContrb)) AddToVatSummary(false, h.TotaleContrb, 1, 1, h.IvaContrb3);
    }
    return true;
}

void TotalsPass::ComputeDocumentTotals(bool withFirstHeaderDiscount) {
    if (h.TpBloccaTot == 1) return;
    // A stored document compared with its lines keeps the charges its header holds: those worked out from
    // the articles then are not worked out again from today's.
    const bool perWeight = m_kind != PassKind::StoredCharges && s.chargeMode > 0 && ArticlesHaveRole(53);
    const bool withWeight = (perWeight || m_kind == PassKind::Full) && ArticlesHaveRole(48);

    h.TOTALI_IMP.fill(0);
    h.ALQ_IVA.fill(0);
    h.InclusiveVatCents.fill(0);
    m_slotGross.fill(0);
    m_slotNet.fill(0);
    h.TOT_NON_SOGG = h.TOT_SCONTOF = h.TotaleMerce = h.TotaleOmaggio = 0;
    h.TotaleContrb = h.TotaleAcconti = h.TotaleRitAcc = h.TotalePeso = 0;
    m_exemptBase = m_baseA = m_baseB = 0;
    if (perWeight) h.SPEVARIE = 0;

    const double f = HeaderDiscountFactor(h, withFirstHeaderDiscount, s);
    if (m_sumsIn) TakeSums(*m_sumsIn);
    for (ARTC* node = m_sumsIn ? nullptr : m_lines; node; node = node->Pasucc) {
        Rec_DettFatt2v& l = node->REC;
        if (core::IsNonZero(l.PRZ)) {
            if (s.truncateHiddenDecimals) {
                l.QTA1 = Round(s, s.quantityFormatCode, l.QTA1);
                l.PRZ = Round(s, s.priceFormatCode, l.PRZ);
            }
            const double lineFactor = DiscountFactor(l.SC1, l.SC2, l.SC_3);
            const bool gift = m_sumsOut ? m_giftLines && NamesAGift(l.DSCR) : IsGiftLine(l.DSCR, s);
            if (s.pricesIncludeVat)
                AddVatInclusiveLine(gift, l.QTA1 * l.PRZ, lineFactor, f, l.IVA3);
            else
                AddToVatSummary(gift, l.QTA1 * LineNetPrice(l, s), lineFactor, f, l.IVA3);
        }
        if (withWeight || perWeight) {
            // What the line took from its article when it was typed; a line that took nothing yet takes today's
            // and keeps it (the stored comparison only reads).
            const Rec_DettFatt2v::ArticleFigures taken = LineArticleFigures(*node);
            if (!l.ArticleTaken && m_kind == PassKind::Full) l.ArticleTaken = taken;
            if (withWeight) {
                node->Peso3 = taken.weight;
                h.TotalePeso += node->Peso3 * l.QTA1;
            } else {
                node->Peso3 = 0;
            }
            if (perWeight) {
                node->SpVarie3 = taken.charge;
                h.SPEVARIE += s.chargeMode == 1 ? node->SpVarie3 * l.QTA1 : node->SpVarie3 * l.QTA1 * node->Peso3;
            }
        }
    }
    if (perWeight && core::IsNonZero(h.PercContrb3) && s.chargeMode == 2 && ArticlesHaveRole(47) &&
        ArticlesHaveRole(53)) {
        h.PercRitAcc = h.SPEVARIE;
        h.SPEVARIE = h.PercContrb3 < 100.01 ? h.SPEVARIE * (1 - h.PercContrb3 / 100) : 0;
    }
    if (perWeight) h.SPEVARIE = RoundedCharge(h.SPEVARIE, s);
    if (m_sumsOut) return KeepSums(*m_sumsOut);
    FinishTotals(false);
    h.TotaleMerce = f == 1 ? h.TOT_IMPONIBILE + h.TotaleAcconti : (h.TOT_IMPONIBILE + h.TotaleAcconti) / f;
    if (core::IsNonZero(h.TrasportoDoc)) {
        // A share of the taxable amount is rounded here, once: the header keeps the charge the summary takes.
        const double t = std::fabs(h.TrasportoDoc) >= 0.5 ? h.TrasportoDoc : h.TOT_IMPONIBILE * h.TrasportoDoc;
        h.TotTrasportoDoc = RoundedCharge(t, s);
        AddToVatSummary(false, h.TotTrasportoDoc, 1, 1, h.IVATRASP);
    } else {
        h.TotTrasportoDoc = 0;
    }
    AddToVatSummary(false, RoundedCharge(h.SPEBOLLI, s), 1, 1, 0);  // stamp duty is never subject to VAT
    AddToVatSummary(false, RoundedCharge(h.SPEVARIE, s), 1, 1, h.IVAVARIE);
    if (h.TOT_IMPONIBILE < -0.001 && h.TotaleAcconti > 0.001 && std::fabs(h.TotaleAcconti + h.TOT_IMPONIBILE) < 0.5)
        h.TotaleAcconti = 0;
    FinishTotals(false);
    if (s.withholding) {
        // The contribution first: a contribution that is part of the fee is withheld on.
        const bool contribution = ComputeContribution();
        const bool withholding = ComputeWithholding();
        if (withholding || contribution) FinishTotals(false);
    }
    FinishTotals(true);
    // The discounts in money as the page prints them: the header's per rate, not line by line, so that the
    // lines window, the print and the stored total agree to the cent. A comparison of the amounts alone (the
    // integrity check's, document after document) sees no discount: it goes through the lines once.
    h.TOT_SCONTOF =
        m_kind != PassKind::Full ? 0 : PrintedLineDiscounts(m_lines, s) + PrintedHeaderDiscount(h, m_lines, s);
    AddLockedOrRoundedCent();
}

// A locked total's cent, or the rounding the user gave the document's total.
void TotalsPass::AddLockedOrRoundedCent() {
    if (h.TpBloccaTot >= 2) {
        const double c = LockedTotalCent(h.TpBloccaTot, h.TOT_IMPOSTA, h.TOT_FATTURA);
        h.TOT_IMPOSTA += c;
        h.TOT_FATTURA += c;
    } else if (h.TpBloccaTot == 0) {
        h.TOT_FATTURA += h.ArrotTotDoc;
    }
}

}  // namespace totals_detail

Rec_DettFatt2v::ArticleFigures LineArticleFigures(ARTC& node) {
    return node.REC.ArticleTaken ? *node.REC.ArticleTaken : ArticleFiguresOf(node);
}

bool RecalculateTotals(Rec_TestFatt2v& header, ARTC* lines, const TotalsSettings& settings) {
    TotalsPass pass(header, lines, settings, PassKind::Full);
    pass.Recalculate();
    return !pass.Overflow();
}

void RecalculateDocumentTotals() {
    Rec_TestFatt2v& h = Head();
    // The header keeps the settings its totals are worked out under, before the pass: whatever the pass asks
    // of the current document (the print's discounts) takes the same ones.
    TotalsSettings s = CurrentTotalsSettings();
    // A document that names no fund type of its own keeps the defaults' answer its totals took.
    if (!s.defaultFundWithheld && h.sFattutaPa.empty() && IsContributionWithheld(h, true, s))
        s.defaultFundWithheld = FundContributionWithheld(h, s);
    // And the defaults' fund type itself, which its e-invoice states, for a document with a contribution.
    if (!s.defaultFundType && h.sFattutaPa.empty() && core::IsNonZero(h.PercContrb3) && DefaultFundTypeHook)
        s.defaultFundType = DefaultFundTypeHook();
    h.TotalsSettingsUsed = std::move(s);
    VatSummaryOverflow = !RecalculateTotals(h, CurrentDocumentLines, *h.TotalsSettingsUsed);
}

}  // namespace documents
