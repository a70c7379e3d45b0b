#pragma once
// What the judge found for a document of an earlier version, kept for the run of the program
// (kept_judgements.cpp): the search is made once per document, not at each opening and check. Only the
// totals' judge (document_totals.cpp) uses it.
#include <cstdint>
#include <optional>

#include "documents/current_document.h"

namespace documents {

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
// The key a finding is kept under: the stored bytes' fingerprint, today's settings, and the defaults' fund
// answer for a document that takes it.
uint64_t JudgementKey(uint64_t fingerprint, const TotalsSettings& t, const Rec_TestFatt2v& header);

}  // namespace documents
