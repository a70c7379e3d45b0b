#pragma once
// Entry routine of the field activation window.
// Until its window is built each routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay.
#include <string>
#include "archives/archive_model.h"

namespace archives {


void EditFieldActivation(RecArchivio* archive, int view);

}  // namespace archives
