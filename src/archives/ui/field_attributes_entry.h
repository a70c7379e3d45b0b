#pragma once
// Entry routine of the field attributes window (mode 1 attributes, 0 names).
// Until its window is built each routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay.
#include <string>
#include "archives/archive_model.h"

namespace archives {


void EditFieldAttributes(RecArchivio* archive, int mode);

}  // namespace archives
