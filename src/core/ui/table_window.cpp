/*
 * The program's one table window, holding a two-column grid of codes and comments loaded from a
 * table file. StringGrid2_Letto stays hidden and keeps the rows as read. StringGrid1_Vis is what
 * the user sees: ApplyFilter refills it from the read copy, either whole or as the matching rows,
 * and EnterEditMode restores it whole. OpenTableWindow is the entry point. It resets the shared
 * state, loads the file, sets view mode, sizes the window, runs it modally, and then reads the
 * picked value from the current row. Row 0 of the grids holds the column titles and data starts at
 * row 1; "OK" in edit mode writes the grid back through SaveTable.
 */
#include "core/ui/table_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "archives/archive_model.h"
#include "archives/predefined_fields.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/dates.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "core/two_column_table.h"
#include "core/ui/help_window.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/window_entries.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "core/required_hooks.h"
#include "platform/cp1252.h"

namespace core {
namespace {

// Set by SetCategoryEditorHook and cleared by FreeTableWindow. Only EnterEditMode calls it, for
// category kinds 1..7.
CategoryEditorHook g_categoryEditor;

// The loop never runs on empty text, so "" counts as all digits. ShowTableRows only asks about
// non-empty codes.
bool IsAllDigitText(const std::string& t) {
    for (char c : t) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Drops bytes below 0x20 and the byte 0x7F, then trims blanks. The cast to unsigned char keeps
// code-page letters at 0x80 and above. Example: "ab\tc " gives "abc".
std::string StripControls(const std::string& t) {
    std::string out;
    for (char c : t) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) out.push_back(c);
    }
    return TrimBlanks(out);
}


// Built lazily by TableWindow and destroyed by FreeTableWindow; every function below works on this
// one instance.
TFormTabell* g_window = nullptr;

// The grid does not grow while it is edited: the rows after the last one come with the next opening.
const char* const kTableFullMessage = "La tabella \xE8 piena: confermare con OK e riaprirla per aggiungere altre righe";

}  // namespace

void SetCategoryEditorHook(CategoryEditorHook hook) { g_categoryEditor = std::move(hook); }
bool HasCategoryEditorHook() { return bool(g_categoryEditor); }

TFormTabell* TableWindow() {
    if (!g_window) g_window = new TFormTabell;
    return g_window;
}

// Nulling the pointer makes the next TableWindow build a new window. HasCategoryEditorHook answers
// false until a hook is set again.
void FreeTableWindow() {
    delete g_window;
    g_window = nullptr;
    g_categoryEditor = nullptr;
}

