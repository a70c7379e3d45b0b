#pragma once
// Entry routine of the structure editor (1 length, 2 delete, 3 add, 4 move).
// Until its window is built each routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay.
#include <string>
#include "archives/archive_model.h"

namespace archives {


void EditArchiveStructure(RecArchivio* archive, int operation);

}  // namespace archives
