#include "documents/lines_totals.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "documents/document_totals.h"
#include "documents/line_articles.h"
#include "documents/line_editing.h"
#include "documents/type_parameters.h"

namespace documents {

// ---- Quick totals

namespace {

// What the quick totals add up per VAT code, as the full totals' summary does: the taxable amount and, for
// lines whose price includes VAT, what the client pays for them; a gift's taxable amount apart (only its VAT is
// due). Each code's taxable amount and VAT are rounded once, at the end, as the saved totals round them, so
// that an untouched document shows the figures it was saved with.
struct QuickRate {
    double code = 0;
    double net = 0;      // taxable amounts whose VAT is worked out on them
    double paid = 0;     // what the client pays for the VAT-inclusive lines
    double paidNet = 0;  // those lines' taxable amounts
    double gift = 0;
};

class QuickSummary {
public:
    QuickRate& Of(double code) {
        for (QuickRate& r : m_rates)
            if (r.code == code) return r;
        m_rates.push_back(QuickRate{code});
        return m_rates.back();
    }
    // Adds a taxable amount to the running figures and to its code.
    void Add(QuickTotals& t, double code, double amount) {
        if (core::IsZero(amount)) return;
        if (core::IsNonZero(code)) {
            t.taxable += amount;
            Of(code).net += amount;
        } else {
            t.notSubject += amount;
        }
    }
    // The running taxable amount and VAT replaced by each code's, rounded as the totals round them.
    void Finish(QuickTotals& t, const TotalsSettings& s) const {
        const int code = s.totalsFormatCode;
        t.taxable = t.vat = 0;
        for (const QuickRate& r : m_rates) {
            const double rate = core::GetVatRateOfCode(r.code) / 100;
            const double taxable = RoundUnder(s, code, r.net + r.paidNet);
            double vat = RoundUnder(s, code, rate * taxable);
            if (core::IsNonZero(r.paid))
                vat = RoundUnder(s, code, r.paid + r.net + RoundUnder(s, code, rate * r.net) - taxable);
            t.taxable += taxable;
            t.vat += vat + RoundUnder(s, code, rate * r.gift);
            t.zeroRate.Add(r.code, taxable);
        }
        t.taxable = RoundUnder(s, code, t.taxable);
        t.vat = RoundUnder(s, code, t.vat);
        t.notSubject = RoundUnder(s, code, t.notSubject);
    }

private:
    std::vector<QuickRate> m_rates;
};

}  // namespace

void ZeroRateShare::Add(double vatCode, double taxable) {
    if (core::IsZero(taxable) || vatCode == 0 || core::IsNonZero(core::GetVatRateOfCode(vatCode))) return;
    amount += taxable;
    const std::string own = GetVatCodeLabel(vatCode);
    if (own.empty() || (", " + label + ", ").find(", " + own + ", ") != std::string::npos) return;
    label += (label.empty() ? "" : ", ") + own;
}

ZeroRateShare ZeroRateShareOfSummary(const Rec_TestFatt2v& header) {
    ZeroRateShare share;
    for (size_t i = 0; i < header.ALQ_IVA.size(); ++i) share.Add(header.ALQ_IVA[i], header.TOTALI_IMP[i]);
    return share;
}

double ListedTaxable(const Rec_TestFatt2v& header) {
    if (core::AddExemptVatToTaxable) return header.TOT_IMPONIBILE + header.TOT_NON_SOGG;
    return header.TOT_IMPONIBILE - ZeroRateShareOfSummary(header).amount;
}

QuickTotals ComputeQuickTotals(const std::vector<QuickTotalsLine>& lines, const Rec_TestFatt2v& h, int year,
                               const TotalsSettings& s) {
    QuickTotals t;
    const bool inclusive = s.pricesIncludeVat;
    QuickSummary summary;
    for (const QuickTotalsLine& line : lines) {
        const double rate = core::GetVatRateOfCode(line.vatCode);
        const double amount = line.price * line.quantity;
        // Each line's amount rounded as the full totals round it (NetOfAmount).
        const double net = NetOfAmount(amount, line.discountFactor, 1, s);
        if (inclusive) {
            const double factor = 1 + rate / 100;
            t.discounts += core::SafeDiv(amount, factor) * (1 - line.discountFactor);
            const double taxable = core::SafeDiv(net, factor);
            if (line.gift) {
                summary.Of(line.vatCode).gift += taxable;  // a gift is not charged: only its VAT is due
            } else if (core::IsNonZero(line.vatCode)) {
                t.taxable += taxable;
                summary.Of(line.vatCode).paid += net;
                summary.Of(line.vatCode).paidNet += taxable;
            } else {
                t.notSubject += taxable;
            }
            continue;
        }
        t.discounts += amount * (1 - line.discountFactor);
        if (line.gift)
            summary.Of(line.vatCode).gift += net;  // a gift is not charged: only its VAT is due
        else
            summary.Add(t, line.vatCode, net);
    }
    if (core::IsNonZero(h.TrasportoDoc)) {
        const double transport = std::fabs(h.TrasportoDoc) < 0.5 ? h.TrasportoDoc * t.taxable : h.TrasportoDoc;
        summary.Add(t, h.IVATRASP, RoundedCharge(transport, s));
    }
    // The charges as the full totals take them, rounded once.
    summary.Add(t, 0, RoundedCharge(h.SPEBOLLI, s));
    summary.Add(t, h.IVAVARIE, RoundedCharge(h.SPEVARIE, s));
    // A running estimate while lines are typed: withholding and contribution are taken on the whole
    // taxable amount, without the exempt and excluded VAT classes that the full totals
    // (`ComputeWithholding`, `ComputeContribution`) keep apart; the stored totals use the full rule.
    // A contribution that is part of the fee is withheld on, as in the full totals. The stamp duty is a tax
    // the client refunds, not a fee: never withheld on.
    const double base = t.taxable + t.notSubject - RoundedCharge(h.SPEBOLLI, s);
    if (h.PercContrb3 > 0) {
        t.hasContribution = true;
        t.contribution = core::RoundByTypeCode(s.totalsFormatCode, true, std::fabs(h.PercContrb3) * t.taxable / 100);
        t.contributionVatCode = h.IvaContrb3;
        if (core::IsZero(h.IvaContrb3) && year < 2015) t.contributionVatCode = s.contributionVatCode;
        summary.Add(t, t.contributionVatCode, t.contribution);
    }
    if (core::IsNonZero(h.PercRitAcc)) {
        const double withheldContribution = IsContributionWithheld(h, s) ? t.contribution : 0;
        const double w =
            h.PercRitAcc < 0 ? std::fabs(h.PercRitAcc) : h.PercRitAcc * (base + withheldContribution) / 100;
        t.withholding = core::RoundByTypeCode(s.totalsFormatCode, true, w);
    }
    summary.Finish(t, s);
    return t;
}

void StoreQuickTotals(const QuickTotals& t, Rec_TestFatt2v& header) {
    QuickTaxable = t.taxable;
    QuickVat = t.vat;
    QuickDiscounts = t.discounts;
    QuickNotSubject = t.notSubject;
    QuickWithholding = t.withholding;
    if (t.hasContribution) {
        header.TotaleContrb = t.contribution;
        header.IvaContrb3 = t.contributionVatCode;
    }
}

double QuickDocumentTotal(const QuickTotals& t, const Rec_TestFatt2v& header, const TotalsSettings& s) {
    double total = t.taxable + t.notSubject - t.withholding - GetContributionDeduction(header, s);
    if (!header.SplitPaymentOk) total += t.vat;
    return total;
}

// ---- Total assignment

double DiscountReachingAmount(double quantity, double price, double amount) {
    const double gross = quantity * price;
    if (core::IsZero(gross)) return 0;
    return (1 - amount / gross) * 100;
}

namespace {

// A value as the grid holds it once written with its format and read back.
double AsShown(int code, double value) { return core::TextToFloatDef(core::FormatNumber(code, true, value), code); }

double LineAmount(const Rec_DettFatt2v& l, const TotalsSettings& s) {
    if (IsGiftLine(l.DSCR, s)) return 0;
    return AsShown(s.amountFormatCode, l.QTA1 * l.PRZ * DiscountFactor(l.SC1, l.SC2, l.SC_3));
}

// The line reaches the amount through its price or its discount, as editing the amount cell does.
void SetLineAmount(Rec_DettFatt2v& l, double amount, bool adjustPrice, const TotalsSettings& s) {
    const double shown = AsShown(s.amountFormatCode, amount);
    if (adjustPrice) {
        const double f = DiscountFactor(l.SC1, l.SC2, l.SC_3);
        l.PRZ = AsShown(s.priceFormatCode, core::SafeDiv(shown, l.QTA1 * f));
    } else {
        l.SC1 = AsShown(core::PositivePercentFormatCode, DiscountReachingAmount(l.QTA1, l.PRZ, shown));
        l.SC2 = l.SC_3 = 0;
    }
}

class Assignment {
public:
    // The document's settings, taken once: the lines are shown, and their totals worked out, under them.
    explicit Assignment(const TotalAssignment& request) : m_request(request), m_settings(CurrentTotalsSettings()) {
        for (ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) m_lines.push_back(n);
        m_result.changed.assign(m_lines.size(), false);
    }

