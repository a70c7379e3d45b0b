/*
 * Shows a lookup table file in a grid whose columns are a range of a calling grid's columns plus a
 * "Commento" column, and lets the user filter it, edit it and pick a row. Prepare sets the columns
 * and reads the file into the visible grid and into a hidden copy. In view mode the filter
 * rebuilds the visible grid from that copy. EnterModifyMode clears the filter, allows editing and
 * swaps in the editing tools. Choose writes the file only if modify mode was entered, then
 * accepts. PickFromLookupTable builds, sizes and runs the window, then copies the chosen row into
 * the caller's current row.
 */
#include "einvoice/ui/tform_tabglo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "archives/ui/grid_sort_dialog.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/lookup_tables.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/einvoice_widgets.h"
#include "platform/cp1252.h"
#include "printing/ui/grid_print.h"

namespace einvoice {

namespace {
// Set by SetTabGloTestDriver. When set, PickFromLookupTable shows the window and calls this
// instead of running the modal loop.
std::function<void(TFormTabGlo&)> g_tabgloDriver;
// Starting row count of both grids. Row 0 holds the column titles, so 300 rows are left for data.
constexpr int kTabgloStartRows = 301;
}  // namespace

void SetTabGloTestDriver(std::function<void(TFormTabGlo&)> driver) { g_tabgloDriver = std::move(driver); }

TFormTabGlo::TFormTabGlo(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().HelpPage("vendite\\tabelle_fattura_pa.html")) {
    setObjectName("TFormTabGlo");
    setWindowTitle("Tabella ...");
    auto* v = new QVBoxLayout(this);
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName("StringGrid1");
    core::InitStringGrid(StringGrid1, kTabgloStartRows, 2, 1, 0);
    // Routes the grid's key events through eventFilter, where Delete, Enter and Tab get their
    // handling.
    StringGrid1->installEventFilter(this);
    v->addWidget(StringGrid1, 1);
    StringGrid2_Letto = new QTableWidget(this);
    StringGrid2_Letto->setObjectName("StringGrid2_Letto");
    core::InitStringGrid(StringGrid2_Letto, kTabgloStartRows, 2, 1, 0);
    // Holds the table as last read or imported. ApplyFilter rebuilds the visible grid from it, so
    // it must stay row for row in step with what ShowTableRows wrote.
    StringGrid2_Letto->hide();

    // Two rows: the commands, then the filter of view mode or the tools of modify mode. What changes with the
    // mode stands in pages of one place, as wide as the widest page, so that "Modifica" neither widens the
    // window nor moves the columns under the user's pointer.
    auto* bar = new QHBoxLayout;
    v->addLayout(bar);
    m_commandPages = new QStackedWidget(this);
    // Page order matters: SetViewMode and EnterModifyMode pick index 0 (filter) and index 1
    // (tools).
    m_toolPages = new QStackedWidget(this);
    auto* filterPage = new QWidget(m_toolPages);
    auto* toolPage = new QWidget(m_toolPages);
    m_toolPages->addWidget(filterPage);
    m_toolPages->addWidget(toolPage);
    auto* filter = new QHBoxLayout(filterPage);
    auto* tools = new QHBoxLayout(toolPage);
    for (QHBoxLayout* l : {filter, tools}) l->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_toolPages);
    BitBtn1 = core::MakeNonDefaultButton(this, "BitBtn1", "OK");
    BitBtn2 = core::MakeNonDefaultButton(this, "BitBtn2", "Annulla");
    BitBtn3 = core::MakeNonDefaultButton(this, "BitBtn3", "Stampa");
    Button1 = core::MakeNonDefaultButton(m_commandPages, "Button1", "Modifica");
    BitBtn6 = core::MakeNonDefaultButton(m_commandPages, "BitBtn6", "Importa");
    m_commandPages->addWidget(Button1);
    m_commandPages->addWidget(BitBtn6);
    Button_Ordina = core::MakeNonDefaultButton(this, "Button_Ordina", "Ordina");
    Button_azz = core::MakeNonDefaultButton(toolPage, "Button_azz", "Azzera");
    Button_Canc = core::MakeNonDefaultButton(toolPage, "Button_Canc", "Riga");
    JvXPButton_su = core::MakeNonDefaultButton(toolPage, "JvXPButton_su", "Su", "Sposta in alto la riga attiva");
    JvXPButton_giu = core::MakeNonDefaultButton(toolPage, "JvXPButton_giu", "Gi\xF9", "Sposta in basso la riga attiva");
    ComboBox_Ric = NewCombo(toolPage, "ComboBox_Ric", true);
    ComboBox_Ric->setMinimumWidth(120);
    JvXPButton_Ric = core::MakeNonDefaultButton(toolPage, "JvXPButton_Ric", "Trova succ.");
    Edit_Cerca = core::MakeEdit(filterPage, "Edit_Cerca");
    Edit_Cerca->setPlaceholderText("Cerca");
    Button_ContRic = core::MakeNonDefaultButton(filterPage, "Button_ContRic", "Cerca");
    CheckBox1 = core::MakeCheck(this, "CheckBox1", "Integra");
    CheckBox1->setToolTip(Q("Le celle vuote della riga scelta lasciano invariati i dati della tabella di partenza"));
    CheckBox2 = core::MakeCheck(toolPage, "CheckBox2", "Colonne");
    CheckBox2->setChecked(true);
    Label_Lung = core::MakeLabel(toolPage, "Label_Lung", "");
    for (QWidget* w :
         std::initializer_list<QWidget*>{BitBtn1, BitBtn2, BitBtn3, m_commandPages, Button_Ordina, CheckBox1})
        bar->addWidget(w);
    bar->addStretch(1);
    filter->addWidget(Edit_Cerca);
    filter->addWidget(Button_ContRic);
    filter->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{Button_azz, Button_Canc, JvXPButton_su, JvXPButton_giu,
                                                      ComboBox_Ric, JvXPButton_Ric, CheckBox2, Label_Lung})
        tools->addWidget(w);
    tools->addStretch(1);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { Choose(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { Choose(); });
    connect(Button1, &QPushButton::clicked, this, [this] { EnterModifyMode(); });
    connect(Edit_Cerca, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(Button_ContRic, &QPushButton::clicked, this, [this] { ApplyFilter(); });
    connect(ComboBox_Ric, &QComboBox::editTextChanged, this, [this] {
        // Each change of the search text searches again from the grid's start, and the result
        // enables or disables "Trova succ.".
        JvXPButton_Ric->setEnabled(core::FindComboTextInGrid(1, 0, 1, 0, m_lastFoundCol, StringGrid1, ComboBox_Ric));
    });
    connect(JvXPButton_Ric, &QPushButton::clicked, this, [this] {
        core::RememberComboText(ComboBox_Ric);
        // "Trova succ." resumes from the row after the current one, in the column where the last
        // search stopped.
        JvXPButton_Ric->setEnabled(core::FindComboTextInGrid(1, 0, StringGrid1->currentRow() + 1, m_lastFoundCol,
                                                             m_lastFoundCol, StringGrid1, ComboBox_Ric));
    });
    connect(JvXPButton_su, &QPushButton::clicked, this, [this] {
        core::MoveCurrentGridRow(StringGrid1, false);
        UpdateMoveButtons();
    });
    connect(JvXPButton_giu, &QPushButton::clicked, this, [this] {
        core::MoveCurrentGridRow(StringGrid1, true);
        UpdateMoveButtons();
    });
    connect(Button_azz, &QPushButton::clicked, this, [this] {
        // Row 0 keeps the titles. Every data row is blanked, but the row count is unchanged.
        for (int r = 1; r < StringGrid1->rowCount(); ++r)
            for (int c = 0; c < StringGrid1->columnCount(); ++c) core::SetGridCell(StringGrid1, r, c, "");
    });
    connect(Button_Canc, &QPushButton::clicked, this, [this] {
        // A current row below 1 means no row or the title row, so nothing is blanked. The row
        // itself is emptied, not removed.
        const int r = StringGrid1->currentRow();
        if (r >= 1)
            for (int c = 0; c < StringGrid1->columnCount(); ++c) core::SetGridCell(StringGrid1, r, c, "");
        StringGrid1->setFocus();
    });
    connect(Button_Ordina, &QPushButton::clicked, this, [this] {
        core::FinishGridEdit(StringGrid1);
        // Only rows 1..LastNonBlankRow are sorted, so the blank rows stay below. With no current
        // column (-1) the key is column 0.
        archives::SortGridDialog(StringGrid1, "Ordina " + platform::FromQt(windowTitle()), "",
                                 std::max(0, StringGrid1->currentColumn()), 0, 1, LastNonBlankRow(), 2, 2, 2, false);
    });
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        core::FinishGridEdit(StringGrid1);
        std::set<int> leftAligned;
        // Columns 0 to 100 are all left-aligned, more than any table here needs.
        for (int c = 0; c <= 100; ++c) leftAligned.insert(c);
        printing::PrintGrid(StringGrid1, 45, 0, StringGrid1->columnCount() - 1, 0, LastNonBlankRow(), 0, leftAligned,
                            LookupTablePrintColumnMask, core::FormatPrintDatePrefix() + platform::FromQt(windowTitle()), "");
    });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { ImportTable(); });
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this] {
        // A click re-enables "Trova succ." after a search that came up empty, as long as there is
        // search text.
        if (!ComboBox_Ric->currentText().isEmpty()) JvXPButton_Ric->setEnabled(true);
        UpdateMoveButtons();
        ShowCellLength();
    });
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this] {
        UpdateMoveButtons();
        ShowCellLength();
    });
    // The window opens in view mode. Prepare sets the mode again after reading.
    SetViewMode();
}