// Both grids start with 301 rows and 2 columns. Only the shown grid gets the event filter, so the
// Enter/Tab handling in eventFilter never sees the hidden read copy. Which buttons show is decided
// later by SetViewMode and EnterEditMode.
TFormTabell::TFormTabell(QWidget* parent)
    : WindowDialog(parent, WindowFrame().HelpPage("anagrafica\\visualizza_tabella.html")) {
    setObjectName("TFormTabell");
    setWindowTitle("Tabella");
    StringGrid1_Vis = new QTableWidget(this);
    StringGrid1_Vis->setObjectName("StringGrid1_Vis");
    InitStringGrid(StringGrid1_Vis, 301, 2);
    StringGrid2_Letto = new QTableWidget(this);
    StringGrid2_Letto->setObjectName("StringGrid2_Letto");
    InitStringGrid(StringGrid2_Letto, 301, 2);
    StringGrid2_Letto->hide();
    StringGrid1_Vis->installEventFilter(this);

    BitBtn1 = MakeNonDefaultButton(this, "BitBtn1", "OK");
    BitBtn_Modifica = MakeNonDefaultButton(this, "BitBtn_Modifica", "Modifica");
    BitBtn2 = MakeNonDefaultButton(this, "BitBtn2", "Annulla");
    BitBtn_Stampa = MakeNonDefaultButton(this, "BitBtn_Stampa", "Stampa");
    BitBtn_Ordina = MakeNonDefaultButton(this, "BitBtn_Ordina", "Ordina");
    BitBtn_Importa = MakeNonDefaultButton(this, "BitBtn_Importa", "Importa");
    BitBtn_Scadenze = MakeNonDefaultButton(this, "BitBtn_Scadenze", "Scadenze");
    BitBtn_Help = MakeNonDefaultButton(this, "BitBtn_Help", "Guida");
    Button_2col = MakeNonDefaultButton(this, "Button_2col", "Visualizza le due colonne della tabella");
    // The arrows are not in the program's code page: their captions are set as Qt text.
    Button_Su = MakeNonDefaultButton(this, "Button_Su", "");
    Button_Su->setText(QString::fromUtf8("▲"));
    Button_Giu = MakeNonDefaultButton(this, "Button_Giu", "");
    Button_Giu->setText(QString::fromUtf8("▼"));
    Button_Azzera = MakeNonDefaultButton(this, "Button_Azzera", "Azzera");
    Button_Scambia = MakeNonDefaultButton(this, "Button_Scambia", "<>",
                                "Consente lo scambio dei dati fra le due colonne della tabella");
    Button_Copia = MakeNonDefaultButton(this, "Button_Copia", "Copia", "Copia il contenuto della tabella negli appunti");
    Button_Incolla = MakeNonDefaultButton(this, "Button_Incolla", "Incolla",
                                "Incolla nell\x92" "attuale tabella una tabella precedentemente copiata");
    Button_Colore = MakeNonDefaultButton(this, "Button_Colore", "Colore",
                               "Consente di aggiungere il codice di un colore nella casella attiva");
    JvXPButton_Ric = MakeNonDefaultButton(this, "JvXPButton_Ric", ">>");
    Edit_Cerca = MakeEdit(this, "Edit_Cerca");
    Edit_Cerca->setPlaceholderText("Cerca ...");
    ComboBox_Ric = new QComboBox(this);
    ComboBox_Ric->setObjectName("ComboBox_Ric");
    ComboBox_Ric->setEditable(true);
    ComboBox_Ric->setInsertPolicy(QComboBox::NoInsert);
    CheckBox_RipComm = MakeCheck(this, "CheckBox_RipComm", "Riporta commento");

    auto* top = new QHBoxLayout;
    top->addWidget(Edit_Cerca, 1);
    top->addWidget(ComboBox_Ric, 1);
    top->addWidget(JvXPButton_Ric);
    top->addWidget(Button_2col);
    auto* bottom = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Button_Su, Button_Giu, Button_Azzera, Button_Scambia,
                                                      BitBtn_Ordina, Button_Copia, Button_Incolla, Button_Colore,
                                                      BitBtn_Importa, BitBtn_Scadenze, BitBtn_Stampa, CheckBox_RipComm}) {
        bottom->addWidget(w);
    }
    bottom->addStretch(1);
    bottom->addWidget(BitBtn_Help);
    bottom->addWidget(BitBtn_Modifica);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(StringGrid1_Vis, 1);
    layout->addLayout(bottom);
    resize(520, 400);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormTabell::Confirm);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The cell being typed is finished first so its text gets printed. Printing covers every
    // column and the rows from the title row down to LastFilledRow.
    connect(BitBtn_Stampa, &QPushButton::clicked, this, [this] {
        FinishGridEdit(StringGrid1_Vis);
        CallRequiredHook(WindowEntries.PrintGrid, "core::WindowEntries.PrintGrid", StringGrid1_Vis, 36, 0,
                         StringGrid1_Vis->columnCount() - 1, 0, LastFilledRow(), 0, std::set<int>{0, 1},
                         printColumnMask, FormatPrintDatePrefix() + platform::FromQt(windowTitle()), "",
                         uint8_t(0));
    });
    // In view mode a double click picks the row just as "OK" does. In edit mode a double click is
    // an edit trigger, so it is ignored here.
    connect(StringGrid1_Vis, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        if (editMode) return;
        okPressed = true;
        accept();
    });
    connect(BitBtn_Modifica, &QPushButton::clicked, this, &TFormTabell::EnterEditMode);
    // A due-date table's codes are composed in the due-date builder: in edit mode its result replaces
    // the code of the current row, in view mode the code is only shown there.
    connect(BitBtn_Scadenze, &QPushButton::clicked, this, [this] {
        const int row = StringGrid1_Vis->currentRow();
        // Row 0 is the title row, and -1 means there is no current row; neither has a code to
        // build.
        if (!dueDateMode || row <= 0) return;
        std::string code;
        CallRequiredHook(WindowEntries.BuildDueDateCode, "core::WindowEntries.BuildDueDateCode",
                         GridCell(StringGrid1_Vis, row, 0), editMode, code);
        if (editMode) SetGridCell(StringGrid1_Vis, row, 0, code);
    });
    // View mode may have narrowed column 0, the codes, to a sliver. This shows it for the rest of
    // the opening, until ShowTableRows or SetViewMode reconsiders it.
    connect(Button_2col, &QPushButton::clicked, this, [this] {
        valueColumnShown = true;
        Button_2col->hide();
        SizeColumns();
    });
    connect(Edit_Cerca, &QLineEdit::textChanged, this, &TFormTabell::ApplyFilter);
    connect(BitBtn_Ordina, &QPushButton::clicked, this, &TFormTabell::SortByCurrentColumn);
    connect(BitBtn_Help, &QPushButton::clicked, this,
            [] { ShowContextHelp("anagrafica\\visualizza_tabella.html"); });
    // Moving changes the current row, so the arrows' enabled state is recomputed.
    connect(Button_Su, &QPushButton::clicked, this, [this] {
        MoveCurrentGridRow(StringGrid1_Vis, false);
        UpdateMoveButtons();
    });
    connect(Button_Giu, &QPushButton::clicked, this, [this] {
        MoveCurrentGridRow(StringGrid1_Vis, true);
        UpdateMoveButtons();
    });
    connect(StringGrid1_Vis, &QTableWidget::cellClicked, this, [this](int, int) { UpdateMoveButtons(); });
    // Clears every data row after a question whose default answer is no. The titles in row 0 are
    // kept.
    connect(Button_Azzera, &QPushButton::clicked, this, [this] {
        if (!AskYesNoDefaultNo("Confermi la cancellazione di tutti i dati contenuti nella Tabella")) return;
        for (int r = 1; r < StringGrid1_Vis->rowCount(); ++r)
            for (int c = 0; c < StringGrid1_Vis->columnCount(); ++c) SetGridCell(StringGrid1_Vis, r, c, "");
    });
    // Swaps the two columns in each data row. EnterEditMode shows the button only when the grid
    // has exactly two columns.
    connect(Button_Scambia, &QPushButton::clicked, this, [this] {
        for (int r = 1; r < StringGrid1_Vis->rowCount(); ++r) {
            const std::string a = GridCell(StringGrid1_Vis, r, 0);
            SetGridCell(StringGrid1_Vis, r, 0, GridCell(StringGrid1_Vis, r, 1));
            SetGridCell(StringGrid1_Vis, r, 1, a);
        }
    });
    // SaveTable always writes to currentFile, so the path is pointed at the clipboard table for
    // the save and then put back. Without the restore, a later "OK" would write the table into the
    // clipboard file.
    connect(Button_Copia, &QPushButton::clicked, this, [this] {
        const std::string keep = currentFile;
        currentFile = TableFilePath("AppTabTmp");
        (void)SaveTable();  // a failure is told
        currentFile = keep;
    });
    // Paste goes through LoadTable and so ShowTableRows, which replaces every row and refreshes
    // the read copy.
    connect(Button_Incolla, &QPushButton::clicked, this, [this] { LoadTable(TableFilePath("AppTabTmp"), false); });
    connect(BitBtn_Importa, &QPushButton::clicked, this, [this] { ImportTable(); });
    // The cell's digits are the starting colour; more than 9 digits gives 0, which keeps std::stoi
    // inside int. The chosen colour is packed as red | green<<8 | blue<<16, so pure blue (0,0,255)
    // gives 16711680. The text before the last '#' is kept as the name. "Sfondo  #65280" becomes
    // "Sfondo  #16711680", and a cell with no name becomes just "16711680".
    connect(Button_Colore, &QPushButton::clicked, this, [this] {
        const int r = StringGrid1_Vis->currentRow(), c = StringGrid1_Vis->currentColumn();
        if (r < 1 || c < 0) return;
        const std::string cell = GridCell(StringGrid1_Vis, r, c);
        std::string digits;
        for (char ch : cell)
            if (ch >= '0' && ch <= '9') digits.push_back(ch);
        const int start = digits.empty() || digits.size() > 9 ? 0 : std::stoi(digits);
        const QColor chosen = QColorDialog::getColor(QColor::fromRgb(DelphiColorToRgb(start)), this);
        if (!chosen.isValid()) return;
        const int delphi = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
        std::string name = cell;
        const size_t hash = name.rfind('#');
        if (hash != std::string::npos) name = name.substr(0, hash);
        name = TrimBlanks(name);
        SetGridCell(StringGrid1_Vis, r, c, (name.empty() ? "" : name + "  #") + std::to_string(delphi));
    });
    // Searches on from the row after the current one, starting at the column of the last hit. The
    // column found is kept for the next press.
    connect(JvXPButton_Ric, &QPushButton::clicked, this, [this] {
        int found = lastFoundCol;
        if (FindComboTextInGrid(1, 0, StringGrid1_Vis->currentRow() + 1, lastFoundCol, found, StringGrid1_Vis,
                                ComboBox_Ric)) {
            lastFoundCol = found;
        }
    });
    // Each change of the typed text searches again from row 1, column 0. The ">>" button is
    // enabled only while the text has a match.
    connect(ComboBox_Ric, &QComboBox::editTextChanged, this, [this](const QString&) {
        int found = 0;
        const bool hit = FindComboTextInGrid(1, 0, 1, 0, found, StringGrid1_Vis, ComboBox_Ric);
        if (hit) lastFoundCol = found;
        JvXPButton_Ric->setEnabled(hit);
    });
}

