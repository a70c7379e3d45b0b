#pragma once
// Entry routines of the electronic-invoicing windows reached from the main menu.
// Until its window is built each routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay.
#include <string>

class QTableWidget;

namespace einvoice {

void OpenConservationWindow(int type);
// The life-cycle window of the e-invoice of the header currently loaded; with skip it returns true at
// once. True when the user confirmed and the life-cycle data were stored.
bool EditEInvoiceLifecycle(bool skip, QTableWidget* grid);

}  // namespace einvoice
