/*
 * Shows the saved history of one document's lines and lets the user copy it back into the lines
 * window. The constructor reads the history once into m_read and puts every row in the hidden grid
 * StringGrid2_Letto and in the shown grid StringGrid1_Vis. Search filters m_read with the two
 * search boxes and ShowAll restores it; both refill the shown grid through ShowRowsOf, which also
 * sizes the columns. "Sostituisci" and "Aggiungi" record the action and accept. After the modal
 * run, ShowLineHistory reads the action and copies ShownRows into the caller's grid through the
 * LineGridOfTable adapter.
 */
#include "documents/ui/tform_stordett.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/dates.h"
#include "core/program_values.h"
#include "core/ui/help_window.h"
#include "core/ui/window_kit.h"
#include "documents/line_editing.h"
#include "documents/ui/summary_widgets.h"
#include "platform/cp1252.h"
#include "printing/ui/printing_entries.h"

namespace documents {

namespace {

// Used as the window title and, after the date prefix, as the printout's title.
constexpr const char* kTitle = "Storico dettaglio documento";
// Used both by the window frame's help and by the "Guida" button.
constexpr const char* kHistoryHelpTopic = "vendite\\storico_dettaglio.html";

// Empty unless SetStorDettTestDriver set it; ShowLineHistory hands it to RunModalWindow for every
// window it opens.
std::function<void(TFormStorDett&)> g_stordettDriver;
// The print column choice, kept for the program run.
std::string g_printColumns;

using platform::Q;

// The lines window's grid as the history writes into it.
class LineGridOfTable : public LineGridAccess {
public:
    // Holds the grid pointer without owning it; in ShowLineHistory the caller's grid outlives the
    // adapter.
    explicit LineGridOfTable(QTableWidget* grid) : m_grid(grid) {}
    int RowCount() const override { return m_grid->rowCount(); }
    void SetRowCount(int rows) override {
        // The row count is set first and core::RefreshGridFixedCells runs after it, so the refresh
        // sees the new rows.
        m_grid->setRowCount(rows);
        core::RefreshGridFixedCells(m_grid);
    }
    // Cells pass as std::string both ways through the core grid helpers.
    std::string Cell(int row, int col) const override { return core::GridCell(m_grid, row, col); }
    void SetCell(int row, int col, const std::string& text) override { core::SetGridCell(m_grid, row, col, text); }

private:
    QTableWidget* m_grid;
};

}  // namespace

void SetStorDettTestDriver(std::function<void(TFormStorDett&)> driver) { g_stordettDriver = std::move(driver); }

// Builds the search row, the shown grid and the button row, reads the history, fills both grids
// and connects the commands.
TFormStorDett::TFormStorDett(int32_t internalNumber, bool costInClear, QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().HelpPage(kHistoryHelpTopic)) {
    setObjectName("TFormStorDett");
    setWindowTitle(kTitle);
    auto* main = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel("Cerca Sessione N.", this));
    Edit_Cerca1 = core::MakeEdit(this, "Edit_Cerca1");
    Edit_Cerca1->setPlaceholderText("Cerca ...");
    search->addWidget(Edit_Cerca1);
    search->addWidget(new QLabel("Cerca su tutto", this));
    Edit_Cerca2 = core::MakeEdit(this, "Edit_Cerca2");
    Edit_Cerca2->setPlaceholderText("Cerca ...");
    search->addWidget(Edit_Cerca2, 1);
    JvXPButton_Ric = core::MakeButton(this, "JvXPButton_Ric", "Cerca");
    JvXPButton1 = core::MakeButton(this, "JvXPButton1", "Visualizza tutti i dati");
    search->addWidget(JvXPButton_Ric);
    search->addWidget(JvXPButton1);
    main->addLayout(search);