    TotalAssignmentResult Run() {
        const int n = static_cast<int>(m_lines.size());
        Settle();
        if (n == 0 || m_diff == 0) return Finish();
        int target = m_request.currentLine;
        if (!m_request.currentLineOnly) {
            target = HighestPricedLine();
            const double documentTotal = CurrentDocumentHeader.REC.TOT_FATTURA;
            for (int i = 1; i <= n; ++i) {
                if (!Adjustable(i)) continue;
                const double amount = LineAmount(Line(i), m_settings);
                SetAmount(i, amount + m_diff * core::SafeDiv(amount, documentTotal));
            }
            Settle();
        }
        AssignOnLine(target, 9);
        if (!m_request.currentLineOnly && m_diff != 0 && n > 1 && m_request.pickLine) {
            const int tries = std::clamp(n, 3, 15);
            for (int i = 0; i < tries && m_diff != 0; ++i) {
                target = std::max(1, m_request.pickLine(n));
                AssignOnLine(target, 3);
            }
        }
        if (m_request.vatCentOption && m_diff != 0) {
            VatCentAdjust = true;
            AssignOnLine(target, 3);
            if (m_diff != 0) VatCentAdjust = false;
        }
        return Finish();
    }

private:
    Rec_DettFatt2v& Line(int i) { return m_lines[static_cast<size_t>(i - 1)]->REC; }
    bool Adjustable(int i) {
        return i >= 1 && i <= static_cast<int>(m_lines.size()) && IsAdjustableLine(Line(i), m_settings);
    }

