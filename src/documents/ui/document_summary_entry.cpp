#include "documents/ui/document_summary_entry.h"

#include "core/not_available.h"

namespace documents {

int EInvoiceStepForSummary = 0;

void RunDocumentSummary(int type, int mode) {
    (void)type;
    (void)mode;
    core::ReportFunctionNotAvailable("RunDocumentSummary");
}

}  // namespace documents
