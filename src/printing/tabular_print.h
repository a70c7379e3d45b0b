#pragma once
// The tabular grid print laid out on pages and drawn on one of three targets: the preview bitmap, the
// printer or a PDF file. Positions are millimetres from the top-left corner of the printable area,
// turned into device units of the target, so one drawing code serves the three targets; a measuring
// pass that draws no text counts the pages of the preview. A page carries, from the top: the heading
// (optional, optionally on every page), table blocks (title line with the page label, column titles,
// rows) and the final notes.
//
// A column without a rounding code totals with the decimals its cells show, so amounts keep their cents; the
// window's "Rinumera", row insertion and deletion and "Ordina" keep the totals row last and marked.
#include <QImage>
#include <string>

#include "printing/grid_data.h"
#include "printing/tabular_config.h"

namespace printing {

// Everything one output of the tabular print window works on.
struct TabularPrintJob {
    // The window's grid: row 0 holds in each column the number of the caller's column shown there,
    // rows 1.. the caller's rows (row 1 the titles). The totals row is added to it.
    StringGridData visible;
    int lastRow = 0;  // last data row in the caller's numbering (data rows 1..lastRow)
    int lastBodyRow = 0;
    ColumnSet leftAligned;
    std::string callerMask;  // the caller's mask: nothing is tabulated without an "S" in it
    std::string printMask;   // the columns ticked in " Dati da stampare ", by caller column
    TabularPrintOptions options;
    // The last data row is the totals row an earlier output added (first cell "#"). Known from the job,
    // never from the text: a data row may hold "#" anywhere, its first cell too.
    bool totalsRowAdded = false;

    // Built by PrepareTabularPrintGrid: the printed columns in the visible order (row 0 titles, rows
    // 1.. data) and "S" (text) or "N" (number) for each.
    StringGridData printGrid;
    std::string alignment;
};

// The totals row: the one an earlier output added is emptied first; with "Stampare i Totali " and at
// least two data rows a row "#" follows the data with the sums of the columns of the totals mask.
void AddTabularTotalsRow(TabularPrintJob& job);
// The totals row, then the print grid of the ticked columns.
void PrepareTabularPrintGrid(TabularPrintJob& job);

// The three outputs (TabularPrintSettings gives margins, copies, orientation...). Each resets the page
// state and prepares the print grid. A failure shows its message ("Durante la stampa") and returns false.
// The preview draws all pages one under the other into `bitmap`.
bool OutputTabularPreview(TabularPrintJob& job, QImage& bitmap);
bool OutputTabularPrinter(TabularPrintJob& job);
bool OutputTabularPdf(TabularPrintJob& job, const std::string& path);

// Helpers of the layout that tests check on their own.
// The title of a table block: a blank after each character, unless that makes more than 120.
std::string SpacedTabularTitle(const std::string& title);
// True when the cells of rows from..to hold a non-blank one and only blanks, ",", "-", ".", "/" and digits.
bool IsNumericTabularColumn(const StringGridData& grid, int col, int fromRow, int toRow);

}  // namespace printing