// The target takes the source's size before the copy, so row 0's titles and rows beyond the
// target's old size come along too.
void TFormTabell::CopyGrid(const QTableWidget* from, QTableWidget* to) {
    to->setRowCount(from->rowCount());
    to->setColumnCount(from->columnCount());
    for (int r = 0; r < from->rowCount(); ++r)
        for (int c = 0; c < from->columnCount(); ++c) SetGridCell(to, r, c, GridCell(from, r, c));
}

// A cancelled file choice returns without touching the grid. Imported rows keep their case (upper
// is false).
void TFormTabell::ImportTable() {
    if (!ChooseFileToLoadOrSave("Tabella da copiare", "Copia", currentFile, ArchivesFolder, "tab", "", "", "", false,
                                true)) {
        return;
    }
    std::vector<TableRow> rows;
    std::string notice;
    const ImportedFile read = ImportTableFile(LastChosenFileName, rows, notice);
    // A file that is not read leaves the rows the window holds.
    if (TellImportedFile(read, LastChosenFileName, notice)) ShowTableRows(rows, false);
}

// Upper is true only for OpenTableWindow's loads that do not show the window. Codes are then
// trimmed and upper-cased before they reach the grid.
void TFormTabell::LoadTable(const std::string& path, bool upper) {
    std::vector<TableRow> rows;
    ReadTableFile(path, rows);
    ShowTableRows(rows, upper);
}

