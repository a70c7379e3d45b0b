#include "documents/document_totals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <tuple>
#include <unordered_map>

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
#include "documents/kept_judgements.h"
#include "documents/line_helpers.h"
#include "documents/printed_discounts.h"
#include "documents/type_parameters.h"

namespace documents {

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

double RoundUnder(const TotalsSettings& s, int code, double x) {
    return s.truncateHiddenDecimals ? core::RoundByTypeCode(code, true, x) : x;
}

TotalsSettings SettingsOfDocument(const Rec_TestFatt2v& header) {
    return header.TotalsSettingsUsed ? *header.TotalsSettingsUsed : TodaysTotalsSettings();
}

TotalsSettings CurrentTotalsSettings() { return SettingsOfDocument(CurrentDocumentHeader.REC); }

namespace {

Rec_TestFatt2v& Head() { return CurrentDocumentHeader.REC; }

double Round(const TotalsSettings& s, int code, double x) { return RoundUnder(s, code, x); }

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

}  // namespace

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

namespace {

// What a working-out of the totals covers: everything (the editor's); or, to compare a stored document with
// its lines, the amounts alone with the charges as the header holds them (the stamp duty, the other charges
// worked out from the articles) or worked out again. A comparison works out neither the weight nor the
// discounts in money, which no compared figure follows (each line would look its article up for the weight).
enum class PassKind : uint8_t { Full, StoredCharges, WorkedOutCharges };

// One working-out of a document's totals: its header and lines, under the settings given.
class TotalsPass {
public:
    TotalsPass(Rec_TestFatt2v& header, ARTC* lines, const TotalsSettings& settings, PassKind kind)
        : h(header), m_lines(lines), s(settings), m_kind(kind) {}

