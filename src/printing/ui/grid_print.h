#pragma once
// The grid print every list window of the program uses: `PrintGrid` offers the two kinds of print of a
// string grid (the tabular print, a ruled table; the text print, fixed-width text in the text print
// window) and remembers for each calling screen the kind used last. The user can switch kind from
// either window; the print then starts again in the other kind.
//
// The kind of print (tabular or text) is remembered per screen in core::GridPrintKindByScreen. Callers that print a
// copy use CopyGridForPrint / CopyFieldListForPrint into TextPrintGrid(), the hidden grid of the text print window
// (one for the run, FormAnteprimaSt(), deleted by ResetPrintingWindows). The print and printer set-up dialogs go
// through RunGridPrintDialog / RunGridPrinterSetup, answered in tests with SetGridPrintDialogHook. Writing a file
// from a print or export window needs the right on module 6 "Esporta Archivi".
#include <QTableWidget>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "printing/grid_data.h"

class QWidget;

namespace printing {

// The grid's cells (row 0 the titles) and back.
StringGridData ReadStringGrid(const QTableView* grid);
void WriteStringGrid(QTableWidget* grid, const StringGridData& data);

// The hidden scratch grid of the text print window into which callers copy the grid to print.
QTableWidget* TextPrintGrid();
// The scratch grid takes the grid's size and every cell.
void CopyGridForPrint(const QTableView* grid);
// The scratch grid takes a field list: a row 0 "N.", "Nome Campo", "Valore", then the grid's rows.
void CopyFieldListForPrint(const QTableWidget* grid);

// Prints rows up to lastRow of the grid: buffer 50 receives an empty line and the footer, an empty mask
// becomes "SSSSSSSSS", then PrintGridLoop. `leftAligned` are the text columns (left aligned, padded on the
// right); the others print as right-aligned numbers. The mask comes back as the user left it. `flag` is
// passed along by the callers and changes nothing.
void PrintGrid(QTableWidget* grid, int screen, int firstCol, int lastCol, int firstRow, int lastRow, int lastBodyRow,
               const std::set<int>& leftAligned, std::string& mask, const std::string& title,
               const std::string& footer, uint8_t flag = 0);
// The loop of the two kinds; callers that prepared the heading (buffer 49) themselves pass a non-zero
// headingPrepared. Buffers 49 and 50 are deleted at the end.
void PrintGridLoop(QTableWidget* grid, int screen, int firstCol, int lastCol, int firstRow, int lastRow,
                   int lastBodyRow, const std::set<int>& leftAligned, std::string& mask, const std::string& title,
                   int headingPrepared, bool footerPresent, uint8_t flag = 0);
// The set of the callers as the engine's column set (columns 0..255).
ColumnSet ToColumnSet(const std::set<int>& columns);

// Shows the text laid out by the text print (TextPrintEditor) in the text print window. True when the
// user is done; false when the parameters were confirmed and the text must be laid out again.
bool ShowTextPrintWindow(QTableWidget* grid, int firstCol, int lastCol, std::string& mask, bool offerKindSwitch);

// The print and printer set-up dialogs of the grid prints, on the program's printer. Tests answer them
// with a hook (true = OK).
using PrintDialogAnswer = std::function<bool(bool setup)>;
void SetGridPrintDialogHook(PrintDialogAnswer hook);
// With pages above 0 the dialog offers the range 1..pages.
bool RunGridPrintDialog(QWidget* parent, int pages = 0);
bool RunGridPrinterSetup(QWidget* parent);

}  // namespace printing
