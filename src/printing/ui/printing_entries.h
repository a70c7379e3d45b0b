#pragma once
// Entry routines of the printing windows reached from the main menu, the document windows and the list
// windows.
#include <string>

#include "archives/archive_model.h"
// The grid print of the list windows (PrintGrid, PrintGridLoop, CopyGridForPrint, TextPrintGrid) and the
// text print's line length (ComputeTextPrintLineLength).
#include "printing/text_print.h"
#include "printing/ui/grid_print.h"

namespace printing {

// The document print window for a type: number > 0 preselects that internal number; mode 1 prints,
// mode 3 creates e-invoices. Needs the user's right on the type's module.
void OpenDocumentPrint(int type, int number, int mode);
// The same from the main menu: starts in the start-up year with the type's default series.
void OpenDocumentPrintFromMenu(int type, int mode);
// The archive print (printing/ui/tform_stanag.h).
void PrintArchive(archives::RecArchivio* archive, int mode);

}  // namespace printing
