#pragma once
// Entry routine of the archive parameters window.
// Until its window is built each routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay.
#include <string>
#include "archives/archive_model.h"

namespace archives {


void EditArchiveParameters(RecArchivio* archive);

}  // namespace archives
