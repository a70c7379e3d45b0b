#pragma once
// Entry routines of the electronic-invoicing windows reached from the main menu and the print window.
// Until its window is built each routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay.
#include <string>

namespace einvoice {

void OpenConservationWindow(int type);
// The e-invoice window on the current document: mode 0 the full window, 1 only the XML build. True when
// an XML file was built during this opening and the last build had no numbered errors.
bool OpenEInvoiceForm(int mode);

}  // namespace einvoice