    // Stamp duty, totals and flat discount.
    void Recalculate() {
        if (core::IsNonZero(h.ScontoForf3)) h.ScontoPerc1 = 0;
        if (m_kind != PassKind::StoredCharges && StampDutyRuleApplies(h, s)) h.SPEBOLLI = WorkedOutStampDuty();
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

    // A fifth distinct VAT code met: the summary's four slots cannot hold the document.
    bool Overflow() const { return m_overflow; }

    // What the lines alone bring to the totals of a comparison: the VAT summary's slots, the bases the
    // withholding and the contribution leave out, advances and gifts. The settings that act only after the
    // lines (gifts taken out, withholding, the totals' rounding) leave it as it is: a search works the lines
    // out once for the settings that act on them, and goes on from here under each of the others, through
    // the same steps in the same order as a whole pass, so to the same figures.
    struct LineSums {
        std::array<double, VatSlotCount> taxable{}, codes{}, gross{}, net{};
        double notSubject = 0, gifts = 0, advances = 0, exemptBase = 0, baseA = 0, baseB = 0;
        bool overflow = false;
        bool operator==(const LineSums&) const = default;
    };
    // Whether a comparison of this header can go on from its lines' sums: no flat discount (worked out
    // again pass after pass) and totals not locked.
    static bool SumsApply(const Rec_TestFatt2v& header) {
        return header.TpBloccaTot != 1 && core::IsZero(header.ScontoForf3);
    }
    // The lines summed under the settings (a comparison's), their gift lines counted as gifts whatever the
    // settings say; `giftLines` false when the caller knows that no line names a gift (none is looked for).
    LineSums SumLines(bool giftLines) {
        LineSums sums;
        m_sumsOut = &sums;
        m_giftLines = giftLines;
        ComputeDocumentTotals(false);
        m_sumsOut = nullptr;
        return sums;
    }
    // A priced line of a comparison whose prices and quantities are rounded as the settings' hidden decimals
    // are cut: its amount before the amounts' rounding (gross with prices with VAT), its VAT code, and whether
    // it is a gift line.
    struct RoundedLine {
        double amount = 0, vatCode = 0;
        bool gift = false;
    };
    // SumLines from lines already rounded, `nets` their amounts after the amounts' rounding (NetOfAmount): the
    // same additions in the same order, so to the same sums.
    LineSums SumRoundedLines(const std::vector<RoundedLine>& lines, const std::vector<double>& nets) {
        h.TOTALI_IMP.fill(0);
        h.ALQ_IVA.fill(0);
        m_slotGross.fill(0);
        m_slotNet.fill(0);
        h.TOT_NON_SOGG = h.TotaleOmaggio = h.TotaleAcconti = 0;
        m_exemptBase = m_baseA = m_baseB = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const RoundedLine& l = lines[i];
            if (core::IsZero(l.amount)) continue;
            if (s.pricesIncludeVat) {
                const double factor = core::GetVatFactorOfCode(l.vatCode);
                AddNetToVatSummary(l.gift, l.amount / factor, l.vatCode, nets[i] / factor, nets[i]);
            } else {
                AddNetToVatSummary(l.gift, l.amount, l.vatCode, nets[i], 0);
            }
        }
        LineSums sums;
        KeepSums(sums);
        return sums;
    }
    // The totals of a comparison from the lines' sums on, under the settings (gifts as they say).
    // `linesAlone`: the header adds nothing to the slots after the lines (no charges nor contribution), so
    // that the summings change nothing each other reads but the withholding: one summing for the withholding
    // to be taken on, where there is one, and the last give the same figures as all of them.
    void FinishFrom(const LineSums& sums, bool linesAlone = false) {
        m_sumsIn = &sums;
        if (linesAlone && h.TpBloccaTot != 1) {
            h.InclusiveVatCents.fill(0);
            h.TotaleContrb = h.TotaleRitAcc = 0;
            TakeSums(sums);
            if (s.withholding && core::IsNonZero(h.PercRitAcc)) {
                FinishTotals(false);
                ComputeWithholding();
            }
            FinishTotals(true);
            h.TOT_SCONTOF = 0;
            AddLockedOrRoundedCent();
        } else {
            ComputeDocumentTotals(false);
        }
        m_sumsIn = nullptr;
    }

private:
    void KeepSums(LineSums& sums) const {
        sums.taxable = h.TOTALI_IMP;
        sums.codes = h.ALQ_IVA;
        sums.gross = m_slotGross;
        sums.net = m_slotNet;
        sums.notSubject = h.TOT_NON_SOGG;
        sums.gifts = h.TotaleOmaggio;
        sums.advances = h.TotaleAcconti;
        sums.exemptBase = m_exemptBase;
        sums.baseA = m_baseA;
        sums.baseB = m_baseB;
        sums.overflow = m_overflow;
    }
    void TakeSums(const LineSums& sums) {
        h.TOTALI_IMP = sums.taxable;
        h.ALQ_IVA = sums.codes;
        m_slotGross = sums.gross;
        m_slotNet = sums.net;
        h.TOT_NON_SOGG = sums.notSubject;
        h.TotaleOmaggio = s.giftVat ? sums.gifts : 0;
        h.TotaleAcconti = sums.advances;
        m_exemptBase = sums.exemptBase;
        m_baseA = sums.baseA;
        m_baseB = sums.baseB;
        m_overflow = sums.overflow;
    }

    // The stamp duty the settings give the document: their amount, or their rate per thousand of the
    // total worked out without it.
    double WorkedOutStampDuty() {
        const bool perMille = s.stampDutyPerMille > 0.01 && s.stampDutyPerMille < 1000;
        if (!perMille) return s.stampDutyAmount;
        h.SPEBOLLI = 0;
        ComputeDocumentTotals(false);
        return RoundedCharge(h.TOT_FATTURA * s.stampDutyPerMille / 1000 + s.stampDutyAmount, s);
    }
    void ComputeDocumentTotals(bool withFirstHeaderDiscount);
    void AddNetToVatSummary(bool isGift, double amount, double vatCode, double net, double gross);
    void AddVatInclusiveLine(bool isGift, double gross, double lineFactor, double headerFactor, double vatCode);
    void AddToVatSummary(bool isGift, double amount, double lineFactor, double headerFactor, double vatCode);
    int8_t InclusiveVatCentsOfSlot(size_t i, double exact) const;
    void FinishTotals(bool final);
    void AddLockedOrRoundedCent();
    bool ComputeWithholding();
    bool ComputeContribution();

