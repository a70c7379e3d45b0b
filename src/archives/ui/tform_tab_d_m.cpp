/*
 * A dialog for picking one destination row of four columns (name, address, city, comment) from a
 * table file, with filtering, searching, editing, reordering, sorting, importing and printing.
 * ChooseDestination builds the window and calls LoadTable, which fills StringGrid1 and copies
 * every row into the hidden StringGrid2_Letto. ApplyFilter and EnterEditMode rebuild the visible
 * rows from that copy. The window opens read-only and switches to edit mode through Modifica, or
 * at once when the table is empty. OK sets picked; in edit mode SaveTable writes the whole grid
 * back to tablePath before the chosen row is formatted into the result.
 */
#include "archives/ui/tform_tab_d_m.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "archives/goods_destinations.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/program_values.h"
#include "core/window_globals.h"
#include "core/text_lists.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "printing/ui/grid_print.h"

namespace archives {

namespace {
// When set, ChooseDestination calls this instead of exec() and takes its return value as the
// dialog's answer.
TabDMTestDriver g_tabDMDriver;
// Grids hold at least 301 rows, the title row included. Past that size, 30 empty rows follow the
// data.
constexpr int kInitialRows = 301;
constexpr int kSpareRows = 30;


void SetTitles(QTableWidget* grid) {
    const char* titles[] = {"Ragione Sociale", "Indirizzo", "Citt\xE0", "Commento"};
    // The titles go in row 0, which is why every data loop starts at row 1.
    for (int c = 0; c < 4; ++c) core::SetGridCell(grid, 0, c, titles[c]);
}
}  // namespace

void SetTabDMTestDriver(TabDMTestDriver driver) { g_tabDMDriver = std::move(driver); }

TFormTab_D_M::TFormTab_D_M(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().HelpPage("anagrafica\\destinazioni.html")) {
    setObjectName("TFormTab_D_M");
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName("StringGrid1");
    core::InitStringGrid(StringGrid1, kInitialRows, 4, 1, 0);
    StringGrid2_Letto = new QTableWidget(this);
    StringGrid2_Letto->setObjectName("StringGrid2_Letto");
    core::InitStringGrid(StringGrid2_Letto, 1, 4, 1, 0);
    StringGrid2_Letto->hide();
    BitBtn1 = core::MakeNonDefaultButton(this, "BitBtn1", "OK");
    BitBtn2 = core::MakeNonDefaultButton(this, "BitBtn2", "Annulla");
    Button1 = core::MakeNonDefaultButton(this, "Button1", "Modifica");
    BitBtn7 = core::MakeNonDefaultButton(this, "BitBtn7", "Ordina");
    Button_azz = core::MakeNonDefaultButton(this, "Button_azz", "Azzera");
    Button_Canc = core::MakeNonDefaultButton(this, "Button_Canc", "Riga");
    BitBtn6 = core::MakeNonDefaultButton(this, "BitBtn6", "Importa");
    BitBtn3 = core::MakeNonDefaultButton(this, "BitBtn3", "Stampa");
    JvXPButton_su = core::MakeNonDefaultButton(this, "JvXPButton_su", "");
    JvXPButton_su->setText(QString(QChar(0x25B2)));
    JvXPButton_su->setToolTip("Sposta su");
    JvXPButton_giu = core::MakeNonDefaultButton(this, "JvXPButton_giu", "");
    JvXPButton_giu->setText(QString(QChar(0x25BC)));
    JvXPButton_giu->setToolTip(platform::ToQt("Sposta gi\xF9"));
    JvXPButton_Ric = core::MakeNonDefaultButton(this, "JvXPButton_Ric", "...");
    JvXPButton_Ric->setToolTip("Consente di continuare la ricerca");
    Edit_Cerca = core::MakeEdit(this, "Edit_Cerca");
    Edit_Cerca->setPlaceholderText(platform::ToQt("Cerca ..."));
    ComboBox_Ric = new QComboBox(this);
    ComboBox_Ric->setObjectName("ComboBox_Ric");
    ComboBox_Ric->setEditable(true);
    ComboBox_Ric->setToolTip("Consente di ricercare un valore in tabella");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StringGrid1);
    auto* bottom = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_Cerca, ComboBox_Ric, JvXPButton_Ric, Button1, BitBtn6,
                                                      Button_Canc, JvXPButton_su, JvXPButton_giu, Button_azz,
                                                      BitBtn7, BitBtn3, BitBtn1, BitBtn2})
        bottom->addWidget(w);
    layout->addLayout(bottom);
    resize(760, 420);
    StringGrid1->installEventFilter(this);
    // Any cell being edited is committed before picked is set, so the pick and a later save see
    // the typed text.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        core::FinishGridEdit(StringGrid1);
        picked = true;
        accept();
    });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int, int) { BitBtn1->click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, &TFormTab_D_M::EnterEditMode);
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        core::FinishGridEdit(StringGrid1);
        printing::PrintGrid(StringGrid1, 28, 0, StringGrid1->columnCount() - 1, 0, LastFilledRow(), 0,
                            {0, 1, 2, 3}, printColumnMask,
                            core::FormatPrintDatePrefix() + platform::FromQt(windowTitle()), "");
    });
    connect(BitBtn7, &QPushButton::clicked, this, [this] { SortByColumn(std::max(0, StringGrid1->currentColumn())); });
    // Only the visible grid is cleared. The copy in StringGrid2_Letto keeps the rows that were
    // read.
    connect(Button_azz, &QPushButton::clicked, this, [this] {
        for (int r = 1; r < StringGrid1->rowCount(); ++r)
            for (int c = 0; c < 4; ++c) core::SetGridCell(StringGrid1, r, c, "");
    });
    connect(Button_Canc, &QPushButton::clicked, this, [this] {
        const int r = StringGrid1->currentRow();
        // The title row is never cleared.
        if (r >= 1)
            for (int c = 0; c < 4; ++c) core::SetGridCell(StringGrid1, r, c, "");
    });
    connect(Edit_Cerca, &QLineEdit::textChanged, this, &TFormTab_D_M::ApplyFilter);
    connect(ComboBox_Ric, &QComboBox::editTextChanged, this, [this] {
        int col = 0;
        // Each edit of the search text searches again from row 1. The "..." button instead
        // continues from the row after the current one and from the last column found.
        if (core::FindComboTextInGrid(1, 0, 1, 0, col, StringGrid1, ComboBox_Ric)) lastFoundCol = col;
    });
    connect(JvXPButton_Ric, &QPushButton::clicked, this, [this] {
        int col = lastFoundCol;
        if (core::FindComboTextInGrid(1, 0, StringGrid1->currentRow() + 1, lastFoundCol, col, StringGrid1,
                                      ComboBox_Ric)) {
            lastFoundCol = col;
        }
    });
    connect(BitBtn6, &QPushButton::clicked, this, &TFormTab_D_M::ImportTable);
    connect(JvXPButton_su, &QPushButton::clicked, this, [this] {
        core::MoveCurrentGridRow(StringGrid1, false);
        UpdateMoveButtons();
    });
    connect(JvXPButton_giu, &QPushButton::clicked, this, [this] {
        core::MoveCurrentGridRow(StringGrid1, true);
        UpdateMoveButtons();
    });
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this] { UpdateMoveButtons(); });
}

