#pragma once
// Entry routines of the electronic-invoicing windows reached from the main menu.
// Until its window is built each routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay.
#include <string>

namespace einvoice {

void OpenConservationWindow(int type);

}  // namespace einvoice