// Resets the counters and clears the data rows, then writes each row from row 1 on; tableRowCount
// ends as the number of rows, or 1 when there are none. The code column stays hidden only when
// every non-empty code is all digits and has a comment. Rows ("1","Contanti") and ("2","Bonifico")
// keep it hidden; a row ("A","Contanti") shows it.
void TFormTabell::ShowTableRows(const std::vector<TableRow>& rows, bool upper) {
    QTableWidget* g = StringGrid1_Vis;
    SetGridCell(g, 0, 1, "Commento");
    tableRowCount = 1;
    tableHasComments = false;
    valueColumnShown = false;
    for (int r = 1; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c) SetGridCell(g, r, c, "");
    {
        int r = 0;
        for (const TableRow& row : rows) {
            ++r;
            tableRowCount = r;
            // At least 30 empty rows always follow the last one.
            if (r + 1 > g->rowCount() - 30) {
                // Growth from 301 rows: r = 270 gives 271 > 271, false, so no growth. r = 271
                // gives 272 > 271, so the grid becomes 302 rows. After that each further row adds
                // one.
                g->setRowCount(r + 31);
            }
            const std::string value = upper ? TrimUpper(row.first) : row.first;
            SetGridCell(g, r, 0, value);
            SetGridCell(g, r, 1, row.second);
            if (!value.empty() && (row.second.empty() || !IsAllDigitText(value))) valueColumnShown = true;
            if (!row.second.empty()) tableHasComments = true;
        }
    }
    // Without comments the codes are the only content, so their column must show.
    if (!tableHasComments) valueColumnShown = true;
    // The read copy is what filtering and edit mode restore from, so it is refreshed after every
    // load.
    CopyGrid(g, StringGrid2_Letto);
    ApplyFilter();
    // "Visualizza le due colonne" is offered only in view mode, and only while the codes are
    // hidden.
    Button_2col->setVisible(!valueColumnShown && !editMode);
}

