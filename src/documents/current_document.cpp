#include "documents/current_document.h"


namespace documents {

int CurrentDocumentType = 4;
int CurrentDocumentYear = 0;
int StartYear = 0;

void SetCurrentSeries(int) {}

}  // namespace documents
