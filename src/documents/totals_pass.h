#pragma once
// The working-out of a document's totals, shared by the totals and by the search for the settings an earlier
// version's document was saved under (stored_totals.cpp): the pass and the few rules both read.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/number_format.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "documents/document_totals.h"

namespace documents::totals_detail {

Rec_TestFatt2v& Head();
inline double Round(const TotalsSettings& s, int code, double x) { return RoundUnder(s, code, x); }
bool IsNotSubjectVatCode(double vatCode);
// The classes whose amounts the withholding leaves out (base A).
bool IsClassLeftOutOfWithholding(double vatCode);
bool ArticlesHaveRole(int role);
// The other charge and the unit weight a line takes from its article as the archive holds them now.
Rec_DettFatt2v::ArticleFigures ArticleFiguresOf(ARTC& node);
// "omaggio" in any case.
bool NamesAGift(const std::string& description);
bool StampDutyRuleApplies(const Rec_TestFatt2v& h, const TotalsSettings& s);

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

}  // namespace documents::totals_detail
