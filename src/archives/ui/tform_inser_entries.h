#pragma once
// Entry routines of the element editor window TFormInser.
// Until its window is built each routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay.
#include <string>
#include "archives/archive_model.h"

namespace archives {


bool InsertArchiveElement(RecArchivio* archive, bool copyCurrent, bool batch, bool fromDocument);
// mode 0 modify, 1 view, 2 delete.
void EditArchiveElements(RecArchivio* archive, int mode);

}  // namespace archives