// The columns must be set before ReadTable, which asks the file for columnCount() - 1 cells per
// row. For example, 3 titles give 4 columns: 0..2 take the titles with "*" removed, and 3 is
// "Commento". Both grids get the same titles.
void TFormTabGlo::Prepare(const std::vector<std::string>& titles, const std::string& tablePath,
                          const std::string& title, bool integrate) {
    m_path = tablePath;
    const int columns = int(titles.size()) + 1;
    for (QTableWidget* g : {StringGrid1, StringGrid2_Letto}) {
        g->setColumnCount(columns);
        for (int c = 0; c + 1 < columns; ++c) core::SetGridCell(g, 0, c, core::RemoveChar('*', titles[size_t(c)]));
        core::SetGridCell(g, 0, columns - 1, "Commento");
    }
    ReadTable(tablePath);
    SetViewMode();
    CheckBox1->setChecked(integrate);
    setWindowTitle(Q(title));
    StringGrid1->setCurrentCell(1, 0);
    // A table without rows has nothing to pick or filter: it opens ready for the row to type.
    if (LastNonBlankRow() == 1 && core::IsGridRowBlank(StringGrid1, 1, 0, columns - 1)) EnterModifyMode();
}

// The column is clamped into the grid. For example, -1 gives 0, and 9 in a 4-column grid gives 3,
// the comment column.
void TFormTabGlo::StartAtColumn(int column) {
    StringGrid1->setCurrentCell(1, std::clamp(column, 0, StringGrid1->columnCount() - 1));
    if (m_modifyMode) StringGrid1->setFocus();
}

