#pragma once
// Entry routines of the printing windows reached from the main menu and the document windows.
// Until its window is built a routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay.
#include <cstdint>
#include <set>
#include <string>
#include "archives/archive_model.h"

class QTableWidget;

namespace printing {

// The document print window for a type: number > 0 preselects that internal number; mode 1 prints,
// mode 3 creates e-invoices. Needs the user's right on the type's module.
void OpenDocumentPrint(int type, int number, int mode);
// The same from the main menu: starts in the start-up year with the type's default series.
void OpenDocumentPrintFromMenu(int type, int mode);
void PrintArchive(archives::RecArchivio* archive, int mode);

// Printing of any string grid. The windows copy their grid into the hidden print grid first
// (`CopyGridForPrint`), write the lines that follow the rows into text buffer 50 when they have
// them, and hand the print grid over with the columns the user may choose among (`columns`), the
// "S"/"N" text of the chosen ones (`columnMask`, handed back as the user left it), the title and
// the footer.
void CopyGridForPrint(const QTableWidget* grid);
QTableWidget* TextPrintGrid();
void PrintGrid(QTableWidget* grid, int screen, int a, int lastColumn, int b, int lastRow, int c,
               const std::set<int>& columns, std::string& columnMask, const std::string& title,
               const std::string& footer, uint8_t flag);
void PrintGridLoop(QTableWidget* grid, int screen, int a, int lastColumn, int b, int lastRow, int c,
                   const std::set<int>& columns, std::string& columnMask, const std::string& title, int d,
                   bool printFooter, uint8_t flag);
// Characters of one line of the text print for the current page and font settings.
int ComputeTextPrintLineLength();

}  // namespace printing
