#pragma once
// Entry routine of the document number and series choice.
// Until its window is built each routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay.
#include <string>

namespace documents {

// True when a series was chosen.
bool ChooseSeries(int type, bool a, bool b);

}  // namespace documents