void TFormTabGlo::ImportTable() {
    // Cancelling the choice, or a choice with no name, leaves the grid as it is.
    if (!core::ChooseFileToLoadOrSave("Tabella da copiare", "Copia", "", core::ArchivesFolder, "tab", "", "", "", false,
                                      false) ||
        core::LastChosenFileName.empty())
        return;
    std::vector<LookupTableRow> rows;
    std::string notice;
    // The last grid column is the comment, so the file is asked for one cell fewer than the grid
    // has columns.
    const core::ImportedFile read =
        ImportLookupTable(core::LastChosenFileName, StringGrid1->columnCount() - 1, rows, notice);
    // A file that is not read leaves the rows the window holds.
    if (core::TellImportedFile(read, core::LastChosenFileName, notice)) ShowTableRows(rows);
}

void TFormTabGlo::ReadTable(const std::string& path) {
    std::vector<LookupTableRow> rows;
    ReadLookupTable(path, StringGrid1->columnCount() - 1, rows);
    ShowTableRows(rows);
}

// Blanks all data rows, writes the rows from row 1 on, then copies the result into the hidden
// grid. The grid never shrinks here. It keeps at least 2 rows, so row 1 exists, and it grows so
// that 30 blank rows follow the last row written. For example, 300 rows end at row 300, which
// needs 331 rows.
void TFormTabGlo::ShowTableRows(const std::vector<LookupTableRow>& rows) {
    const int columns = StringGrid1->columnCount();
    StringGrid1->setRowCount(std::max(StringGrid1->rowCount(), 2));
    for (int r = 1; r < StringGrid1->rowCount(); ++r)
        for (int c = 0; c < columns; ++c) core::SetGridCell(StringGrid1, r, c, "");
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 1;
        if (StringGrid1->rowCount() < r + 31) StringGrid1->setRowCount(r + 31);
        for (int c = 0; c + 1 < columns; ++c) core::SetGridCell(StringGrid1, r, c, rows[i].cells[size_t(c)]);
        core::SetGridCell(StringGrid1, r, columns - 1, rows[i].comment);
    }
    if (CheckBox2->isChecked()) FitColumns();
    // Row 0 of the hidden grid already holds the titles from Prepare, so only the data rows are
    // copied.
    StringGrid2_Letto->setRowCount(StringGrid1->rowCount());
    for (int r = 1; r < StringGrid1->rowCount(); ++r)
        for (int c = 0; c < columns; ++c) core::SetGridCell(StringGrid2_Letto, r, c, core::GridCell(StringGrid1, r, c));
}

