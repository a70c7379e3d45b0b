#include "einvoice/ui/einvoice_entries.h"

#include "core/not_available.h"

namespace einvoice {

void OpenConservationWindow(int type) {
    (void)type;
    core::ReportFunctionNotAvailable("OpenConservationWindow");
}

bool EditEInvoiceLifecycle(bool skip, QTableWidget* grid) {
    (void)grid;
    if (skip) return true;
    core::ReportFunctionNotAvailable("EditEInvoiceLifecycle");
    return false;
}

}  // namespace einvoice
