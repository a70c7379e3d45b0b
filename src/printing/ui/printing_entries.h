#pragma once
// Entry routines of the printing windows reached from the main menu and the document windows.
// Until its window is built a routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay.
#include <string>
#include "archives/archive_model.h"

namespace printing {

// The document print window for a type: number > 0 preselects that internal number; mode 1 prints,
// mode 3 creates e-invoices. Needs the user's right on the type's module.
void OpenDocumentPrint(int type, int number, int mode);
// The same from the main menu: starts in the start-up year with the type's default series.
void OpenDocumentPrintFromMenu(int type, int mode);
void PrintArchive(archives::RecArchivio* archive, int mode);

}  // namespace printing
