#pragma once
// Entry routines of the printing windows reached from the main menu.
// Until its window is built each routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay.
#include <string>
#include "archives/archive_model.h"

namespace printing {

void OpenDocumentPrintFromMenu(int type, int mode);
// The archive print (printing/ui/tform_stanag.h).
void PrintArchive(archives::RecArchivio* archive, int mode);

}  // namespace printing
