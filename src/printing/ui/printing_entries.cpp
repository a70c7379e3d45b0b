#include "printing/ui/printing_entries.h"

#include <QTableWidget>

#include "core/not_available.h"
#include "core/ui/window_kit.h"

namespace printing {

void PrintArchive(archives::RecArchivio* archive, int mode) {
    (void)archive;
    (void)mode;
    core::ReportFunctionNotAvailable("PrintArchive");
}

QTableWidget* TextPrintGrid() {
    static QTableWidget* grid = new QTableWidget;  // hidden, kept for the whole run
    return grid;
}

void CopyGridForPrint(const QTableWidget* grid) {
    QTableWidget* print = TextPrintGrid();
    print->clearContents();
    print->setRowCount(grid->rowCount());
    print->setColumnCount(grid->columnCount());
    core::GridFiller filler(print);
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) filler.Set(r, c, core::GridCell(grid, r, c));
}

void PrintGrid(QTableWidget* grid, int screen, int a, int lastColumn, int b, int lastRow, int c,
               const std::set<int>& columns, std::string& columnMask, const std::string& title,
               const std::string& footer, uint8_t flag) {
    (void)grid, (void)screen, (void)a, (void)lastColumn, (void)b, (void)lastRow, (void)c, (void)columns;
    (void)columnMask, (void)title, (void)footer, (void)flag;
    core::ReportFunctionNotAvailable("PrintGrid");
}

void PrintGridLoop(QTableWidget* grid, int screen, int a, int lastColumn, int b, int lastRow, int c,
                   const std::set<int>& columns, std::string& columnMask, const std::string& title, int d,
                   bool printFooter, uint8_t flag) {
    (void)grid, (void)screen, (void)a, (void)lastColumn, (void)b, (void)lastRow, (void)c, (void)columns;
    (void)columnMask, (void)title, (void)d, (void)printFooter, (void)flag;
    core::ReportFunctionNotAvailable("PrintGridLoop");
}

// The text print's page and font settings come with the text print; until then a plain A4 line.
int ComputeTextPrintLineLength() { return 80; }

}  // namespace printing
