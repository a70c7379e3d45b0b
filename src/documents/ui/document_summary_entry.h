#pragma once
// Entry routine of the document summary window.
#include <string>

namespace documents {

// The e-invoice step the summary opens on (1 signature, 2 sending by certified e-mail, 3 archiving).
extern int EInvoiceStepForSummary;

void RunDocumentSummary(int type, int mode);

}  // namespace documents
