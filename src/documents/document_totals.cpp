#include "documents/document_totals.h"

#include <algorithm>
#include <cmath>

#include "archives/archive_model.h"
#include "core/messages.h"
#include "core/required_hooks.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/document_types.h"
#include "documents/line_helpers.h"
#include "documents/printed_discounts.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/type_parameters.h"

namespace documents {

bool VatSummaryOverflow = false;
ContributionWithholdingFunction ContributionWithholdingHook;

bool IsContributionWithheld(const Rec_TestFatt2v& header, bool fundContributionWithheld) {
    return WithholdingEnabled && header.PercRitAcc > 0 && header.PercContrb3 > 0 && fundContributionWithheld;
}

bool IsContributionWithheld(const Rec_TestFatt2v& header) {
    // The fund type is asked only when the rest of the rule holds.
    return IsContributionWithheld(header, true) &&
           core::CallRequiredHook(ContributionWithholdingHook, "documents::ContributionWithholdingHook", header);
}

namespace {

// Set while a stored document's amounts are recomputed to be compared with its header: the charges are
// taken as the header holds them (the stamp duty, the other charges worked out from the articles) and the
// weight, which no amount follows then, is not worked out (each line would look its article up for it).
bool g_amountsOnly = false;

// Working values of one pass.
double g_exemptBase = 0;
double g_baseA = 0;
double g_baseB = 0;
// Per slot, with prices that include VAT: the gross amounts the client pays for the lines, and the amounts
// net of VAT (charges, contribution) that the slot also holds, whose VAT is added to them.
std::array<double, VatSlotCount> g_slotGross{};
std::array<double, VatSlotCount> g_slotNet{};

double Round(int code, double x) { return core::RoundByTypeCode(code, false, x); }

Rec_TestFatt2v& Head() { return CurrentDocumentHeader.REC; }

bool IsNotSubjectVatCode(double vatCode) { return vatCode == 0 || vatCode == 100; }
// The classes whose amounts the withholding leaves out (g_baseA).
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

}  // namespace

int GetAmountFormatCode() { return core::AmountFormatCode; }
int GetPriceFormatCode() { return IsPurchaseDocType() ? core::PurchasePriceFormatCode : core::SalePriceFormatCode; }
bool ArePricesVatInclusive() {
    return IsPurchaseDocType() ? core::PurchasePricesIncludeVat : core::SalesPricesIncludeVat;
}

double DiscountFactor(double a, double b, double c) {
    // Most lines have no discount: their factor is exactly 1 without the three divisions.
    if (a == 0 && b == 0 && c == 0) return 1;
    return (1 - a / 100) * (1 - b / 100) * (1 - c / 100);
}

namespace {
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
}  // namespace

bool IsGiftLine(const std::string& description) { return core::GiftVatEnabled && NamesAGift(description); }

double LineNetPrice(const Rec_DettFatt2v& line) {
    // A VAT-inclusive price keeps every decimal of its net price: rounded to the price's decimals and then
    // multiplied by the quantity it would lose cents the client paid.
    if (ArePricesVatInclusive()) return core::RemoveIncludedVat(true, line.PRZ, line.IVA3);
    return Round(GetPriceFormatCode(), line.PRZ);
}

double LineGrossAmount(const Rec_DettFatt2v& line, double headerFactor) {
    if (core::IsZero(line.PRZ)) return 0;
    return NetOfAmount(line.QTA1 * line.PRZ, DiscountFactor(line.SC1, line.SC2, line.SC_3), headerFactor);
}

double NetOfAmount(double amount, double lineFactor, double headerFactor) {
    return Round(core::AmountFormatCode, amount * lineFactor * headerFactor);
}

double RoundedCharge(double amount) { return NetOfAmount(amount, 1, 1); }

double LineNetAmount(const Rec_DettFatt2v& line, double headerFactor) {
    if (core::IsZero(line.PRZ)) return 0;
    return LineNetAmountOfPrice(line, LineNetPrice(line), headerFactor);
}

double LineNetAmountOfPrice(const Rec_DettFatt2v& line, double netPrice, double headerFactor) {
    if (core::IsZero(line.PRZ)) return 0;
    // The gross amount the client pays, with its VAT taken out (not rounded: the rate's taxable amount is).
    if (ArePricesVatInclusive()) return LineGrossAmount(line, headerFactor) / core::GetVatFactorOfCode(line.IVA3);
    return NetOfAmount(line.QTA1 * netPrice, DiscountFactor(line.SC1, line.SC2, line.SC_3), headerFactor);
}

double HeaderDiscountFactor(bool withFirstHeaderDiscount) {
    const Rec_TestFatt2v& h = Head();
    double f = 1;
    if (core::AddHeaderDiscountsToLines)
        f = core::IsNonZero(h.ScontoForf3) ? DiscountFactor(0, h.SCONTO2PERC, h.SCONTO3PERC)
                                            : DiscountFactor(h.ScontoPerc1, h.SCONTO2PERC, h.SCONTO3PERC);
    if (withFirstHeaderDiscount) f *= 1 - h.ScontoPerc1 / 100;
    if (core::IsNonZero(h.ScontoPercAgg)) f *= 1 - h.ScontoPercAgg / 100;
    return f;
}

double StoredHeaderDiscountFactor() { return HeaderDiscountFactor(core::IsNonZero(Head().ScontoForf3)); }

void ComputeLineAmount(ARTC& node) {
    if (IsGiftLine(node.REC.DSCR)) {
        node.Importo3 = 0;
        return;
    }
    node.Importo3 = DiscountFactor(node.REC.SC1, node.REC.SC2, node.REC.SC_3) * node.REC.PRZ * node.REC.QTA1;
}

void SetStampDutyCharge(double amount) { Head().SPEBOLLI = amount; }

double GetContributionDeduction() {
    return (WithholdingEnabled && Head().PercContrb3 < 0) ? Head().TotaleContrb : 0;
}

double GrossDocumentTotal() {
    const Rec_TestFatt2v& h = Head();
    return h.TOT_FATTURA + h.TotaleRitAcc + GetContributionDeduction() + (h.SplitPaymentOk ? h.TOT_IMPOSTA : 0);
}

double SlotVat(int slot) {
    if (slot < 1 || slot > VatSlotCount) return 0;
    const size_t i = static_cast<size_t>(slot - 1);
    return Round(core::DocumentTotalsFormatCode,
                 core::GetVatRateOfCode(Head().ALQ_IVA[i]) / 100 * Head().TOTALI_IMP[i]) +
           Head().InclusiveVatCents[i] / 100.0;
}

double LockedTotalCent(uint8_t mode, double vatTotal, double documentTotal) {
    if (mode == 2) return 0.01;
    if (mode == 3 && core::IsNonZero(vatTotal)) {
        const double fraction = documentTotal - std::trunc(documentTotal);
        if (std::lround(std::fabs(fraction) * 100) == 99) return 0.01;
    }
    return 0;
}

double GetAdjustedSlotVat(int slot) {
    const double vat = SlotVat(slot);
    if (Head().TpBloccaTot < 2 || slot < 1 || slot > VatSlotCount) return vat;
    int largest = 0;
    double best = 0, sum = 0;
    for (int s = 1; s <= VatSlotCount; ++s) {
        const double v = SlotVat(s);
        sum += v;
        if (v > best) best = v, largest = s;
    }
    if (slot == largest && std::lround((Head().TOT_IMPOSTA - sum) * 100) == 1) return vat + 0.01;
    return vat;
}

namespace {

// Adds one amount (net of VAT, before the discounts) that brings `net` to the taxable amounts; `gross`,
// for a line whose price includes VAT, is what the client pays for it.
void AddNetToVatSummary(bool isGift, double amount, double vatCode, double net, double gross) {
    Rec_TestFatt2v& h = Head();
    if (amount < 0) h.TotaleAcconti -= amount;
    if (IsNotSubjectVatCode(vatCode)) {
        h.TOT_NON_SOGG += net;
        return;
    }
    if (vatCode < 0) {
        g_exemptBase += net;
    } else if (vatCode >= 200 && vatCode < 500) {
        if (IsClassLeftOutOfWithholding(vatCode)) g_baseA += net;
        if (vatCode >= 300) g_baseB += net;
    }
    if (isGift) h.TotaleOmaggio += net;
    for (size_t i = 0; i < VatSlotCount; ++i) {
        if (h.ALQ_IVA[i] == 0 || h.ALQ_IVA[i] == vatCode) {
            h.ALQ_IVA[i] = vatCode;
            h.TOTALI_IMP[i] += net;
            if (gross != 0)
                g_slotGross[i] += gross;
            else
                g_slotNet[i] += net;
            return;
        }
    }
    // The stored summary has four slots: a fifth code is never folded into another one.
    VatSummaryOverflow = true;
}

// A line whose price includes VAT: the client pays its gross amount (rounded as amounts are), and the
// taxable amount is that with the VAT taken out, rounded only once per rate.
void AddVatInclusiveLine(bool isGift, double gross, double lineFactor, double headerFactor, double vatCode) {
    if (core::IsZero(gross)) return;
    const double factor = core::GetVatFactorOfCode(vatCode);
    const double paid = NetOfAmount(gross, lineFactor, headerFactor);
    AddNetToVatSummary(isGift, gross / factor, vatCode, paid / factor, paid);
}

// The cents a slot's VAT differs from its rate times its rounded taxable amount (`exact` is the taxable
// amount before that rounding). A rate with VAT-inclusive lines has as VAT what the client pays for it once
// the taxable amount is taken out: the gross amounts of its lines as typed, and its amounts net of VAT
// (charges, contribution) with their VAT, the rate of their sum rounded once; so that taxable and VAT add
// up to what the client pays. A rounding the user gave the slot's taxable amount makes the VAT its rate's.
int8_t InclusiveVatCentsOfSlot(size_t i, double exact) {
    const Rec_TestFatt2v& h = Head();
    if (core::IsZero(g_slotGross[i])) return 0;
    const int code = core::DocumentTotalsFormatCode;
    const double rate = core::GetVatRateOfCode(h.ALQ_IVA[i]) / 100;
    const double paid = g_slotGross[i] + g_slotNet[i] + Round(code, rate * g_slotNet[i]);
    const double wanted =
        core::IsZero(h.ArrotVentIva[i]) ? Round(code, paid - h.TOTALI_IMP[i]) : Round(code, rate * exact);
    const long cents = std::lround((wanted - Round(code, rate * h.TOTALI_IMP[i])) * 100);
    return static_cast<int8_t>(std::clamp<long>(cents, -100, 100));
}

}  // namespace

void AddToVatSummary(bool isGift, double amount, double lineFactor, double headerFactor, double vatCode) {
    if (core::IsZero(amount)) return;
    AddNetToVatSummary(isGift, amount, vatCode, NetOfAmount(amount, lineFactor, headerFactor), 0);
}

void FinishTotals(bool final) {
    Rec_TestFatt2v& h = Head();
    const int code = core::DocumentTotalsFormatCode;
    if (final) {
        for (size_t i = 0; i < VatSlotCount; ++i) {
            if (core::IsNonZero(h.TOTALI_IMP[i])) h.TOTALI_IMP[i] += h.ArrotVentIva[i];
            const double exact = h.TOTALI_IMP[i];
            if (core::TruncateHiddenDecimals) h.TOTALI_IMP[i] = Round(code, h.TOTALI_IMP[i]);
            h.InclusiveVatCents[i] = InclusiveVatCentsOfSlot(i, exact);
        }
    }
    h.TOT_IMPONIBILE = 0;
    h.TOT_IMPOSTA = 0;
    for (int s = 1; s <= VatSlotCount; ++s) {
        h.TOT_IMPONIBILE += h.TOTALI_IMP[static_cast<size_t>(s - 1)];
        h.TOT_IMPOSTA += SlotVat(s);
    }
    if (core::GiftVatEnabled) h.TOT_IMPONIBILE -= h.TotaleOmaggio;
    if (core::TruncateHiddenDecimals) {
        h.TOT_IMPONIBILE = Round(code, h.TOT_IMPONIBILE);
        h.TOT_IMPOSTA = Round(code, h.TOT_IMPOSTA);
        h.TOT_NON_SOGG = Round(code, h.TOT_NON_SOGG);
    }
    const double vat = h.SplitPaymentOk ? 0 : h.TOT_IMPOSTA;
    h.TOT_FATTURA =
        Round(code, h.TOT_IMPONIBILE + vat + h.TOT_NON_SOGG - h.TotaleRitAcc - GetContributionDeduction());
}

namespace {
// The contribution the withholding is taken on, besides the taxable amount the pass has summed so far
// (which the contribution joins only at the next summing).
double WithheldContribution(const Rec_TestFatt2v& h) { return IsContributionWithheld(h) ? h.TotaleContrb : 0; }
}  // namespace

bool IsVatCodeWithheld(double vatCode) {
    // As ComputeWithholding takes them: the taxable amounts, less g_exemptBase unless exempt lines are
    // withheld, less g_baseA.
    if (IsNotSubjectVatCode(vatCode) || IsClassLeftOutOfWithholding(vatCode)) return false;
    return vatCode > 0 || WithholdingIncludesExemptLines;
}

bool ComputeWithholding() {
    Rec_TestFatt2v& h = Head();
    if (core::IsZero(h.PercRitAcc)) return false;
    double w;
    if (h.PercRitAcc < 0)
        w = -h.PercRitAcc;
    else if (WithholdingIncludesExemptLines)
        w = (h.TOT_IMPONIBILE - g_baseA + WithheldContribution(h)) * h.PercRitAcc / 100;
    else
        w = (h.TOT_IMPONIBILE - g_exemptBase - g_baseA + WithheldContribution(h)) * h.PercRitAcc / 100;
    h.TotaleRitAcc = Round(core::DocumentTotalsFormatCode, w);
    return true;
}

bool ComputeContribution() {
    Rec_TestFatt2v& h = Head();
    if (core::IsZero(h.PercContrb3)) return false;
    h.TotaleContrb =
        Round(core::DocumentTotalsFormatCode, (h.TOT_IMPONIBILE - g_baseB) * std::fabs(h.PercContrb3) / 100);
    if (h.PercContrb3 > 0) {
        if (core::IsZero(h.IvaContrb3) && h.DAA < 2015) h.IvaContrb3 = ContributionVatCode;
        if (core::IsNonZero(h.TotaleContrb)) AddToVatSummary(false, h.TotaleContrb, 1, 1, h.IvaContrb3);
    }
    return true;
}

void ComputeDocumentTotals(bool withFirstHeaderDiscount) {
    Rec_TestFatt2v& h = Head();
    if (h.TpBloccaTot == 1) return;
    // A stored document compared with its lines keeps the charges its header holds: those worked out from
    // the articles then are not worked out again from today's.
    const bool perWeight = !g_amountsOnly && ChargeMode > 0 && ArticlesHaveRole(53);
    const bool withWeight = (perWeight || !g_amountsOnly) && ArticlesHaveRole(48);

    h.TOTALI_IMP.fill(0);
    h.ALQ_IVA.fill(0);
    h.InclusiveVatCents.fill(0);
    g_slotGross.fill(0);
    g_slotNet.fill(0);
    h.TOT_NON_SOGG = h.TOT_SCONTOF = h.TotaleMerce = h.TotaleOmaggio = 0;
    h.TotaleContrb = h.TotaleAcconti = h.TotaleRitAcc = h.TotalePeso = 0;
    g_exemptBase = g_baseA = g_baseB = 0;
    if (perWeight) h.SPEVARIE = 0;

    const double f = HeaderDiscountFactor(withFirstHeaderDiscount);

    const int priceCode = GetPriceFormatCode();
    const bool inclusive = ArePricesVatInclusive();
    for (ARTC* node = CurrentDocumentLines; node; node = node->Pasucc) {
        Rec_DettFatt2v& l = node->REC;
        if (core::IsNonZero(l.PRZ)) {
            if (core::TruncateHiddenDecimals) {
                l.QTA1 = Round(core::QuantityFormatCode, l.QTA1);
                l.PRZ = Round(priceCode, l.PRZ);
            }
            const double lineFactor = DiscountFactor(l.SC1, l.SC2, l.SC_3);
            if (inclusive)
                AddVatInclusiveLine(IsGiftLine(l.DSCR), l.QTA1 * l.PRZ, lineFactor, f, l.IVA3);
            else
                AddToVatSummary(IsGiftLine(l.DSCR), l.QTA1 * LineNetPrice(l), lineFactor, f, l.IVA3);
        }
        if (withWeight || perWeight) {
            if (withWeight) {
                node->Peso3 = ArticleNumber(*node, 48);
                h.TotalePeso += node->Peso3 * l.QTA1;
            } else {
                node->Peso3 = 0;
            }
            if (perWeight) {
                node->SpVarie3 = ArticleNumber(*node, 53);
                h.SPEVARIE += ChargeMode == 1 ? node->SpVarie3 * l.QTA1 : node->SpVarie3 * l.QTA1 * node->Peso3;
            }
        }
    }
    if (perWeight && core::IsNonZero(h.PercContrb3) && ChargeMode == 2 && ArticlesHaveRole(47) &&
        ArticlesHaveRole(53)) {
        h.PercRitAcc = h.SPEVARIE;
        h.SPEVARIE = h.PercContrb3 < 100.01 ? h.SPEVARIE * (1 - h.PercContrb3 / 100) : 0;
    }
    if (perWeight) h.SPEVARIE = RoundedCharge(h.SPEVARIE);
    FinishTotals(false);
    h.TotaleMerce = f == 1 ? h.TOT_IMPONIBILE + h.TotaleAcconti : (h.TOT_IMPONIBILE + h.TotaleAcconti) / f;
    if (core::IsNonZero(h.TrasportoDoc)) {
        // A share of the taxable amount is rounded here, once: the header keeps the charge the summary takes.
        const double t = std::fabs(h.TrasportoDoc) >= 0.5 ? h.TrasportoDoc : h.TOT_IMPONIBILE * h.TrasportoDoc;
        h.TotTrasportoDoc = RoundedCharge(t);
        AddToVatSummary(false, h.TotTrasportoDoc, 1, 1, h.IVATRASP);
    } else {
        h.TotTrasportoDoc = 0;
    }
    AddToVatSummary(false, RoundedCharge(h.SPEBOLLI), 1, 1, 0);  // stamp duty is never subject to VAT
    AddToVatSummary(false, RoundedCharge(h.SPEVARIE), 1, 1, h.IVAVARIE);
    if (h.TOT_IMPONIBILE < -0.001 && h.TotaleAcconti > 0.001 && std::fabs(h.TotaleAcconti + h.TOT_IMPONIBILE) < 0.5)
        h.TotaleAcconti = 0;
    FinishTotals(false);
    if (WithholdingEnabled) {
        // The contribution first: a contribution that is part of the fee is withheld on.
        const bool contribution = ComputeContribution();
        const bool withholding = ComputeWithholding();
        if (withholding || contribution) FinishTotals(false);
    }
    FinishTotals(true);
    // The discounts in money as the page prints them: the header's per rate, not line by line, so that the
    // lines window, the print and the stored total agree to the cent. A comparison of the amounts alone (the
    // integrity check's, document after document) sees no discount: it goes through the lines once.
    h.TOT_SCONTOF = g_amountsOnly ? 0 : PrintedLineDiscounts() + PrintedHeaderDiscount();
    if (h.TpBloccaTot >= 2) {
        const double c = LockedTotalCent(h.TpBloccaTot, h.TOT_IMPOSTA, h.TOT_FATTURA);
        h.TOT_IMPOSTA += c;
        h.TOT_FATTURA += c;
    } else if (h.TpBloccaTot == 0) {
        h.TOT_FATTURA += h.ArrotTotDoc;
    }
}

void RecalculateDocumentTotals() {
    Rec_TestFatt2v& h = Head();
    VatSummaryOverflow = false;
    if (core::IsNonZero(h.ScontoForf3)) h.ScontoPerc1 = 0;
    const bool perMille = StampDutyPerMille > 0.01 && StampDutyPerMille < 1000;
    // A stored document compared with its lines keeps the stamp duty it was saved with.
    if (!g_amountsOnly && StampDutyEnabled && !core::TrimBlanks(StampDutyKeyword).empty() &&
        (core::IsNonZero(StampDutyAmount) || perMille) &&
        core::UpperCase(h.RISPOSTE3[0]).find(core::UpperCase(StampDutyKeyword)) != std::string::npos) {
        if (perMille) {
            h.SPEBOLLI = 0;
            ComputeDocumentTotals(false);
            h.SPEBOLLI = RoundedCharge(h.TOT_FATTURA * StampDutyPerMille / 1000 + StampDutyAmount);
        } else {
            h.SPEBOLLI = StampDutyAmount;
        }
    }
    ComputeDocumentTotals(false);
    if (core::IsNonZero(h.ScontoForf3)) {
        const double t0 = h.TOT_FATTURA;
        const double target = t0 - h.ScontoForf3;
        double acc = 0;
        for (int pass = 1; pass <= 11; ++pass) {
            h.ScontoPerc1 = core::SafeDiv(h.ScontoForf3 - acc, t0) * 100;
            ComputeDocumentTotals(true);
            acc += target - h.TOT_FATTURA;
            if (std::fabs(target - h.TOT_FATTURA) < 0.005) break;
        }
    }
}

Rec_DettFatt2v& StoredTotalsWork::LineToFill(size_t i) {
    if (i >= lines.size()) lines.resize(i + 1);
    // Assigned afresh from an empty node: the strings keep their room, nothing of the last line stays.
    InitDocumentLine(lines[i]);
    return lines[i].REC;
}

bool StoredTotalsMatchLines(Rec_TestFatt2v header, std::vector<Rec_DettFatt2v> lines, double& stored,
                            double& fromLines) {
    StoredTotalsWork work;
    const auto fill = [&header, &lines](StoredTotalsWork& w) {
        w.header = header;
        w.lineCount = 0;
        for (const Rec_DettFatt2v& line : lines) w.LineToFill(w.lineCount++) = line;
    };
    fill(work);
    return StoredTotalsMatchLines(work, fill, stored, fromLines);
}

namespace {

// The settings a save may have had that change a document's totals and that its header does not keep,
// each with whether it can change this document's: a trial sets them in turn, and puts back today's.
struct TotalsSetting {
    bool* value;
    bool matters;
};

// Looked for whatever today's gift setting is: the save may have had it on.
bool AnyGiftLine(const StoredTotalsWork& work) {
    for (size_t i = 0; i < work.lineCount; ++i)
        if (NamesAGift(work.lines[i].REC.DSCR)) return true;
    return false;
}

std::vector<TotalsSetting> TotalsSettingsOf(const StoredTotalsWork& work) {
    const Rec_TestFatt2v& h = work.header;
    bool priced = false;
    for (size_t i = 0; i < work.lineCount && !priced; ++i) priced = core::IsNonZero(work.lines[i].REC.PRZ);
    const bool headerDiscounts =
        core::IsNonZero(h.ScontoPerc1) || core::IsNonZero(h.ScontoForf3) || h.SCONTO2PERC != 0 || h.SCONTO3PERC != 0;
    return {
        {IsPurchaseDocType() ? &core::PurchasePricesIncludeVat : &core::SalesPricesIncludeVat, priced},
        {&core::TruncateHiddenDecimals, true},
        {&core::AddHeaderDiscountsToLines, headerDiscounts},
        {&core::GiftVatEnabled, AnyGiftLine(work)},
        {&WithholdingEnabled, core::IsNonZero(h.PercRitAcc) || core::IsNonZero(h.PercContrb3)},
        {&WithholdingIncludesExemptLines, h.PercRitAcc > 0},
    };
}

// The stored header's totals worked out again from its lines with the charges it holds (stamp duty and
// other charges as saved, whatever today's stamp-duty parameters or articles say), compared to the cent.
bool TotalsMatchWithStoredCharges(StoredTotalsWork& work, double& fromLines) {
    // The current document is swapped aside and back, the stored one swapped in: nothing is copied.
    ARTC* const keptLines = CurrentDocumentLines;
    ARTC* const keptTail = CurrentDocumentLinesTail;
    const bool keptOverflow = VatSummaryOverflow;
    const bool keptAmountsOnly = g_amountsOnly;
    const Rec_TestFatt2v& header = work.header;
    const double storedTotal = header.TOT_FATTURA, storedTaxable = header.TOT_IMPONIBILE,
                 storedVat = header.TOT_IMPOSTA, storedNotSubject = header.TOT_NON_SOGG;
    std::swap(CurrentDocumentHeader.REC, work.header);
    CurrentDocumentLines = CurrentDocumentLinesTail = nullptr;
    for (size_t i = 0; i < work.lineCount && i < work.lines.size(); ++i) AppendDocumentLine(&work.lines[i]);
    g_amountsOnly = true;
    RecalculateDocumentTotals();
    g_amountsOnly = keptAmountsOnly;
    const Rec_TestFatt2v& now = CurrentDocumentHeader.REC;
    // Amounts are kept to the cent: anything less is the rounding of a computation.
    const auto same = [](double a, double b) { return std::fabs(a - b) < 0.005; };
    const bool match =
        VatSummaryOverflow || (same(now.TOT_FATTURA, storedTotal) && same(now.TOT_IMPONIBILE, storedTaxable) &&
                               same(now.TOT_IMPOSTA, storedVat) && same(now.TOT_NON_SOGG, storedNotSubject));
    fromLines = now.TOT_FATTURA;
    // The nodes are the work's: unlinked, not freed.
    CurrentDocumentLines = keptLines;
    CurrentDocumentLinesTail = keptTail;
    std::swap(CurrentDocumentHeader.REC, work.header);
    VatSummaryOverflow = keptOverflow;
    return match;
}

}  // namespace

bool StoredTotalsMatchLines(StoredTotalsWork& work, const std::function<void(StoredTotalsWork&)>& refill,
                            double& stored, double& fromLines) {
    stored = work.header.TOT_FATTURA;
    // Today's settings first: a document saved under them matches at once. The figure the user is told
    // beside the stored one is theirs, what the editor will work out.
    if (TotalsMatchWithStoredCharges(work, fromLines)) return true;
    // The settings that matter, looked for only now: a trial leaves the descriptions, the prices that are
    // not zero and the header's discounts and percentages as they were stored.
    const std::vector<TotalsSetting> settings = TotalsSettingsOf(work);
    std::vector<bool*> flags;
    for (const TotalsSetting& setting : settings)
        if (setting.matters) flags.push_back(setting.value);
    std::vector<bool> today;
    for (bool* flag : flags) today.push_back(*flag);
    bool match = false;
    double ignored = 0;
    // Every other combination of the settings that matter, each on the stored document decoded afresh.
    for (unsigned flips = 1; flips < (1u << flags.size()) && !match; ++flips) {
        for (size_t i = 0; i < flags.size(); ++i) *flags[i] = today[i] != (((flips >> i) & 1u) != 0);
        refill(work);
        match = TotalsMatchWithStoredCharges(work, ignored);
    }
    for (size_t i = 0; i < flags.size(); ++i) *flags[i] = today[i];
    return match;
}

namespace {
bool TakesVatSlot(double vatCode) { return vatCode != 0 && vatCode != 100; }

void AddSlotCode(std::vector<double>& codes, bool used, double vatCode) {
    if (!used || !TakesVatSlot(vatCode)) return;
    for (double c : codes)
        if (c == vatCode) return;
    codes.push_back(vatCode);
}

bool ReportIfMoreThanSlots(const std::vector<double>& codes) {
    if (codes.size() <= size_t(VatSlotCount)) return false;
    core::ShowWarning(kTooManyVatCodes);
    return true;
}
}  // namespace

void AddVatSummaryCode(std::vector<double>& codes, const VatSummaryUse& line) {
    AddSlotCode(codes, core::IsNonZero(line.quantity * line.price), line.vatCode);
}

void AddHeaderVatSummaryCodes(std::vector<double>& codes, const Rec_TestFatt2v& header) {
    AddSlotCode(codes, core::IsNonZero(header.TrasportoDoc), header.IVATRASP);
    AddSlotCode(codes, core::IsNonZero(header.SPEVARIE), header.IVAVARIE);
    AddSlotCode(codes, header.PercContrb3 > 0 && core::IsNonZero(header.TotaleContrb), header.IvaContrb3);
}

std::vector<double> VatSummaryCodes(const std::vector<VatSummaryUse>& lines, const Rec_TestFatt2v& header) {
    std::vector<double> codes;
    for (const VatSummaryUse& l : lines) AddVatSummaryCode(codes, l);
    AddHeaderVatSummaryCodes(codes, header);
    return codes;
}

std::vector<double> VatSummaryCodes(const ARTC* lines, const Rec_TestFatt2v& header) {
    std::vector<double> codes;
    for (const ARTC* node = lines; node; node = node->Pasucc)
        AddVatSummaryCode(codes, {node->REC.QTA1, node->REC.PRZ, node->REC.IVA3});
    AddHeaderVatSummaryCodes(codes, header);
    return codes;
}

bool ReportTooManyVatCodes(const std::vector<VatSummaryUse>& lines, const Rec_TestFatt2v& header) {
    return ReportIfMoreThanSlots(VatSummaryCodes(lines, header));
}

bool ReportTooManyVatCodes(const ARTC* lines, const Rec_TestFatt2v& header) {
    return ReportIfMoreThanSlots(VatSummaryCodes(lines, header));
}

void ParseDiscountText(double& first, int32_t& second, int32_t& third, const std::string& label,
                       const std::string& text) {
    first = 0;
    second = third = 0;
    std::string clean;
    for (char c : text)
        if (c != '%') clean += c;
    if (core::TrimBlanks(clean).empty()) return;
    size_t start = 0;
    for (int k = 1;; ++k) {
        const size_t plus = clean.find('+', start);
        const std::string part = clean.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        double value = 0;
        if (!core::ParseNumber(part, value, core::PositivePercentFormatCode)) {
            core::ReportError(label + " ha lo sconto errato");
        } else if (k == 1) {
            first = value;
        } else if (k == 2) {
            second = static_cast<int32_t>(std::nearbyint(value));
        } else if (k == 3) {
            third = static_cast<int32_t>(std::nearbyint(value));
        } else if (k == 4) {
            first = (1 - (1 - first / 100) * (1 - second / 100.0) * (1 - third / 100.0) * (1 - value / 100)) * 100;
            second = third = 0;
        } else {
            first = (1 - (1 - first / 100) * (1 - value / 100)) * 100;
        }
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
}

double LineDiscountFactor(const std::string& label, const std::string& text) {
    if (core::TrimBlanks(text).empty()) return 1;
    double first;
    int32_t second, third;
    ParseDiscountText(first, second, third, label, text);
    return DiscountFactor(first, second, third);
}

std::string FormatDiscountText(double first, int32_t second, int32_t third) {
    if (core::IsZero(first) && second == 0 && third == 0) return {};
    // A first discount of 0 is written out, so that "0+5" reads back with 5 as the second discount.
    std::string text = core::IsZero(first) ? "0" : core::FormatNumber(core::PositivePercentFormatCode, true, first);
    if (second != 0) {
        text += "+" + std::to_string(second);
        if (third != 0) text += "+" + std::to_string(third);
    } else if (third != 0) {
        text += "+0+" + std::to_string(third);
    }
    return text;
}

bool CheckLineVatCodes() {
    std::string list;
    archives::ListArchiveFieldTableValues(archives::ArticlesArchive, 5, list);
    if (list.empty()) return false;
    const std::string haystack = "|" + list + "|";
    for (const ARTC* node = CurrentDocumentLines; node; node = node->Pasucc) {
        // Code 0 is what a priced line left without a VAT code holds: unless the table has a row "0" it is
        // no code at all, which the e-invoice refuses; a line of description only needs none.
        const Rec_DettFatt2v& r = node->REC;
        const bool priced = core::IsNonZero(r.PRZ) && core::IsNonZero(r.QTA1);
        if (core::IsZero(r.IVA3) && !priced) continue;
        const std::string code = core::FormatNumber(10, false, r.IVA3);
        if (haystack.find("|" + code + "|") != std::string::npos) continue;
        core::ShowWarning(MissingVatCodeText(r.IVA3) + "\r\nAggiornare la Tabella tramite l'opzione \"" +
                          VatTableMenuText() + "\"");
        return false;
    }
    return true;
}

}  // namespace documents