// Up is enabled only from row 2, so row 1 never swaps with the titles. Down is enabled only when a
// row lies below.
void TFormTab_D_M::UpdateMoveButtons() {
    const int r = StringGrid1->currentRow();
    JvXPButton_su->setEnabled(r > 1);
    JvXPButton_giu->setEnabled(r >= 1 && r < StringGrid1->rowCount() - 1);
}

void TFormTab_D_M::ImportTable() {
    if (!core::ChooseFileToLoadOrSave("Tabella da copiare", "Copia", tablePath, core::ArchivesFolder, "tab", "", "",
                                      "", false, true)) {
        return;
    }
    // The imported rows replace the grid; the table keeps its own file, written on a pick. A file that is not
    // read leaves the rows the window holds.
    std::vector<DestinationRow> rows;
    std::string notice;
    // The file searched for is the one the chooser left in core::LastChosenFileName.
    const core::ImportedFile read = ImportDestinationTable(core::LastChosenFileName, rows, notice);
    if (core::TellImportedFile(read, core::LastChosenFileName, notice)) ShowTableRows(rows);
}

void TFormTab_D_M::LoadTable(const std::string& path) {
    // The path is kept so SaveTable writes back to the file that was read.
    tablePath = path;
    std::vector<DestinationRow> rows;
    ReadDestinationTable(path, rows);
    ShowTableRows(rows);
}

