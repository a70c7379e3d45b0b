#include "einvoice/ui/einvoice_entries.h"

#include "core/not_available.h"

namespace einvoice {

void OpenConservationWindow(int type) {
    (void)type;
    core::ReportFunctionNotAvailable("OpenConservationWindow");
}

bool OpenEInvoiceForm(int mode) {
    (void)mode;
    core::ReportFunctionNotAvailable("OpenEInvoiceForm");
    return false;
}

}  // namespace einvoice