// With the codes hidden, column 0 shrinks to 3 pixels. Column 1 takes the viewport width less 4,
// and never less than 10.
void TFormTabell::SizeColumns() {
    QTableWidget* g = StringGrid1_Vis;
    if (valueColumnShown || editMode) {
        AutoSizeGridColumnsDefault(g, 0, 1, 0, g->rowCount() - 1, 1, false);
    } else {
        g->setColumnWidth(0, 3);
        g->setColumnWidth(1, std::max(10, g->viewport()->width() - 4));
    }
}

// In edit mode, or when the search is blank, the whole read copy comes back. Otherwise each row
// where any cell contains the upper-cased search text is packed from row 1, in file order, and the
// rest stay empty. Example: "bon" becomes "BON" and matches "Bonifico". The grid's row count is
// unchanged.
void TFormTabell::ApplyFilter() {
    QTableWidget* g = StringGrid1_Vis;
    const std::string text = TrimUpper(platform::FromQt(Edit_Cerca->text()));
    if (editMode || text.empty()) {
        CopyGrid(StringGrid2_Letto, g);
    } else {
        for (int r = 1; r < g->rowCount(); ++r)
            for (int c = 0; c < g->columnCount(); ++c) SetGridCell(g, r, c, "");
        int out = 1;
        for (int r = 1; r < StringGrid2_Letto->rowCount(); ++r) {
            bool match = false;
            for (int c = 0; c < StringGrid2_Letto->columnCount(); ++c)
                if (UpperCase(GridCell(StringGrid2_Letto, r, c)).find(text) != std::string::npos) match = true;
            if (!match) continue;
            for (int c = 0; c < g->columnCount(); ++c) SetGridCell(g, out, c, GridCell(StringGrid2_Letto, r, c));
            ++out;
        }
    }
    SizeColumns();
}

int TFormTabell::LastFilledRow() const { return FindLastFilledGridRow(StringGrid1_Vis, 0, 1); }

// The result is WriteTableFile's, and Confirm and the copy button depend on it.
bool TFormTabell::SaveTable() {
    std::vector<TableRow> rows;
    // Every row of the grid, the last one too: a row typed there is the user's as much as any other.
    for (int r = 1; r < StringGrid1_Vis->rowCount(); ++r) {
        rows.emplace_back(GridCell(StringGrid1_Vis, r, 0), GridCell(StringGrid1_Vis, r, 1));
    }
    return WriteTableFile(currentFile, rows);
}

// The open cell editor is closed first, so text still being typed goes into the save. When saving
// fails the window stays open and okPressed stays unchanged.
void TFormTabell::Confirm() {
    FinishGridEdit(StringGrid1_Vis);
    if (editMode && !SaveTable()) return;
    okPressed = true;
    accept();
}

void TFormTabell::SetViewMode() {
    editMode = false;
    StringGrid1_Vis->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BitBtn_Modifica->show();
    BitBtn_Importa->hide();
    BitBtn_Scadenze->setVisible(dueDateMode);
    BitBtn_Stampa->show();
    BitBtn_Ordina->show();
    Edit_Cerca->show();
    Edit_Cerca->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{Button_Su, Button_Giu, Button_Azzera, Button_Scambia,
                                                      Button_Copia, Button_Incolla, Button_Colore, ComboBox_Ric,
                                                      JvXPButton_Ric}) {
        w->hide();
    }
    Button_2col->setVisible(!valueColumnShown);
    // "Riporta commento" appears only for a due-date table that is not a category and has "OK"
    // visible. Otherwise it is also unchecked, so OpenTableWindow cannot swap in the comment by
    // mistake.
    const bool ripVisible = categoryKind < 1 && dueDateMode && BitBtn1->isVisibleTo(this);
    CheckBox_RipComm->setVisible(ripVisible);
    if (!ripVisible) CheckBox_RipComm->setChecked(false);
    ArrangeHelpButton();
    // The tools of edit mode made the window wider than the user had it: opened again, it is as it was.
    if (m_widthBeforeEdit > 0) {
        // The layout is activated first so minimumSizeHint reflects the hidden edit tools. The
        // restored width never drops below that minimum.
        if (layout()) layout()->activate();
        resize(std::max(m_widthBeforeEdit, minimumSizeHint().width()), height());
        m_widthBeforeEdit = 0;
    }
}

void TFormTabell::ArrangeHelpButton() {
    if (editMode) {
        BitBtn_Help->setText("");
        BitBtn_Help->setFixedWidth(26);
    } else {
        BitBtn_Help->setText("Guida");
        BitBtn_Help->setFixedWidth(BitBtn2->sizeHint().width());
    }
}

