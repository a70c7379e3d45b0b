#pragma once
#include <string>

namespace documents {

// The current document and the document context.
extern int CurrentDocumentType;
extern int CurrentDocumentYear;
extern int StartYear;

void SetCurrentSeries(int series);

}  // namespace documents
