#pragma once
// Entry routine of the document type parameters window TFormSysFat.
// Until its window is built each routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay.
#include <string>

namespace documents {

void EditDocumentParams(int type);

}  // namespace documents
