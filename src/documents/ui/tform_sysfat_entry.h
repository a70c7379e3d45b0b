#pragma once
// Entry routine of the document type parameters window TFormSysFat ("Parametri Documento").
#include <string>

namespace documents {

// Opens the parameters window of the type (current series) for a user with the right on the
// parameters module; true when the user confirmed with "OK" and the files were written.
bool EditDocumentParams(int type);

}  // namespace documents
