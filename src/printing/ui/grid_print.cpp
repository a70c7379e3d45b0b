#include "printing/ui/grid_print.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>

#include "core/last_values.h"
#include "core/paths.h"
#include "core/text_buffers.h"
#include "core/text_lists.h"
#include "core/ui/window_kit.h"
#include "printing/text_print.h"
#include "printing/ui/printer_device.h"
#include "printing/ui/tform_anstparametri.h"
#include "printing/ui/tform_anteprimast.h"
#include "printing/ui/tform_antstgrf.h"

namespace printing {

namespace {

PrintDialogAnswer g_dialogHook;

constexpr int kHeadingBuffer = 49;
constexpr int kFooterBuffer = 50;

// Adds the lines of a text buffer to the text print.
void AddBufferLines(int n) {
    core::LoadTextBuffer(n);
    for (const std::string& line : core::TextBufferLines()) AddTextPrintLine(line);
}

void TextPass(QTableWidget* grid, int firstCol, int lastCol, int firstRow, int lastRow, int lastBodyRow,
              const ColumnSet& leftAligned, std::string& mask, const std::string& title, bool headingPrepared,
              bool footerPresent) {
    const StringGridData data = ReadStringGrid(grid);
    do {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        PrepareTextPrintEditor();
        AddTextPrintLine(title);
        AddTextPrintLine("");
        if (headingPrepared) AddBufferLines(kHeadingBuffer);
        WriteGridAsText(data, firstCol, lastCol, firstRow, lastRow, lastBodyRow, leftAligned, mask);
        if (footerPresent) AddBufferLines(kFooterBuffer);
        QApplication::restoreOverrideCursor();
    } while (!ShowTextPrintWindow(grid, firstCol, lastCol, mask, true));
}

}  // namespace

StringGridData ReadStringGrid(const QTableView* grid) {
    StringGridData data;
    if (!grid || !grid->model()) return data;
    data.Resize(grid->model()->rowCount(), grid->model()->columnCount());
    for (int r = 0; r < data.rows; ++r) {
        for (int c = 0; c < data.cols; ++c) data.cells[size_t(r)][size_t(c)] = core::GridCell(grid, r, c);
    }
    return data;
}

void WriteStringGrid(QTableWidget* grid, const StringGridData& data) {
    grid->setRowCount(data.rows);
    grid->setColumnCount(data.cols);
    for (int r = 0; r < data.rows; ++r) {
        for (int c = 0; c < data.cols; ++c) core::SetGridCell(grid, r, c, data.At(r, c));
    }
}

QTableWidget* TextPrintGrid() { return FormAnteprimaSt().StringGrid_st; }

ColumnSet ToColumnSet(const std::set<int>& columns) {
    ColumnSet set;
    for (int c : columns) {
        if (c >= 0 && c < 256) set.set(size_t(c));
    }
    return set;
}

void CopyGridForPrint(const QTableView* grid) { WriteStringGrid(TextPrintGrid(), ReadStringGrid(grid)); }

void CopyFieldListForPrint(const QTableWidget* grid) {
    const StringGridData source = ReadStringGrid(grid);
    StringGridData list(source.rows + 1, source.cols);
    list.Set(0, 0, "N.");
    list.Set(0, 1, "Nome Campo");
    list.Set(0, 2, "Valore");
    for (int r = 0; r < source.rows; ++r) list.cells[size_t(r) + 1] = source.cells[size_t(r)];
    WriteStringGrid(TextPrintGrid(), list);
}

void PrintGrid(QTableWidget* grid, int screen, int firstCol, int lastCol, int firstRow, int lastRow, int lastBodyRow,
               const std::set<int>& leftAligned, std::string& mask, const std::string& title,
               const std::string& footer, uint8_t flag) {
    core::ClearTextBuffer();
    core::AppendTextBufferLine("");
    core::AppendTextBufferLine(footer);
    core::SaveTextBuffer(kFooterBuffer);
    if (mask.empty()) mask = "SSSSSSSSS";
    PrintGridLoop(grid, screen, firstCol, lastCol, firstRow, lastRow, lastBodyRow, leftAligned, mask, title, 0,
                  !core::IsBlank(footer), flag);
}

void PrintGridLoop(QTableWidget* grid, int screen, int firstCol, int lastCol, int firstRow, int lastRow,
                   int lastBodyRow, const std::set<int>& columns, std::string& mask, const std::string& title,
                   int heading, bool footerPresent, uint8_t flag) {
    (void)flag;
    const ColumnSet leftAligned = ToColumnSet(columns);
    const bool headingPrepared = heading != 0;
    core::GridPrintTabular = ReadGridPrintKind(screen);
    bool kind = false;
    do {
        kind = core::GridPrintTabular;
        if (kind) {
            if (!headingPrepared) core::SaveCompanyHeadingText(0);
            PrintGridTabular(grid, lastRow, lastBodyRow, headingPrepared ? 2 : 0, footerPresent ? 2 : 0, -1,
                             leftAligned, mask, GridPrintConfigName(screen), title, "", false);
        } else {
            TextPass(grid, firstCol, lastCol, firstRow, lastRow, lastBodyRow, leftAligned, mask, title, headingPrepared,
                     footerPresent);
        }
    } while (core::GridPrintTabular != kind);
    StoreGridPrintKind(screen, core::GridPrintTabular);
    core::DeleteFileIfExists(core::GetTextBufferFileName(kHeadingBuffer));
    core::DeleteFileIfExists(core::GetTextBufferFileName(kFooterBuffer));
}

bool ShowTextPrintWindow(QTableWidget* grid, int firstCol, int lastCol, std::string& mask, bool offerKindSwitch) {
    TFormAnteprimaSt& window = FormAnteprimaSt();
    window.EnterTextPrintMode();
    window.exec();
    if (!window.ParametersRequested) return true;
    return !EditTextPrintParameters(grid, firstCol, lastCol, offerKindSwitch, mask);
}

void SetGridPrintDialogHook(PrintDialogAnswer hook) { g_dialogHook = std::move(hook); }

bool RunGridPrintDialog(QWidget* parent, int pages) {
    if (g_dialogHook) return g_dialogHook(false);
    QPrintDialog dialog(&ProgramPrinter(), parent);
    if (pages > 0) {
        dialog.setMinMax(1, pages);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return dialog.exec() == QDialog::Accepted;
}

bool RunGridPrinterSetup(QWidget* parent) {
    if (g_dialogHook) return g_dialogHook(true);
    QPageSetupDialog dialog(&ProgramPrinter(), parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace printing