void TFormTab_D_M::ShowTableRows(const std::vector<DestinationRow>& rows) {
    // For example, 10 rows give max(301, 10+1+30) = 301 grid rows, and 400 rows give 431.
    const int count = std::max(kInitialRows, int(rows.size()) + 1 + kSpareRows);
    // Shrinking to the title row first drops every old data row before the new count adds empty
    // ones.
    StringGrid1->setRowCount(1);
    StringGrid1->setRowCount(count);
    SetTitles(StringGrid1);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 1;
        core::SetGridCell(StringGrid1, r, 0, rows[i].name);
        core::SetGridCell(StringGrid1, r, 1, rows[i].address);
        core::SetGridCell(StringGrid1, r, 2, rows[i].city);
        core::SetGridCell(StringGrid1, r, 3, rows[i].comment);
    }
    StringGrid2_Letto->setRowCount(count);
    // The copy takes every row, including titles and blank rows, so its row count matches the
    // grid.
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < 4; ++c) core::SetGridCell(StringGrid2_Letto, r, c, core::GridCell(StringGrid1, r, c));
    core::RefreshGridFixedCells(StringGrid1);
}

bool TFormTab_D_M::SaveTable() {
    std::vector<DestinationRow> rows;
    // Every row below the titles is written, including the trailing empty ones.
    for (int r = 1; r < StringGrid1->rowCount(); ++r) {
        rows.push_back({core::GridCell(StringGrid1, r, 0), core::GridCell(StringGrid1, r, 1),
                        core::GridCell(StringGrid1, r, 2), core::GridCell(StringGrid1, r, 3)});
    }
    return WriteDestinationTable(tablePath, rows);  // a failure is told, naming the file and the cause
}

int TFormTab_D_M::LastFilledRow() const {
    // A row counts as filled when its name or address is not blank. A row holding only a city or
    // comment does not. Zero means no row is filled.
    for (int r = StringGrid1->rowCount() - 1; r >= 1; --r)
        if (!core::TrimBlanks(core::GridCell(StringGrid1, r, 0) + core::GridCell(StringGrid1, r, 1)).empty()) return r;
    return 0;
}

void TFormTab_D_M::EnterEditMode() {
    editMode = true;
    Edit_Cerca->clear();
    Edit_Cerca->hide();
    Button1->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{Button_azz, Button_Canc, ComboBox_Ric, JvXPButton_Ric, BitBtn6,
                                                      JvXPButton_su, JvXPButton_giu})
        w->show();
    // Every row read is shown again: the filter hides rows that editing must keep.
    for (int r = 1; r < StringGrid2_Letto->rowCount() && r < StringGrid1->rowCount(); ++r)
        for (int c = 0; c < 4; ++c) core::SetGridCell(StringGrid1, r, c, core::GridCell(StringGrid2_Letto, r, c));
    UpdateMoveButtons();
    StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
}

// The match is a case-insensitive substring over all four columns of the copy. Matching rows are
// packed from row 1 and the rest are blanked. An empty needle brings back every row.
void TFormTab_D_M::ApplyFilter() {
    const std::string needle = core::UpperText(core::TrimBlanks(platform::FromQt(Edit_Cerca->text())));
    int out = 1;
    // The grid grows back to the copy's row count, so every matching row has room.
    StringGrid1->setRowCount(std::max(StringGrid1->rowCount(), StringGrid2_Letto->rowCount()));
    for (int r = 1; r < StringGrid2_Letto->rowCount(); ++r) {
        bool hit = needle.empty();
        for (int c = 0; c < 4 && !hit; ++c)
            hit = core::UpperText(core::GridCell(StringGrid2_Letto, r, c)).find(needle) != std::string::npos;
        if (!hit) continue;
        for (int c = 0; c < 4; ++c) core::SetGridCell(StringGrid1, out, c, core::GridCell(StringGrid2_Letto, r, c));
        ++out;
    }
    for (int r = out; r < StringGrid1->rowCount(); ++r)
        for (int c = 0; c < 4; ++c) core::SetGridCell(StringGrid1, r, c, "");
}

