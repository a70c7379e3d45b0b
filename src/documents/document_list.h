#pragma once
// Lists of documents collected from the key files for the summaries, and their lines.
#include <cstdint>
#include <string>

#include "documents/current_document.h"

namespace documents {

void CollectDocuments(DocumentListEntry*& list, int32_t firstNumber, int32_t lastNumber, int32_t firstDateKey,
                      int32_t lastDateKey, int printedFilter, int transferredFilter, int unloadedFilter,
                      int32_t firstYear, int32_t lastYear, bool withCreditFlags, bool clearFirst,
                      const std::string& seriesLetters);
void FreeDocumentList(DocumentListEntry*& list);
void LoadLinesOfDocumentList(const DocumentListEntry* list, int32_t firstYear, int32_t lastYear,
                             const std::string& seriesLetters);

}  // namespace documents
