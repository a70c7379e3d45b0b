#pragma once
// Entry routine of the document editing session.
// Until its window is built each routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay.
#include <string>

namespace documents {

void EditDocument(int type, int mode, int number, bool a, bool b, bool c, bool d, bool e, bool f);

}  // namespace documents