// Category kinds 1..7 go to the hook as 0..6 and are then reloaded from the file, without entering
// edit mode. Otherwise the width is recorded only on the first entry, so a repeated call does not
// store the widened width. The grid is restored whole from the read copy, which drops any filter.
void TFormTabell::EnterEditMode() {
    if (categoryKind >= 1 && categoryKind <= 7) {
        // The category editor rewrites the table file; it belongs to the archives' windows.
        CallRequiredHook(g_categoryEditor, "core::CategoryEditorHook", categoryKind - 1);
        LoadTable(currentFile, false);
        return;
    }
    if (!editMode && m_widthBeforeEdit == 0) m_widthBeforeEdit = width();
    editMode = true;
    valueColumnShown = true;
    StringGrid1_Vis->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed);
    BitBtn_Importa->show();
    BitBtn_Scadenze->setVisible(dueDateMode);
    BitBtn_Modifica->hide();
    ArrangeHelpButton();
    for (QWidget* w : std::initializer_list<QWidget*>{Button_Su, Button_Giu, Button_Azzera, ComboBox_Ric,
                                                      JvXPButton_Ric, Button_Copia, Button_Incolla}) {
        w->show();
    }
    Button_Scambia->setVisible(StringGrid1_Vis->columnCount() == 2);
    Button_Colore->setVisible(!dueDateMode);
    JvXPButton_Ric->setEnabled(false);
    Edit_Cerca->hide();
    Button_2col->hide();
    // Offered when "OK" was visible, or when the window is not yet on screen, as during
    // OpenTableWindow's call before exec. "OK" is then shown so the edits can be saved.
    CheckBox_RipComm->setVisible(BitBtn1->isVisibleTo(this) || !isVisible());
    BitBtn1->show();
    CopyGrid(StringGrid2_Letto, StringGrid1_Vis);
    SizeColumns();
    UpdateMoveButtons();
}

// Up is enabled from row 2, because row 1 cannot move above the titles. Down is enabled for every
// row but the last.
void TFormTabell::UpdateMoveButtons() {
    const int r = StringGrid1_Vis->currentRow();
    Button_Su->setEnabled(r > 1);
    Button_Giu->setEnabled(r >= 0 && r < StringGrid1_Vis->rowCount() - 1);
}

// Only from row 2 is "+" replaced by the cell above. In row 1 it stays "+" because StripControls
// keeps it. Example: row 3 holding "+" under "IVA22" becomes "IVA22".
void TFormTabell::CommitCell(int row, int col) {
    const std::string text = GridCell(StringGrid1_Vis, row, col);
    if (row > 1 && text == "+") {
        SetGridCell(StringGrid1_Vis, row, col, GridCell(StringGrid1_Vis, row - 1, col));
    } else {
        SetGridCell(StringGrid1_Vis, row, col, StripControls(text));
    }
}

// Rows 1..LastFilledRow are sorted as code/comment pairs on the current column, or on column 0
// when there is none. With fewer than two rows nothing happens, and AskSkipLongSort can let the
// user skip a long sort.
void TFormTabell::SortByCurrentColumn() {
    QTableWidget* g = StringGrid1_Vis;
    const int col = std::max(0, g->currentColumn());
    const int last = LastFilledRow();
    if (last < 2) return;
    if (AskSkipLongSort(last)) return;
    ShowWait("Ordino Tabella");
    std::vector<TableRow> rows;
    for (int r = 1; r <= last; ++r) rows.emplace_back(GridCell(g, r, 0), GridCell(g, r, 1));
    // Stable, comparing the texts by the program's sort keys, never as numbers.
    std::stable_sort(rows.begin(), rows.end(), [col](const TableRow& a, const TableRow& b) {
        return ShouldSortBefore(false, true, col == 0 ? a.first : a.second, col == 0 ? b.first : b.second);
    });
    for (int r = 1; r <= last; ++r) {
        SetGridCell(g, r, 0, rows[r - 1].first);
        SetGridCell(g, r, 1, rows[r - 1].second);
    }
    HideWait();
}

// Enter in the search combo confirms just like "OK". Anywhere else it is swallowed, so it never
// reaches the dialog's default handling.
void TFormTabell::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (ComboBox_Ric->hasFocus() && enter) {
        Confirm();
        return;
    }
    if (enter) return;  // Enter never closes the table by accident
    WindowDialog::keyPressEvent(event);
}

