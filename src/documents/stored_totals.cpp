// The stored totals judged against their lines: a document compared under the settings it was saved under, and
// the search for the settings of an earlier version's document, which saved none.
#include "documents/document_totals.h"
#include <algorithm>
#include <cmath>
#include <deque>
#include <tuple>
#include "core/number_format.h"
#include "documents/kept_judgements.h"
#include "documents/totals_pass.h"

namespace documents {

using namespace totals_detail;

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
