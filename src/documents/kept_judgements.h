#pragma once
// What the judge found for a document of an earlier version, kept for the run of the program
// (kept_judgements.cpp): the search is made once per document, not at each opening and check; and what the
// search reads of the document first. Only the totals' judge (document_totals.cpp) uses it.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "documents/current_document.h"

namespace documents {

struct StoredTotalsWork;

// A finding, kept under the fingerprint of the document's stored bytes and of everything else it read
// (today's settings, the defaults' fund): a document saved again, or a setting changed, is judged afresh.
struct KeptJudgement {
    bool agree = false;
    std::optional<TotalsSettings> found;  // before the charges are settled, which read today's articles
    double fromLines = 0;
};

// The finding kept under `key`, if any.
std::optional<KeptJudgement> FindKeptJudgement(uint64_t key);
// `judgement` kept under `key`; past the room kept, everything kept so far is forgotten first.
void KeepJudgement(uint64_t key, KeptJudgement judgement);
// Everything kept forgotten: the next opening or check of each document searches again, as the run's first.
void ForgetKeptJudgements();
// The key a finding is kept under: the stored bytes' fingerprint, today's settings, and the defaults' fund
// answer for a document that takes it.
uint64_t JudgementKey(uint64_t fingerprint, const TotalsSettings& t, const Rec_TestFatt2v& header);

// What the judge reads of a stored document of an earlier version before it searches its settings: what the
// stored document says of the settings a save may have had, read once before any trial changes it.
struct StoredClues {
    bool priced = false, headerDiscounts = false, gift = false, withholding = false, percentWithholding = false;
    bool defaultFund = false;  // a withholding on a contribution, of a document that names no fund type
    bool charges = false;      // transport, stamp duty, other charges or a contribution, which amounts round
    std::vector<double> prices, quantities, totals;
    explicit StoredClues(const StoredTotalsWork& work);
};
// Whether rounding to `code`'s decimals leaves every value as it is.
bool KeepsValues(int code, const std::vector<double>& values);
// The roundings a save may have had for amounts and totals besides today's: two, three and four decimals,
// whole numbers, one decimal, six and eight.
inline constexpr int kRoundingsTried[] = {12, 15, 18, 1, 22, 27, 31};
// `today` first, then the roundings tried that `keep` leaves standing, without repeats.
std::vector<int> RoundingsToTry(int today, const std::function<bool(int)>& keep);

}  // namespace documents
