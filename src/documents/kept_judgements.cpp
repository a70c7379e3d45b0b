// The findings of the totals' judge kept for the run, and the fingerprint of stored bytes they are kept
// under.
#include "documents/kept_judgements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/number_format.h"
#include "documents/document_totals.h"
#include "platform/derived_copy.h"

namespace documents {

namespace {

// Bounded: past its room it starts again empty.
class KeptJudgements {
public:
    std::optional<KeptJudgement> Find(uint64_t key) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto at = m_kept.find(key);
        if (at == m_kept.end()) return std::nullopt;
        return at->second;
    }
    void Keep(uint64_t key, KeptJudgement judgement) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_kept.size() >= kRoom) m_kept.clear();
        m_kept[key] = std::move(judgement);
    }

    void Forget() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_kept.clear();
    }

private:
    static constexpr size_t kRoom = size_t(1) << 20;
    std::mutex m_mutex;
    std::unordered_map<uint64_t, KeptJudgement> m_kept;
};

KeptJudgements& Judgements() {
    static KeptJudgements kept;
    return kept;
}

uint64_t Mixed(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xBF58476D1CE4E5B9ull;
}
uint64_t MixedDouble(uint64_t h, double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return Mixed(h, bits);
}

}  // namespace

uint64_t FingerprintOfBytes(const void* data, size_t size, uint64_t seed) {
    // The block checksum the derived copies use (four words at a time), chained with what came before.
    return Mixed(seed, platform::CopyBlockChecksum(data, size));
}

std::optional<KeptJudgement> FindKeptJudgement(uint64_t key) { return Judgements().Find(key); }

void KeepJudgement(uint64_t key, KeptJudgement judgement) { Judgements().Keep(key, std::move(judgement)); }

void ForgetKeptJudgements() { Judgements().Forget(); }

uint64_t JudgementKey(uint64_t fingerprint, const TotalsSettings& t, const Rec_TestFatt2v& header) {
    uint64_t k = Mixed(fingerprint, uint64_t(t.pricesIncludeVat) | uint64_t(t.truncateHiddenDecimals) << 1 |
                                        uint64_t(t.addHeaderDiscountsToLines) << 2 | uint64_t(t.giftVat) << 3 |
                                        uint64_t(t.withholding) << 4 | uint64_t(t.withholdingIncludesExemptLines) << 5 |
                                        uint64_t(t.stampDutyEnabled) << 6);
    for (int code : {t.priceFormatCode, t.amountFormatCode, t.totalsFormatCode, t.quantityFormatCode, t.chargeMode})
        k = Mixed(k, uint64_t(uint32_t(code)));
    for (double v : {t.contributionVatCode, t.stampDutyAmount, t.stampDutyPerMille}) k = MixedDouble(k, v);
    k = FingerprintOfBytes(t.stampDutyKeyword.data(), t.stampDutyKeyword.size(), k);
    k = Mixed(k, !t.defaultFundWithheld ? 0 : *t.defaultFundWithheld ? 2 : 1);
    // The fund's answer (the document's own fund type, or the defaults'), where the totals ask for it.
    if (header.PercRitAcc > 0 && header.PercContrb3 > 0) k = Mixed(k, FundContributionWithheld(header, t) ? 4 : 3);
    return k;
}

StoredClues::StoredClues(const StoredTotalsWork& work) {
    const Rec_TestFatt2v& h = work.header;
    // A gift line whatever the settings say: its description names one.
    TotalsSettings gifts;
    gifts.giftVat = true;
    prices.reserve(work.lineCount);
    quantities.reserve(work.lineCount);
    for (size_t i = 0; i < work.lineCount; ++i) {
        const Rec_DettFatt2v& l = work.lines[i].REC;
        gift = gift || IsGiftLine(l.DSCR, gifts);
        if (core::IsZero(l.PRZ)) continue;
        priced = true;
        prices.push_back(l.PRZ);
        quantities.push_back(l.QTA1);
    }
    withholding = core::IsNonZero(h.PercRitAcc) || core::IsNonZero(h.PercContrb3);
    percentWithholding = h.PercRitAcc > 0;
    defaultFund = h.sFattutaPa.empty() && h.PercRitAcc > 0 && h.PercContrb3 > 0;
    charges = core::IsNonZero(h.TrasportoDoc) || core::IsNonZero(h.SPEBOLLI) || core::IsNonZero(h.SPEVARIE) ||
              core::IsNonZero(h.PercContrb3);
    headerDiscounts = core::IsNonZero(h.ScontoPerc1) || core::IsNonZero(h.ScontoForf3) || h.SCONTO2PERC != 0 ||
                      h.SCONTO3PERC != 0;
    // As the totals' rounding left them: the rounding the user gave the total comes after it, and so does a
    // locked total's cent, on the total and the VAT.
    totals = {h.TOT_IMPONIBILE, h.TOT_NON_SOGG};
    if (h.TpBloccaTot == 0) totals.push_back(h.TOT_FATTURA - h.ArrotTotDoc);
    if (h.TpBloccaTot < 2) totals.push_back(h.TOT_IMPOSTA);
    totals.insert(totals.end(), h.TOTALI_IMP.begin(), h.TOTALI_IMP.end());
}

bool KeepsValues(int code, const std::vector<double>& values) {
    for (double v : values)
        if (std::fabs(core::RoundByTypeCode(code, true, v) - v) > 1e-9 * std::max(1.0, std::fabs(v))) return false;
    return true;
}

std::vector<int> RoundingsToTry(int today, const std::function<bool(int)>& keep) {
    std::vector<int> codes{today};
    for (int code : kRoundingsTried)
        if (keep(code) && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    return codes;
}

}  // namespace documents