    // The first adjustable line with the highest price; the first line when none has a price.
    int HighestPricedLine() {
        int best = 0;
        double bestPrice = 0;
        for (int i = 1; i <= static_cast<int>(m_lines.size()); ++i) {
            if (Adjustable(i) && Line(i).PRZ > bestPrice) {
                bestPrice = Line(i).PRZ;
                best = i;
            }
        }
        return best == 0 ? 1 : best;
    }

    void SetAmount(int i, double amount) {
        SetLineAmount(Line(i), amount, m_request.adjustPrice, m_settings);
        m_result.changed[static_cast<size_t>(i - 1)] = true;
    }

    // Totals recomputed with the lock mode the window's boxes give, and the difference taken again.
    void Settle() {
        Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        if (m_request.vatCentOption && h.TpBloccaTot != 1) h.TpBloccaTot = VatCentAdjust ? 2 : 3;
        RecalculateDocumentTotals();
        m_diff = m_request.wanted - h.TOT_FATTURA;
        if (std::fabs(m_diff) < 0.005) m_diff = 0;
    }

    void AssignOnLine(int i, int attempts) {
        if (!Adjustable(i)) return;
        for (int k = 0; k < attempts && m_diff != 0; ++k) {
            SetAmount(i, LineAmount(Line(i), m_settings) + m_diff);
            Settle();
        }
    }

    TotalAssignmentResult Finish() {
        m_result.remaining = m_diff;
        return m_result;
    }

    const TotalAssignment& m_request;
    const TotalsSettings m_settings;
    std::vector<ARTC*> m_lines;
    TotalAssignmentResult m_result;
    double m_diff = 0;
};

}  // namespace

bool IsAdjustableLine(const Rec_DettFatt2v& line, const TotalsSettings& s) {
    return core::IsNonZero(line.QTA1) && line.SC1 < 100 && !IsGiftLine(line.DSCR, s);
}

TotalAssignmentResult AssignTotalToLines(const TotalAssignment& request) { return Assignment(request).Run(); }

}  // namespace documents