// Every row from 1 to the end is passed in grid order, blank ones included. The last column
// becomes the row's comment.
bool TFormTabGlo::WriteTable() const {
    std::vector<LookupTableRow> rows;
    const int columns = StringGrid1->columnCount();
    for (int r = 1; r < StringGrid1->rowCount(); ++r) {
        LookupTableRow row;
        for (int c = 0; c + 1 < columns; ++c) row.cells.push_back(core::GridCell(StringGrid1, r, c));
        row.comment = core::GridCell(StringGrid1, r, columns - 1);
        rows.push_back(std::move(row));
    }
    return WriteLookupTable(m_path, rows);  // a failure is told, naming the file and the cause
}

void TFormTabGlo::SetViewMode() {
    m_modifyMode = false;
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_commandPages->setCurrentWidget(Button1);
    m_toolPages->setCurrentIndex(0);
}

// The signal blocker keeps the clear from calling ApplyFilter through textChanged. The single
// explicit call that follows, with empty text, restores every row from the hidden copy.
void TFormTabGlo::EnterModifyMode() {
    m_modifyMode = true;
    // The whole table is edited, never a filtered view of it.
    {
        const QSignalBlocker block(Edit_Cerca);
        Edit_Cerca->clear();
    }
    ApplyFilter();
    StringGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::SelectedClicked);
    m_commandPages->setCurrentWidget(BitBtn6);
    m_toolPages->setCurrentIndex(1);
    UpdateMoveButtons();
}

// Blanks the visible grid, matches its row count to the hidden copy, then copies the matching rows
// upward from row 1 with no gaps. A match is a substring test on upper-cased text in any column,
// comment included. For example, "ros" finds "ROSSI" in row 7, which lands in row 1 if it is the
// first match. Empty text matches every row, blank ones too.
void TFormTabGlo::ApplyFilter() {
    const int columns = StringGrid1->columnCount();
    const std::string text = core::UpperText(platform::FromQt(Edit_Cerca->text()));
    for (int r = 1; r < StringGrid1->rowCount(); ++r)
        for (int c = 0; c < columns; ++c) core::SetGridCell(StringGrid1, r, c, "");
    StringGrid1->setRowCount(StringGrid2_Letto->rowCount());
    int target = 1;
    for (int r = 1; r < StringGrid2_Letto->rowCount(); ++r) {
        bool match = text.empty();
        for (int c = 0; c < columns && !match; ++c)
            match = core::UpperText(core::GridCell(StringGrid2_Letto, r, c)).find(text) != std::string::npos;
        if (!match) continue;
        for (int c = 0; c < columns; ++c)
            core::SetGridCell(StringGrid1, target, c, core::GridCell(StringGrid2_Letto, r, c));
        ++target;
    }
}

