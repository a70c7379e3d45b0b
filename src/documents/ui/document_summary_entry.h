#pragma once
// Entry routine of the document summary window.
// Until its window is built each routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay.
#include <string>

namespace documents {

// The e-invoice step the summary opens on (1 signature, 2 sending by certified e-mail, 3 archiving).
extern int EInvoiceStepForSummary;

void RunDocumentSummary(int type, int mode);

}  // namespace documents