    StringGrid1_Vis = new QTableWidget(this);
    StringGrid1_Vis->setObjectName("StringGrid1_Vis");
    // Row 0 of this grid is the header row, written below; data rows start at 1.
    core::InitStringGrid(StringGrid1_Vis, 2, HistoryColumnCount, 1, 0);
    StringGrid1_Vis->setEditTriggers(QAbstractItemView::NoEditTriggers);
    core::ApplyGridStyle(StringGrid1_Vis);
    // Right-aligns the quantity, price, amount, discount and VAT columns; each sits at its LinePos
    // position plus one in the history grid.
    StringGrid1_Vis->setItemDelegate(new ListGridDelegate(StringGrid1_Vis, 0, [](int c) {
        ListCellStyle s;
        s.rightAligned = c == LinePos(LcQuantity) + 1 || c == LinePos(LcPrice) + 1 || c == LinePos(LcAmount) + 1 ||
                         c == LinePos(LcDiscount) + 1 || c == LinePos(LcVat) + 1;
        return s;
    }));
    main->addWidget(StringGrid1_Vis, 1);
    StringGrid2_Letto = new QTableWidget(this);
    StringGrid2_Letto->setObjectName("StringGrid2_Letto");
    // Holds every row read under the same headers and is never shown.
    StringGrid2_Letto->setVisible(false);

    auto* buttons = new QHBoxLayout;
    BitBtn3 = core::MakeButton(this, "BitBtn3", "Stampa");
    Button_Sost = core::MakeButton(this, "Button_Sost", "Sostituisci");
    Button_Sost->setToolTip("Sostituisce le righe presenti in tabella alle righe del dettaglio documento");
    Button_Agg = core::MakeButton(this, "Button_Agg", "Aggiungi");
    Button_Agg->setToolTip("Aggiunge le righe presenti in tabella al dettaglio del documento");
    BitBtn_Help = core::MakeButton(this, "BitBtn_Help", "Guida");
    BitBtn_Chiudi = core::MakeButton(this, "BitBtn_Chiudi", "Chiudi");
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    for (QPushButton* b : {Button_Sost, Button_Agg, BitBtn_Help, BitBtn_Chiudi}) buttons->addWidget(b);
    main->addLayout(buttons);

    // Reading: the history of the document, every row shown.
    const HistoryRow headers = LineHistoryHeaders();
    // The archive is read only here; Search and ShowAll work on m_read from now on.
    m_read = ReadLineHistory(internalNumber, costInClear, CurrentTotalsSettings());
    StringGrid2_Letto->setColumnCount(HistoryColumnCount);
    // One more row than was read, for the header in row 0.
    StringGrid2_Letto->setRowCount(int(m_read.size()) + 1);
    for (int c = 0; c < HistoryColumnCount; ++c) {
        core::SetGridCell(StringGrid1_Vis, 0, c, headers[size_t(c)]);
        core::SetGridCell(StringGrid2_Letto, 0, c, headers[size_t(c)]);
    }
    {
        // The block ends the filler's life right after the loop that uses it.
        core::GridFiller filler(StringGrid2_Letto);
        for (size_t r = 0; r < m_read.size(); ++r)
            for (int c = 0; c < HistoryColumnCount; ++c) filler.Set(int(r) + 1, c, m_read[r][size_t(c)]);
    }
    // The window opens on the whole history.
    ShowRowsOf(m_read);

    connect(JvXPButton_Ric, &QPushButton::clicked, this, [this] { Search(); });
    connect(Edit_Cerca1, &QLineEdit::returnPressed, this, [this] { Search(); });
    connect(Edit_Cerca2, &QLineEdit::returnPressed, this, [this] { Search(); });
    connect(JvXPButton1, &QPushButton::clicked, this, [this] { ShowAll(); });
    // Clicking a data row puts its session into "Cerca Sessione N."; the search runs only on
    // "Cerca" or Enter. The header row 0 is ignored.
    connect(StringGrid1_Vis, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (row >= 1) Edit_Cerca1->setText(Q(core::GridCell(StringGrid1_Vis, row, HistorySessionColumn)));
    });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { Print(); });
    // Only these two buttons set an action; "Chiudi" rejects and leaves HistoryAction::None, so
    // ShowLineHistory copies nothing.
    connect(Button_Sost, &QPushButton::clicked, this, [this] {
        m_action = HistoryAction::Replace;
        accept();
    });
    connect(Button_Agg, &QPushButton::clicked, this, [this] {
        m_action = HistoryAction::Add;
        accept();
    });
    connect(BitBtn_Help, &QPushButton::clicked, this, [] { core::ShowContextHelp(kHistoryHelpTopic); });
    connect(BitBtn_Chiudi, &QPushButton::clicked, this, &QDialog::reject);
}