// The result is raised to 1 when no filled row is found, so the ranges for sort, print and column
// fitting always start at a valid row.
int TFormTabGlo::LastNonBlankRow() const {
    return std::max(1, core::FindLastFilledGridRow(StringGrid1, 0, StringGrid1->columnCount() - 1));
}

// With no data row current (-1 or the title row), the result has the same number of cells, all
// empty. The comment column is never included.
std::vector<std::string> TFormTabGlo::ChosenRow() const {
    std::vector<std::string> cells;
    const int r = StringGrid1->currentRow();
    for (int c = 0; c + 1 < StringGrid1->columnCount(); ++c)
        cells.push_back(r >= 1 ? core::GridCell(StringGrid1, r, c) : "");
    return cells;
}

// Finishing the edit first moves text still in an open cell editor into the cell, where WriteTable
// and ChosenRow read it.
void TFormTabGlo::Choose() {
    core::FinishGridEdit(StringGrid1);
    if (StringGrid1->currentRow() < 1) return;
    // A table edited is saved before the window closes: a failure is told and the edits stay on screen.
    if (Modified() && !WriteTable()) return;
    m_chosen = true;
    accept();
}

// A lone "+" copies the cell above, from row 2 on. For example, "+" in row 3, column 1 takes row
// 2, column 1. In row 1, "+" is just cleaned like any other text.
void TFormTabGlo::CommitCell(bool enter) {
    const int r = StringGrid1->currentRow(), c = StringGrid1->currentColumn();
    if (r < 1 || c < 0) return;
    const std::string typed = core::GridCell(StringGrid1, r, c);
    core::SetGridCell(
        StringGrid1, r, c,
        r >= 2 && typed == "+" ? core::GridCell(StringGrid1, r - 1, c) : core::StripControlsAndTrim(typed));
    // Tab, or any commit outside modify mode, stops after the cleaning. For Tab, eventFilter then
    // lets the grid move on by itself.
    if (!enter || !m_modifyMode) return;
    FitColumns();
    // Enter moves one column right. After the last column it moves to column 0 of the next row,
    // and on the last row it stays put.
    if (c + 1 < StringGrid1->columnCount()) StringGrid1->setCurrentCell(r, c + 1);
    else if (r + 1 < StringGrid1->rowCount()) StringGrid1->setCurrentCell(r + 1, 0);
}

void TFormTabGlo::FitColumns() {
    core::AutoSizeGridColumnsDefault(StringGrid1, 0, StringGrid1->columnCount() - 1, 0, LastNonBlankRow(), -1, false);
}

// Row 1 is the top data row, so "Su" starts at row 2. "Gi\xF9" stops at the second-to-last row.
void TFormTabGlo::UpdateMoveButtons() {
    const int r = StringGrid1->currentRow();
    JvXPButton_su->setEnabled(r >= 2);
    JvXPButton_giu->setEnabled(r >= 1 && r < StringGrid1->rowCount() - 1);
}

void TFormTabGlo::ShowCellLength() {
    const int r = StringGrid1->currentRow(), c = StringGrid1->currentColumn();
    // The count is the size of the text GridCell returns for the cell.
    Label_Lung->setText(QString::number(core::GridCell(StringGrid1, r, c).size()) + " car.");
}

bool TFormTabGlo::eventFilter(QObject* watched, QEvent* event) {
    // A Delete event the helper takes is consumed here and never reaches the grid.
    if (watched == StringGrid1 && ClearCellOnDelete(StringGrid1, event)) return true;
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CommitCell(true);
            return true;
        }
        // Tab and Backtab commit the cell but fall through, so the grid still moves its current
        // cell.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) CommitCell(false);
    }
    return QDialog::eventFilter(watched, event);
}