    Rec_TestFatt2v& h;
    ARTC* const m_lines;
    const TotalsSettings& s;
    const PassKind m_kind;
    bool m_overflow = false;
    LineSums* m_sumsOut = nullptr;       // SumLines: the pass stops after the lines, their sums kept here
    bool m_giftLines = true;             // SumLines: whether any line may name a gift
    const LineSums* m_sumsIn = nullptr;  // FinishFrom: the lines are not walked, their sums taken from here
    // Working values of one pass: the exempt base (net amounts of a negative VAT code), base A (classes the
    // withholding leaves out) and base B (classes the contribution leaves out).
    double m_exemptBase = 0, m_baseA = 0, m_baseB = 0;
    // Per slot, with prices that include VAT: the gross amounts the client pays for the lines, and the
    // amounts net of VAT (charges, contribution) that the slot also holds, whose VAT is added to them.
    std::array<double, VatSlotCount> m_slotGross{};
    std::array<double, VatSlotCount> m_slotNet{};
};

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

}  // namespace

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

// ---- stored totals: the judge's comparison ----

Rec_DettFatt2v& StoredTotalsWork::LineToFill(size_t i) {
    if (i >= lines.size()) lines.resize(i + 1);
    // Assigned afresh from an empty node: the strings keep their room, nothing of the last line stays.
    InitDocumentLine(lines[i]);
    return lines[i].REC;
}

bool StoredTotalsMatchLines(Rec_TestFatt2v header, std::vector<Rec_DettFatt2v> lines, double& stored, double& fromLines,
                            std::optional<TotalsSettings>* settings) {
    StoredTotalsWork work;
    const auto fill = [&header, &lines](StoredTotalsWork& w) {
        w.header = header;
        w.lineCount = 0;
        for (const Rec_DettFatt2v& line : lines) w.LineToFill(w.lineCount++) = line;
    };
    fill(work);
    return StoredTotalsMatchLines(work, fill, stored, fromLines, settings);
}

namespace {

// The figures of a stored header its lines are compared with, to the cent.
struct StoredFigures {
    double total = 0, taxable = 0, vat = 0, notSubject = 0;
    explicit StoredFigures(const Rec_TestFatt2v& h)
        : total(h.TOT_FATTURA), taxable(h.TOT_IMPONIBILE), vat(h.TOT_IMPOSTA), notSubject(h.TOT_NON_SOGG) {}
    // Amounts are kept to the cent: anything less is the rounding of a computation.
    static bool Same(double a, double b) { return std::fabs(a - b) < 0.005; }
    bool Agree(const Rec_TestFatt2v& now) const {
        return Same(now.TOT_FATTURA, total) && Same(now.TOT_IMPONIBILE, taxable) && Same(now.TOT_IMPOSTA, vat) &&
               Same(now.TOT_NON_SOGG, notSubject);
    }
};

// The work's nodes linked into a list, as the totals walk a document's lines.
ARTC* LinkedLines(StoredTotalsWork& work) {
    const size_t n = std::min(work.lineCount, work.lines.size());
    for (size_t i = 0; i < n; ++i) {
        work.lines[i].Paprec = i > 0 ? &work.lines[i - 1] : nullptr;
        work.lines[i].Pasucc = i + 1 < n ? &work.lines[i + 1] : nullptr;
    }
    return n > 0 ? &work.lines[0] : nullptr;
}

// The stored document (as the work holds it) worked out under `s` with the charges its header holds;
// whether its header's figures are those. A document that needs a fifth VAT code cannot be totalled and is
// taken as it stands. `total` receives the total worked out.
bool TotalsAgreeUnder(StoredTotalsWork& work, const StoredFigures& stored, const TotalsSettings& s, double& total) {
    TotalsPass pass(work.header, LinkedLines(work), s, PassKind::StoredCharges);
    pass.Recalculate();
    total = work.header.TOT_FATTURA;
    return pass.Overflow() || stored.Agree(work.header);
}

// The taxable and not-subject totals a finish from the lines' sums gives under `t`, for a header that adds
// nothing to the slots after the lines (no charges nor contribution; a withholding is taken off the total
// alone): the steps of the pass's last summing, in its order, so to the same figures. A combination whose
// figures differ from the stored ones here cannot agree, and its whole finish is not worked out.
struct SummedFigures {
    double taxable = 0, notSubject = 0;
};
SummedFigures FiguresFromSums(const Rec_TestFatt2v& h, const TotalsPass::LineSums& sums, const TotalsSettings& t) {
    const int code = t.totalsFormatCode;
    // Every rounding leaves a nought as it is: an empty slot, or no not-subject amount, is not rounded.
    const auto round = [&t, code](double x) { return t.truncateHiddenDecimals && x != 0 ? Round(t, code, x) : x; };
    SummedFigures out;
    for (size_t i = 0; i < VatSlotCount; ++i) {
        double slot = sums.taxable[i];
        if (core::IsNonZero(slot)) slot += h.ArrotVentIva[i];
        out.taxable += round(slot);
    }
    if (t.giftVat) out.taxable -= sums.gifts;
    out.notSubject = round(sums.notSubject);
    out.taxable = round(out.taxable);
    return out;
}

// The settings a stored document's figures were worked out under, when its header keeps none (a save of an
// earlier version): every combination of the settings that can change this document's totals, today's
// first. Where hidden decimals were cut, the prices and quantities were rounded by the save that stored them:
// a rounding that keeps them all gives every figure the save's did, so today's is taken when it keeps them,
// else the first one that does. The charges are taken as the header holds them. A document that names no
// fund type of its own took the defaults' answer: both are tried.
// The lines are worked out once for each setting that acts on them (prices with VAT, hidden decimals cut and
// the amounts' rounding, header discounts in the lines); every other setting goes on from their sums. A
// combination that differs from one tried before only in a setting that cannot act on this document (gifts
// where no line is one, exempt lines where none is exempt, the fund where nothing is withheld, an amounts'
// rounding that leaves the lines' sums and, without charges, everything else as another did) is not tried.
std::optional<TotalsSettings> FindTotalsSettings(StoredTotalsWork& work,
                                                 const std::function<void(StoredTotalsWork&)>& refill,
                                                 const StoredFigures& stored, const StoredClues& clues,
                                                 const TotalsSettings& today) {
    const auto keeping = [](int today, const std::vector<double>& values) {
        if (KeepsValues(today, values)) return today;
        for (int code : kRoundingsTried)
            if (KeepsValues(code, values)) return code;
        return today;
    };
    const int priceCode = keeping(today.priceFormatCode, clues.prices);
    const int quantityCode = keeping(today.quantityFormatCode, clues.quantities);
    std::optional<bool> fund;
    if (clues.defaultFund) fund = FundContributionWithheld(work.header, today);
    // The settings that can change this document's totals, each tried both ways.
    struct Flag {
        bool TotalsSettings::*member;
        bool matters;
    };
    const Flag flags[] = {
        {&TotalsSettings::pricesIncludeVat, clues.priced},
        {&TotalsSettings::truncateHiddenDecimals, true},
        {&TotalsSettings::addHeaderDiscountsToLines, clues.headerDiscounts},
        {&TotalsSettings::giftVat, clues.gift},
        {&TotalsSettings::withholding, clues.withholding},
        {&TotalsSettings::withholdingIncludesExemptLines, clues.percentWithholding},
    };
    std::vector<bool TotalsSettings::*> tried;
    for (const Flag& flag : flags)
        if (flag.matters) tried.push_back(flag.member);
    const auto bitOf = [&tried](bool TotalsSettings::*member) {
        const auto at = std::find(tried.begin(), tried.end(), member);
        return at == tried.end() ? -1 : int(at - tried.begin());
    };
    const int giftBit = bitOf(&TotalsSettings::giftVat), exemptBit = bitOf(&TotalsSettings::withholdingIncludesExemptLines);
    const int fundBit = fund ? int(tried.size()) : -1;
    // The totals' rounding left the stored totals as they are: one of fewer decimals would have cut them.
    const std::vector<int> totalsCodes =
        RoundingsToTry(today.totalsFormatCode, [&clues](int code) { return KeepsValues(code, clues.totals); });
    const std::vector<int> amountCodes = RoundingsToTry(today.amountFormatCode, [](int) { return true; });
    const size_t bits = tried.size() + (fund ? 1 : 0);

    // Each priced line under the settings that act on it before the amounts' rounding (prices with VAT, header
    // discounts in the lines), with hidden decimals cut: its amount, worked out once for those settings, and what
    // each amounts' rounding asked for makes of it (NetOfAmount), the one figure of a line that rounding
    // changes. The lines are rounded in the work as a walk over them rounds them.
    struct Unrounded {
        bool inclusive, headerDiscounts;
        double headerFactor;
        std::vector<TotalsPass::RoundedLine> lines;
        std::vector<double> lineFactors;
        std::vector<std::optional<std::vector<double>>> nets;  // per amounts' rounding, in the list's order
        std::vector<std::pair<int, int>> sameAs;  // amounts' rounding, the first in the list that rounds alike
        // The other one of prices with or without VAT whose lines have the same amounts (prices keep the
        // decimals they were cut to): their amounts' roundings are the same, and are worked out once.
        Unrounded* twin = nullptr;
    };
    std::deque<Unrounded> unrounded;  // its elements stay where they are as it grows
    bool linesRounded = false;        // the work comes decoded afresh
    const auto unroundedOf = [&](const TotalsSettings& t) -> Unrounded& {
        for (Unrounded& u : unrounded)
            if (u.inclusive == t.pricesIncludeVat && u.headerDiscounts == t.addHeaderDiscountsToLines) return u;
        Unrounded& u = unrounded.emplace_back();
        u.inclusive = t.pricesIncludeVat;
        u.headerDiscounts = t.addHeaderDiscountsToLines;
        u.headerFactor = HeaderDiscountFactor(work.header, false, t);
        u.nets.resize(amountCodes.size());
        u.lines.reserve(work.lineCount);
        u.lineFactors.reserve(work.lineCount);
        for (ARTC* node = LinkedLines(work); node; node = node->Pasucc) {
            Rec_DettFatt2v& l = node->REC;
            if (!core::IsNonZero(l.PRZ)) continue;
            l.QTA1 = Round(t, t.quantityFormatCode, l.QTA1);
            l.PRZ = Round(t, t.priceFormatCode, l.PRZ);
            TotalsPass::RoundedLine& r = u.lines.emplace_back();
            r.amount = t.pricesIncludeVat ? l.QTA1 * l.PRZ : l.QTA1 * LineNetPrice(l, t);
            r.vatCode = l.IVA3;
            r.gift = clues.gift && NamesAGift(l.DSCR);
            u.lineFactors.push_back(DiscountFactor(l.SC1, l.SC2, l.SC_3));
        }
        linesRounded = true;
        for (Unrounded& other : unrounded) {
            if (&other == &u || other.headerDiscounts != u.headerDiscounts || other.headerFactor != u.headerFactor ||
                other.lineFactors != u.lineFactors)
                continue;
            bool same = true;
            for (size_t i = 0; same && i < u.lines.size(); ++i) same = other.lines[i].amount == u.lines[i].amount;
            if (same) {
                u.twin = &other;
                other.twin = &u;
            }
        }
        return u;
    };
    // The lines' amounts after the amounts' rounding `amountCodes[k]`, worked out when first asked for.
    const auto netsOf = [&](Unrounded& u, const TotalsSettings& t, size_t k) -> const std::vector<double>& {
        if (!u.nets[k] && u.twin && u.twin->nets[k]) u.nets[k] = u.twin->nets[k];
        if (!u.nets[k]) {
            // NetOfAmount under `t` with that rounding, without a copy of the settings for it.
            const int code = amountCodes[k];
            std::vector<double>& nets = u.nets[k].emplace();
            nets.reserve(u.lines.size());
            for (size_t i = 0; i < u.lines.size(); ++i)
                nets.push_back(RoundUnder(t, code, u.lines[i].amount * u.lineFactors[i] * u.headerFactor));
        }
        return *u.nets[k];
    };
    const auto indexOf = [&amountCodes](int code) {
        return size_t(std::find(amountCodes.begin(), amountCodes.end(), code) - amountCodes.begin());
    };

    // The lines' sums of each setting that acts on them, worked out when first asked for: where hidden decimals
    // are cut, from the lines' amounts above (the same additions as a walk over the lines); else by a walk over
    // the lines decoded afresh.
    const bool fromSums = TotalsPass::SumsApply(work.header);
    std::deque<TotalsPass::LineSums> summed;  // its elements stay where they are as it grows
    // What a rounding of the lines changes of the work's lines, as decoded: put back for a pass that keeps hidden
    // decimals (a walk over the lines changes nothing else of the work, nor does a finish from their sums).
    std::vector<std::pair<double, double>> decoded;
    decoded.reserve(work.lineCount);
    for (ARTC* node = LinkedLines(work); node; node = node->Pasucc) decoded.emplace_back(node->REC.QTA1, node->REC.PRZ);
    // Where each one's sums stand in `summed` (-1: not worked out yet): by prices with VAT, hidden decimals
    // cut, header discounts in the lines, and the amounts' rounding where hidden decimals are cut.
    std::vector<int> summedAt(8 * (amountCodes.size() + 1), -1);
    const auto sumsOf = [&](const TotalsSettings& t) -> size_t {
        const size_t at = (size_t(t.pricesIncludeVat) * 4 + size_t(t.truncateHiddenDecimals) * 2 +
                           size_t(t.addHeaderDiscountsToLines)) * (amountCodes.size() + 1) +
                          (t.truncateHiddenDecimals ? indexOf(t.amountFormatCode) + 1 : 0);
        if (summedAt[at] >= 0) return size_t(summedAt[at]);
        TotalsPass::LineSums sums;
        if (t.truncateHiddenDecimals) {
            Unrounded& u = unroundedOf(t);
            const std::vector<double>& nets = netsOf(u, t, indexOf(t.amountFormatCode));
            sums = TotalsPass(work.header, nullptr, t, PassKind::StoredCharges).SumRoundedLines(u.lines, nets);
        } else {
            if (linesRounded) {
                size_t i = 0;
                for (ARTC* node = LinkedLines(work); node; node = node->Pasucc, ++i)
                    std::tie(node->REC.QTA1, node->REC.PRZ) = decoded[i];
                linesRounded = false;
            }
            sums = TotalsPass(work.header, LinkedLines(work), t, PassKind::StoredCharges).SumLines(clues.gift);
        }
        summed.push_back(sums);
        summedAt[at] = int(summed.size() - 1);
        return summed.size() - 1;
    };
    // The first amounts' rounding in the list that gives every line of `t` the amount `t`'s gives: the lines'
    // sums of the two are the same (hidden decimals cut).
    const auto firstRoundingAlike = [&](const TotalsSettings& t) {
        Unrounded& u = unroundedOf(t);
        for (const auto& [code, alike] : u.sameAs)
            if (code == t.amountFormatCode) return alike;
        int alike = t.amountFormatCode;
        const std::vector<double>& own = netsOf(u, t, indexOf(t.amountFormatCode));
        for (size_t k = 0; k < amountCodes.size() && amountCodes[k] != t.amountFormatCode; ++k) {
            if (netsOf(u, t, k) == own) {
                alike = amountCodes[k];
                break;
            }
        }
        u.sameAs.emplace_back(t.amountFormatCode, alike);
        return alike;
    };
    // An amounts' rounding whose lines' sums another one earlier in the list gives too, for a header whose
    // charges and contribution (which that rounding rounds as well) are none. One that rounds every line alike
    // with an earlier one is known so at once; else its sums are compared with those of the earlier ones that
    // round unlike any before them (the others' sums are those). Answered once for each of the settings that
    // act on the lines (the others leave the answer as it is).
    // Kept by prices with VAT, header discounts in the lines and the amounts' rounding: -1 not asked yet.
    std::vector<int8_t> answers(4 * amountCodes.size(), -1);
    const auto sameAsEarlierRounding = [&](const TotalsSettings& t) {
        if (!t.truncateHiddenDecimals || clues.charges) return false;
        int8_t& known = answers[(size_t(t.pricesIncludeVat) * 2 + size_t(t.addHeaderDiscountsToLines)) *
                                    amountCodes.size() +
                                indexOf(t.amountFormatCode)];
        if (known >= 0) return known == 1;
        const auto answer = [&] {
            if (firstRoundingAlike(t) != t.amountFormatCode) return true;
            const size_t own = sumsOf(t);
            for (int code : amountCodes) {
                if (code == t.amountFormatCode) return false;
                TotalsSettings other = t;
                other.amountFormatCode = code;
                if (firstRoundingAlike(other) != code) continue;
                if (summed[sumsOf(other)] == summed[own]) return true;
            }
            return false;
        };
        const bool same = answer();
        known = same ? 1 : 0;
        return same;
    };
    // Nothing joins the slots after the lines: the taxable and not-subject totals follow from the sums alone,
    // and the other figures from two summings at most.
    const bool slotsFromLines = !clues.charges;
    const bool nothingAfterLines = slotsFromLines && !clues.withholding;
    // A totals' rounding to whole cents or coarser, which leaves the stored taxable, VAT and not-subject totals
    // as they are, where nothing joins the slots after the lines: any combination that cuts hidden decimals and
    // agrees gives those three figures exactly (each is rounded to that rounding, and no two of its values are
    // within a half cent), and so the total their sum rounds to. Where that total is not the stored one, no
    // such combination agrees and none is worked out. A combination whose lines need a fifth VAT code is taken
    // as it stands, and is still tried.
    const auto totalRuledOut = [&](int totalsCode) {
        const Rec_TestFatt2v& h = work.header;
        if (!nothingAfterLines || h.TpBloccaTot != 0) return false;
        const auto round = [totalsCode](double x) { return core::RoundByTypeCode(totalsCode, true, x); };
        if (round(0.0049) != 0) return false;
        for (double figure : {stored.taxable, stored.vat, stored.notSubject})
            if (std::fabs(round(figure) - figure) > 1e-6) return false;
        const double vat = h.SplitPaymentOk ? 0 : round(stored.vat);
        const double total = round(round(stored.taxable) + vat + round(stored.notSubject)) + h.ArrotTotDoc;
        return std::fabs(total - stored.total) > 0.005 + 1e-6;
    };
    double ignored = 0;
    const int truncateBit = bitOf(&TotalsSettings::truncateHiddenDecimals);
    TotalsSettings trial = today;  // one copy, set afresh for each combination
    for (int totalsCode : totalsCodes) {
        const bool ruledOut = totalRuledOut(totalsCode);
        for (int amountCode : amountCodes) {
            // Roundings matter only where hidden decimals are cut; today's was tried first.
            const bool roundings = totalsCode != today.totalsFormatCode || amountCode != today.amountFormatCode;
            for (unsigned flips = 0; flips < (1u << bits); ++flips) {
                const auto flipped = [flips](int bit) { return bit >= 0 && ((flips >> bit) & 1u); };
                const bool truncate = today.truncateHiddenDecimals != flipped(truncateBit);
                if (roundings && !truncate) continue;
                trial.totalsFormatCode = totalsCode;
                trial.amountFormatCode = amountCode;
                for (size_t i = 0; i < tried.size(); ++i) trial.*tried[i] = today.*tried[i] != flipped(int(i));
                if (fund) trial.defaultFundWithheld = flipped(fundBit) ? !*fund : *fund;
                trial.priceFormatCode = truncate ? priceCode : today.priceFormatCode;
                trial.quantityFormatCode = truncate ? quantityCode : today.quantityFormatCode;
                // A flipped setting always differs from today's (today's fund answer is the one found, or unset).
                if (!roundings && flips == 0 && trial == today) continue;
                if (!fromSums) {
                    refill(work);
                    if (TotalsAgreeUnder(work, stored, trial, ignored)) return trial;
                    continue;
                }
                if (flipped(fundBit) && !trial.withholding) continue;
                if (flipped(exemptBit) && !trial.withholding) continue;
                if (sameAsEarlierRounding(trial)) continue;
                const TotalsPass::LineSums& sums = summed[sumsOf(trial)];
                if (flipped(giftBit) && sums.gifts == 0) continue;
                if (flipped(exemptBit) && sums.exemptBase == 0) continue;
                if (ruledOut && truncate && !sums.overflow) continue;
                if (slotsFromLines && !sums.overflow) {
                    const SummedFigures figures = FiguresFromSums(work.header, sums, trial);
                    if (!stored.Same(figures.taxable, stored.taxable) || !stored.Same(figures.notSubject, stored.notSubject))
                        continue;
                }
                TotalsPass pass(work.header, nullptr, trial, PassKind::StoredCharges);
                pass.FinishFrom(sums, slotsFromLines);
                if (pass.Overflow() || stored.Agree(work.header)) return trial;
            }
        }
    }
    return std::nullopt;
}

// The charges the settings found for a document work out (the other charges from the articles, the automatic
// stamp duty): today's where they give the charges the header holds, or do not apply to the document, else none,
// so that the document keeps the charges it was saved with.
void SettleFoundCharges(StoredTotalsWork& work, const std::function<void(StoredTotalsWork&)>& refill,
                        TotalsSettings& found) {
    const auto same = [](double a, double b) { return std::fabs(a - b) < 0.005; };
    if (found.chargeMode > 0 && ArticlesHaveRole(53)) {
        refill(work);
        const double charges = work.header.SPEVARIE, withholding = work.header.PercRitAcc;
        TotalsSettings trial = found;
        trial.stampDutyEnabled = false;
        TotalsPass(work.header, LinkedLines(work), trial, PassKind::WorkedOutCharges).Recalculate();
        if (!same(work.header.SPEVARIE, charges) || !same(work.header.PercRitAcc, withholding)) found.chargeMode = 0;
    }
    refill(work);
    if (!StampDutyRuleApplies(work.header, found)) return;
    const double stamp = work.header.SPEBOLLI;
    TotalsPass(work.header, LinkedLines(work), found, PassKind::WorkedOutCharges).Recalculate();
    if (!same(work.header.SPEBOLLI, stamp)) found.stampDutyEnabled = false;
}

}  // namespace

bool StoredTotalsMatchLines(StoredTotalsWork& work, const std::function<void(StoredTotalsWork&)>& refill,
                            double& stored, double& fromLines, std::optional<TotalsSettings>* settings) {
    stored = work.header.TOT_FATTURA;
    const StoredFigures figures(work.header);
    std::optional<TotalsSettings> found;
    bool agree = false;
    if (work.header.TotalsSettingsUsed) {
        // The settings the save worked the totals out under: the only ones they are compared under.
        found = *work.header.TotalsSettingsUsed;
        agree = TotalsAgreeUnder(work, figures, *found, fromLines);
    } else {
        const TotalsSettings today = TodaysTotalsSettings();
        const uint64_t key = work.fingerprint != 0 ? JudgementKey(work.fingerprint, today, work.header) : 0;
        std::optional<KeptJudgement> kept = key != 0 ? FindKeptJudgement(key) : std::nullopt;
        if (!kept) {
            kept.emplace();
            // Today's settings first: a document saved under them matches at once. The figure the user is
            // told beside the stored one is theirs, what the editor will work out.
            // What today's pass changes of the work (the header, and the lines' quantities and prices where it
            // cuts hidden decimals) is kept to be put back for the search, instead of decoding the document again.
            const Rec_TestFatt2v decodedHeader = work.header;
            std::vector<std::pair<double, double>> decodedLines;
            decodedLines.reserve(work.lineCount);
            for (size_t i = 0; i < work.lineCount && i < work.lines.size(); ++i)
                decodedLines.emplace_back(work.lines[i].REC.QTA1, work.lines[i].REC.PRZ);
            if (TotalsAgreeUnder(work, figures, today, kept->fromLines)) {
                kept->found = today;
            } else {
                work.header = decodedHeader;
                for (size_t i = 0; i < decodedLines.size(); ++i)
                    std::tie(work.lines[i].REC.QTA1, work.lines[i].REC.PRZ) = decodedLines[i];
                const StoredClues clues(work);
                kept->found = FindTotalsSettings(work, refill, figures, clues, today);
            }
            kept->agree = kept->found.has_value();
            if (key != 0) KeepJudgement(key, *kept);
        }
        found = std::move(kept->found);
        agree = kept->agree;
        fromLines = kept->fromLines;
        if (found && (found->chargeMode > 0 || StampDutyRuleApplies(work.header, *found)))
            SettleFoundCharges(work, refill, *found);
    }
    if (settings) *settings = agree || work.header.TotalsSettingsUsed ? found : std::nullopt;
    return agree;
}

}  // namespace documents