// Cell entry: Enter or Tab on a cell of the grid in edit mode (typed text is already in the cell).
bool TFormTabell::eventFilter(QObject* watched, QEvent* event) {
    QTableWidget* g = StringGrid1_Vis;
    // Only key presses on the shown grid in edit mode are handled; everything else goes on to the
    // base filter.
    if (watched != g || event->type() != QEvent::KeyPress || !editMode) return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter && key != Qt::Key_Tab) return QDialog::eventFilter(watched, event);
    const int r = g->currentRow(), c = g->currentColumn();
    // The title row is never committed, and nothing is done without a current cell.
    if (r >= 1 && c >= 0) {
        CommitCell(r, c);
        if (enter) {
            // Enter moves one column right. From the last column it moves to the next row's first
            // visible column: 0 with codes shown, otherwise 1. On the last row it shows
            // kTableFullMessage instead.
            if (c + 1 < g->columnCount()) g->setCurrentCell(r, c + 1);
            else if (r + 1 < g->rowCount())
                g->setCurrentCell(r + 1, valueColumnShown ? 0 : 1);
            else
                ShowInfo(kTableFullMessage);
        }
    }
    // Returning true consumes Enter so the grid does not handle it again. Tab returns false and
    // still reaches the grid after the commit.
    return enter;  // Tab goes on to the grid, which moves to the next cell
}

// Columns are sized after the base show because the viewport only has its real width once shown.
void TFormTabell::showEvent(QShowEvent* event) {
    ArrangeHelpButton();
    WindowDialog::showEvent(event);
    SizeColumns();
    // The grid, shown, scrolled to its cursor: on a column wider than the window (the comments) that hid the
    // codes. The window opens on the first column; the cursor stays where it was put.
    StringGrid1_Vis->horizontalScrollBar()->setValue(0);
}

// The hidden-code layout fills the viewport, so the columns are resized at each new size.
void TFormTabell::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    SizeColumns();
}

// result starts as defaultValue and keeps it after a cancel or any early return. A nested call
// with show false while the window is open leaves everything as it is. With show false the table
// is still loaded, upper-cased, so LookUpTableComment can read it from the grid. A name that is
// empty or starts with '.' loads nothing.
void OpenTableWindow(const std::string& title, const std::string& prompt, const std::string& tableName,
                     const std::string& defaultValue, bool dueDateMode, bool okVisible, bool show, int categoryKind,
                     std::string& result) {
    TFormTabell* w = TableWindow();
    result = defaultValue;
    TablePickValue.clear();
    TablePickConfirmed = false;
    if (w->showing && !show) return;  // the grid on screen is not touched
    w->editMode = false;
    w->categoryKind = categoryKind;
    w->dueDateMode = dueDateMode;
    w->okPressed = false;
    const std::string columnTitle = prompt.empty() ? "Valore da inserire nel campo " + title : prompt;
    SetGridCell(w->StringGrid1_Vis, 0, 0, columnTitle);
    const std::string name = TrimBlanks(tableName);
    if (name.empty() || name[0] == '.') return;
    w->currentFile = TableFilePath(name);
    w->LoadTable(w->currentFile, !show);
    if (!show) return;

    w->BitBtn1->setVisible(okVisible);
    w->showing = true;
    w->SetViewMode();
    w->setWindowTitle(platform::ToQt("Tabella " + title));
    // The height is recomputed only for a table other than the last one sized, so reopening the
    // same table keeps the user's size. Example with 10 filled rows, 20-pixel rows and a 1080
    // screen: wanted = 12*21+82 = 334, which is under 972 and inside 223..1050. The window is then
    // moved to y = (1080-334-30)/2 = 358.
    if (w->lastSizedTable != name) {
        w->lastSizedTable = name;
        ApplyGridStyle(w->StringGrid1_Vis);
        const int screenHeight = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry().height() : 768;
        int wanted = (w->LastFilledRow() + 2) * (w->StringGrid1_Vis->verticalHeader()->defaultSectionSize() + 1) + 40 + 42;
        wanted = std::min(wanted, static_cast<int>(screenHeight * 0.9));
        const int height = ClampInt(wanted, 223, screenHeight - 30);
        if (height != w->height()) {
            w->resize(w->width(), height);
            w->move(w->x(), ClampInt((screenHeight - wanted - 30) / 2, 1, 3000));
        }
    }
    // The cursor goes to row 1. With codes hidden it lands in column 1; otherwise it takes the
    // column other than the current one: 1 if the current is 0, else 0.
    const int otherCol = w->StringGrid1_Vis->currentColumn() == 0 ? 1 : 0;
    w->StringGrid1_Vis->setCurrentCell(1, w->valueColumnShown ? otherCol : 1);
    // An empty table that may be edited opens ready for editing.
    if (okVisible && w->tableRowCount <= 1 && TrimBlanks(GridCell(w->StringGrid1_Vis, 1, 0)).empty() &&
        categoryKind < 1) {
        w->EnterEditMode();
    }
    // View mode focuses the search box, and edit mode focuses the search combo.
    if (w->Edit_Cerca->isVisibleTo(w)) w->Edit_Cerca->setFocus();
    else if (w->ComboBox_Ric->isVisibleTo(w)) w->ComboBox_Ric->setFocus();
    // showing stays true for the whole modal run, which is what stops nested non-showing calls
    // from reloading the grid.
    w->exec();
    w->showing = false;
    RememberComboText(w->ComboBox_Ric);

    // From the current row, at least row 1, the code becomes the result and the comment goes to
    // TablePickValue. An empty code, or "Riporta commento" checked, makes the comment the result.
    // The value is then unquoted.
    if (w->okPressed) {
        const int row = std::max(1, w->StringGrid1_Vis->currentRow());
        result = GridCell(w->StringGrid1_Vis, row, 0);
        TablePickValue = GridCell(w->StringGrid1_Vis, row, 1);
        if (TrimBlanks(result).empty() || w->CheckBox_RipComm->isChecked()) result = TablePickValue;
        result = UnquoteTableValue(result);
        // Saved by "OK" before the window closed: the grid shows the table as the file holds it.
        if (w->editMode) w->LoadTable(w->currentFile, false);
    }
    TablePickConfirmed = w->okPressed;
}

