#include "printing/ui/printing_entries.h"

#include "core/not_available.h"

namespace printing {

void OpenDocumentPrintFromMenu(int type, int mode) {
    (void)type;
    (void)mode;
    core::ReportFunctionNotAvailable("OpenDocumentPrintFromMenu");
}

}  // namespace printing
