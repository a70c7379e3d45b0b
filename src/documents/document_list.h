#pragma once
// Lists of documents collected from the key files for the summaries, and their lines.
//
// Listed records of one year and series are read in runs of neighbouring records (up to 64, across gaps of up to 7
// unlisted ones), one read a run, under the archive's read lock; the credit-note flags take the same runs. Dates of
// digits and slashes and plain amount texts take a short path in ParseDateText and ParseNumber. A summary never
// shows, nor refreshes into, a list that lacks an archive it could not lock (its window ends instead), and a refused
// LoadDocumentHeader empties the current key and header so no other document's data stand in their place.
#include <cstdint>
#include <functional>
#include <string>

#include "documents/current_document.h"

namespace documents {

// The listed documents are added to `list`, each year's archive read under its read lock. False when an
// archive could not be locked (the user gave up waiting for it), or a file of it that is there could not be
// read (told, naming the file and the cause): the list stopped there and is not whole.
[[nodiscard]] bool CollectDocuments(DocumentListEntry*& list, int32_t firstNumber, int32_t lastNumber, int32_t firstDateKey,
                      int32_t lastDateKey, int printedFilter, int transferredFilter, int unloadedFilter,
                      int32_t firstYear, int32_t lastYear, bool withCreditFlags, bool clearFirst,
                      const std::string& seriesLetters);
void FreeDocumentList(DocumentListEntry*& list);
// Reads the header of every listed document into `CurrentDocumentHeader` and calls visit(entry, year,
// series): series by series (each made current) and year by year (`CurrentDocumentYear` set), in list
// order within each, under the archive's read lock. A year whose header file is missing is skipped; one
// whose lock fails, or whose header file could not be read (told), stops the visit, with false. Neighbouring headers are read together before they are
// visited: a visitor writes no header record.
// With `summaryTexts` at 0 or more only what a summary row reads is decoded, with that many texts of
// the stream (DecodeSummaryHeaderFields): every other field keeps what it held.
constexpr int WholeListedHeader = -1;
[[nodiscard]] bool ForEachListedHeader(DocumentListEntry* list, int32_t firstYear, int32_t lastYear,
                         const std::string& seriesLetters,
                         const std::function<void(DocumentListEntry& entry, int32_t year, int series)>& visit,
                         int summaryTexts = WholeListedHeader);
// The lines of every listed document, each archive read under its read lock; false when one could not be locked
// or read (told).
[[nodiscard]] bool LoadLinesOfDocumentList(const DocumentListEntry* list, int32_t firstYear, int32_t lastYear,
                                           const std::string& seriesLetters);

}  // namespace documents