void TFormTab_D_M::SortByColumn(int col) {
    const int last = LastFilledRow();
    // Fewer than 2 filled rows leaves nothing to sort, and the user can decline a long sort. Only
    // rows 1 to the last filled row move.
    if (last < 2 || core::AskSkipLongSort(last)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<std::array<std::string, 4>> rows;
    for (int r = 1; r <= last; ++r)
        rows.push_back({core::GridCell(StringGrid1, r, 0), core::GridCell(StringGrid1, r, 1),
                        core::GridCell(StringGrid1, r, 2), core::GridCell(StringGrid1, r, 3)});
    // The sort is stable, so rows with equal keys keep their order.
    std::stable_sort(rows.begin(), rows.end(), [col](const auto& a, const auto& b) {
        return core::ShouldSortBefore(false, true, a[size_t(col)], b[size_t(col)]);
    });
    for (int r = 1; r <= last; ++r)
        for (int c = 0; c < 4; ++c) core::SetGridCell(StringGrid1, r, c, rows[size_t(r - 1)][size_t(c)]);
    QApplication::restoreOverrideCursor();
}

void TFormTab_D_M::CommitCell(int row, int col) {
    const std::string cell = core::GridCell(StringGrid1, row, col);
    // A cell holding just "+" takes the text of the cell above. For example, "+" under "Milano"
    // becomes "Milano". Row 1 has no row above, so its "+" is only trimmed.
    if (row > 1 && cell == "+") core::SetGridCell(StringGrid1, row, col, core::GridCell(StringGrid1, row - 1, col));
    else core::SetGridCell(StringGrid1, row, col, core::StripControlsAndTrim(cell));
}

bool TFormTab_D_M::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return and Enter commit the cell and move right. From column 3 they wrap to column 0 of
        // the next row, and they are consumed. Tab commits too, but returns false so the grid
        // still moves.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab) {
            const int row = StringGrid1->currentRow(), col = StringGrid1->currentColumn();
            if (row >= 1) CommitCell(row, col);
            if (key->key() != Qt::Key_Tab) {
                if (col < 3) StringGrid1->setCurrentCell(row, col + 1);
                else if (row + 1 < StringGrid1->rowCount()) StringGrid1->setCurrentCell(row + 1, 0);
            }
            return key->key() != Qt::Key_Tab;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ChooseDestination(const std::string& title, const std::string& tableName, const std::string& defaultValue,
                       std::string& result) {
    // The result starts as the default and the confirmed flag starts false, so every early return
    // leaves both in place. A blank name, or one starting with '.', opens nothing.
    result = defaultValue;
    DestinationPickConfirmed = false;
    const std::string name = core::TrimBlanks(tableName);
    if (name.empty() || name[0] == '.') return;
    TFormTab_D_M window;
    core::ApplyGridStyle(window.StringGrid1);
    window.setWindowTitle(platform::ToQt(title));
    window.LoadTable(DestinationTablePath(name));
    for (QWidget* w : std::initializer_list<QWidget*>{window.Button_azz, window.Button_Canc, window.ComboBox_Ric,
                                                      window.JvXPButton_Ric, window.BitBtn6, window.JvXPButton_su,
                                                      window.JvXPButton_giu})
        w->hide();
    // The window opens read-only with the edit controls hidden. An empty table goes straight into
    // edit mode.
    window.StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    window.StringGrid1->setCurrentCell(1, 0);
    if (window.LastFilledRow() == 0) window.EnterEditMode();
    const int answer = g_tabDMDriver ? g_tabDMDriver(window) : window.exec();
    // The search combo's text is remembered whatever the answer.
    core::RememberComboText(window.ComboBox_Ric);
    if (answer != QDialog::Accepted || !window.picked) return;
    const int row = std::max(1, window.StringGrid1->currentRow());
    // In edit mode, a save that fails leaves the default result and the flag false.
    if (window.editMode && !window.SaveTable()) return;
    // Only name, address and city are passed; the comment goes in empty.
    result = FormatDestinationResult({core::GridCell(window.StringGrid1, row, 0), core::GridCell(window.StringGrid1, row, 1),
                                      core::GridCell(window.StringGrid1, row, 2), ""});
    DestinationPickConfirmed = true;
}

}  // namespace archives
