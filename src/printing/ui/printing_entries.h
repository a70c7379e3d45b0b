#pragma once
// Entry routines of the printing windows reached from the main menu and the list windows.
// Until its window is built a routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay.
#include <string>

#include "archives/archive_model.h"
// The grid print of the list windows (PrintGrid, PrintGridLoop, CopyGridForPrint, TextPrintGrid) and the
// text print's line length (ComputeTextPrintLineLength).
#include "printing/text_print.h"
#include "printing/ui/grid_print.h"

namespace printing {

void OpenDocumentPrintFromMenu(int type, int mode);
// The archive print (printing/ui/tform_stanag.h).
void PrintArchive(archives::RecArchivio* archive, int mode);

}  // namespace printing