// The grid gets rows+1 rows, but never fewer than 2. With an empty result that is 2: the header
// and one blank row. With 3 rows it is 4. Every cell from row 1 down is rewritten, and rows past
// the result are cleared.
void TFormStorDett::ShowRowsOf(const std::vector<HistoryRow>& rows) {
    StringGrid1_Vis->setRowCount(std::max(int(rows.size()) + 1, 2));
    {
        core::GridFiller filler(StringGrid1_Vis);
        for (int r = 1; r < StringGrid1_Vis->rowCount(); ++r)
            for (int c = 0; c < HistoryColumnCount; ++c)
                filler.Set(r, c, r <= int(rows.size()) ? rows[size_t(r - 1)][size_t(c)] : std::string());
    }
    SizeColumns();
}

// Reads the text back from the grid, from row 1 to the last filled row. Trailing blank rows, such
// as the blank row shown for an empty result, are left out.
std::vector<HistoryRow> TFormStorDett::ShownRows() const {
    std::vector<HistoryRow> rows;
    const int last = LastFilledRow();
    for (int r = 1; r <= last; ++r) {
        HistoryRow row(HistoryColumnCount);
        for (int c = 0; c < HistoryColumnCount; ++c) row[size_t(c)] = core::GridCell(StringGrid1_Vis, r, c);
        rows.push_back(std::move(row));
    }
    return rows;
}

int TFormStorDett::LastFilledRow() const {
    // A row counts as filled by its session and date columns.
    return core::FindLastFilledGridRow(StringGrid1_Vis, HistorySessionColumn, HistoryDateColumn);
}

void TFormStorDett::Search() {
    // Both boxes are passed together, so the filter always starts from the full m_read and never
    // from the rows shown.
    ShowRowsOf(FilterLineHistory(m_read, platform::FromQt(Edit_Cerca1->text()), platform::FromQt(Edit_Cerca2->text())));
}

void TFormStorDett::ShowAll() { ShowRowsOf(m_read); }

void TFormStorDett::Print() {
    // Copies the shown grid into the print grid first. Rows 0 to LastFilledRow and every history
    // column are then printed, and g_printColumns keeps the column choice for the rest of the run.
    printing::CopyGridForPrint(StringGrid1_Vis);
    printing::PrintGrid(printing::TextPrintGrid(), 4, 0, HistoryColumnCount - 1, 0, LastFilledRow(), 0,
                        {0, 1, 2, 3, 4, 5}, g_printColumns, core::FormatPrintDatePrefix() + kTitle, "", 0);
}

// From two filled rows on, the columns fit their content. Otherwise fixed shares of the viewport
// width are used. Those seven shares add up to 0.57, and the description column takes what
// remains.
void TFormStorDett::SizeColumns() {
    QTableWidget* grid = StringGrid1_Vis;
    const int amount = LinePos(LcAmount) + 1;
    if (LastFilledRow() > 1) {
        core::AutoSizeGridColumnsDefault(grid, 0, amount, 0, grid->rowCount() - 1, amount, true);
        return;
    }
    core::BeginColumnWidths(grid->viewport()->width());
    const std::pair<int, double> shares[] = {{HistorySessionColumn, 0.06}, {HistoryDateColumn, 0.09},
                                             {LinePos(LcCode) + 1, 0.14},   {LinePos(LcQuantity) + 1, 0.06},
                                             {LinePos(LcDiscount) + 1, 0.05}, {LinePos(LcPrice) + 1, 0.08},
                                             {amount, 0.09}};
    for (const auto& [column, share] : shares) grid->setColumnWidth(column, core::TakeColumnWidth(share));
    grid->setColumnWidth(LinePos(LcDescription) + 1, core::TakeRemainingColumnWidth());
}

// The shares depend on the viewport width, so every resize sizes the columns again.
void TFormStorDett::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    SizeColumns();
}

bool ShowLineHistory(QTableWidget* lineGrid, int32_t internalNumber, bool costInClear) {
    // The window lives only for this call; its action and rows are read before it goes.
    TFormStorDett window(internalNumber, costInClear);
    RunModalWindow(window, g_stordettDriver);
    // False when the window closed without an action or no grid was given; the window is still
    // shown in both cases.
    if (window.Action() == HistoryAction::None || !lineGrid) return false;
    LineGridOfTable grid(lineGrid);
    return CopyHistoryRowsToLineGrid(window.ShownRows(), window.Action(), grid);
}

}  // namespace documents