// Keeps only the trimmed text before the first '|'. Example: "IVA22 |nota" gives "IVA22".
void PickValueFromTable(const std::string& title, const std::string& prompt, const std::string& tableName,
                        const std::string& defaultValue, bool dueDateMode, bool okVisible, bool show,
                        int categoryKind, std::string& result) {
    std::string picked;
    OpenTableWindow(title, prompt, tableName, defaultValue, dueDateMode, okVisible, show, categoryKind, picked);
    const size_t bar = picked.find('|');
    result = TrimBlanks(bar == std::string::npos ? picked : picked.substr(0, bar));
}

// Reads the grid as last loaded, rows 1..tableRowCount, not the file. No comment found gives an
// empty result, without prefix or suffix.
void LookUpTableComment(const std::string& prefix, const std::string& value, const std::string& suffix,
                        std::string& result) {
    TFormTabell* w = TableWindow();
    std::vector<TableRow> rows;
    for (int r = 1; r <= w->tableRowCount && r < w->StringGrid1_Vis->rowCount(); ++r) {
        rows.emplace_back(GridCell(w->StringGrid1_Vis, r, 0), GridCell(w->StringGrid1_Vis, r, 1));
    }
    const std::string comment = FindTableComment(rows, value);
    result = comment.empty() ? std::string() : prefix + comment + suffix;
}

// The field's table name gets ".tab" appended. Passing category kind -1 and no due-date mode means
// "Modifica" edits the table in place.
void PickArchiveFieldTableValue(archives::RecArchivio* archive, const std::string& defaultValue, bool okVisible,
                                int predefinedField, std::string& result) {
    result.clear();
    if (!archive || !archives::HasPredefinedField(*archive, predefinedField)) return;
    const archives::INF_CAMPI& field =
        archive->DatiCampi[size_t(archives::MapPredefinedField(*archive, predefinedField))];
    const std::string table = TrimBlanks(field.NFTAB);
    if (table.empty()) return;
    PickValueFromTable(TrimBlanks(field.NomeCampo), "", table + ".tab", defaultValue, false, okVisible, true, -1,
                       result);
}

// "OK" stays hidden, so the window only views and edits, and the picked value is discarded.
void ShowArchiveFieldTable(archives::RecArchivio* archive, int predefinedField) {
    std::string picked;
    PickArchiveFieldTableValue(archive, "", false, predefinedField, picked);
}

}  // namespace core