void TFormTabGlo::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // With "Colonne" checked, the column widths follow the window's size.
    if (CheckBox2->isChecked()) FitColumns();
}

bool PickFromLookupTable(QTableWidget* callerGrid, bool& integrate, const std::string& title,
                         const std::string& tableName, int firstColumn, int lastColumn) {
    if (IsUnusableTableName(tableName) || !callerGrid) return false;
    const int fixed = core::GridFixedCols(callerGrid);
    const int count = callerGrid->columnCount();
    // An out-of-range first column falls back to the first non-fixed column. A last column that is
    // 0, negative or too large becomes the final one. For example, 8 columns with 1 fixed and both
    // limits 0 give columns 1..7, which is 7 titles and 8 table columns.
    if (firstColumn < fixed || firstColumn >= count) firstColumn = fixed;
    if (lastColumn <= 0 || lastColumn >= count) lastColumn = count - 1;
    if (lastColumn < firstColumn) return false;
    const int callerRow = callerGrid->currentRow();
    std::vector<std::string> titles;
    for (int c = firstColumn; c <= lastColumn; ++c) titles.push_back(core::GridCell(callerGrid, 0, c));

    TFormTabGlo window;
    // The trimmed name is used both for the table's path and as the key of the saved window
    // placement.
    const std::string name = core::TrimBlanks(tableName);
    window.Prepare(titles, LookupTablePath(name), title, integrate);
    int w = 0, h = 0, top = 0, left = 0;
    // Without a saved placement, the height fits the rows. For example, last row 10 and row height
    // 30 give (10 + 2) * 31 + 92 = 464. That is capped at 90% of the screen, kept at least 223,
    // and the width is at least 640.
    if (core::TryLoadFormPlacement(name, w, h, top, left)) {
        window.setGeometry(left, top, w, h);
        window.setProperty("loadedPlacement", QRect(left, top, w, h));
    } else {
        const int rowHeight = window.StringGrid1->verticalHeader()->defaultSectionSize();
        const QRect screen = window.screen() ? window.screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        int height = (window.LastNonBlankRow() + 2) * (rowHeight + 1) + 42 + 50;
        height = std::min(height, int(screen.height() * 0.9));
        height = std::clamp(height, 223, std::max(223, screen.height() - 30));
        window.resize(std::max(window.width(), 640), height);
    }
    // The column the user double-clicked is the table's column where typing starts; the filter takes the
    // keys of a table with rows to pick from.
    window.StartAtColumn(callerGrid->currentColumn() - firstColumn);
    // An empty table has already entered modify mode, so the focus stays on the grid.
    if (!window.Modified()) window.Edit_Cerca->setFocus();
    if (g_tabgloDriver) {
        window.show();
        g_tabgloDriver(window);
        // A window the driver left open is rejected, so RowChosen stays false unless the driver
        // chose a row.
        if (window.isVisible()) window.reject();
    } else {
        window.exec();
    }
    // Placement, search history and "Integra" are stored even when the user cancels.
    core::StoreWindowPlacement(&window, name);
    core::RememberComboText(window.ComboBox_Ric);
    integrate = window.CheckBox1->isChecked();
    if (!window.RowChosen()) return false;
    // With no data row current in the caller, a chosen row still returns true but copies nothing.
    if (callerRow >= 1) {
        std::vector<std::string> cells;
        // CopyLookupRow sees the caller's whole row. Only columns firstColumn..lastColumn are
        // written back.
        for (int c = 0; c < count; ++c) cells.push_back(core::GridCell(callerGrid, callerRow, c));
        CopyLookupRow(window.ChosenRow(), integrate, firstColumn, cells);
        for (int c = firstColumn; c <= lastColumn; ++c) core::SetGridCell(callerGrid, callerRow, c, cells[size_t(c)]);
    }
    return true;
}

}  // namespace einvoice
