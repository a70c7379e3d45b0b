/*
 * Two read-only viewers are shown as grids: TFormLogDoc lists document records (key, header or
 * detail) for a chosen year, series and document type, and TFormVisLog lists the lines of a log
 * file. Each viewer keeps every row it read in m_store. Searches filter that store into the grid
 * without reading again, and "Visualizza tutti i dati" shows the whole store again. Both viewers
 * print through the shared grid print, with a column choice kept per viewer for the run. The entry
 * functions run a window modally, or hand it to a test driver when one is set.
 */
#include "admin/ui/tform_viewers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "admin/ui/admin_entries.h"
#include "core/dates.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "platform/cp1252.h"
#include "printing/ui/grid_print.h"

namespace admin {

namespace {

// When set, ShowDocumentRecordViewer passes the window to this function instead of calling exec.
LogDocTestDriver g_logDocDriver;
// The columns each viewer printed last, kept for the run.
std::string g_recordPrintMask;
std::string g_logPrintMask;
// When set, ShowLogViewer passes the window to this function instead of calling exec.
VisLogTestDriver g_visLogDriver;

using platform::Q;
using platform::S;

// The grid starts with two rows, and FillGrid sets the real count. Cells cannot be edited, and a
// click selects a whole row.
QTableWidget* NewGrid(QWidget* parent, const char* name, int columns) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    core::InitStringGrid(grid, 2, columns);
    core::ApplyGridStyle(grid);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
}

// Rows 1.. of the grid from the list (row 0 keeps its titles); at least one empty row.
void FillGrid(QTableWidget* grid, const std::vector<ViewerRow>& rows, int spareRows) {
    // Repainting is off while the cells are written, and turned back on at the end.
    grid->setUpdatesEnabled(false);
    // Dropping to the title row first removes every old data row. No cell from a longer earlier
    // listing survives once the count is raised again.
    grid->setRowCount(1);
    // The new count is titles, plus rows, plus spare rows: 5 rows with 9 spare give 15 grid rows.
    // A negative spare count counts as 0.
    grid->setRowCount(static_cast<int>(rows.size()) + 1 + std::max(spareRows, 0));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) core::SetGridCell(grid, r + 1, c, rows[r][c]);
    core::RefreshGridFixedCells(grid);
    grid->setUpdatesEnabled(true);
}

// "Cerca" and "Visualizza tutti i dati" at the end of a search row.
void AddSearchButtons(QHBoxLayout* row, QWidget* parent, QPushButton*& find, QPushButton*& all) {
    find = core::MakeButton(parent, "BitBtnCerca", "Cerca");
    all = core::MakeButton(parent, "BitBtnTutti", "Visualizza tutti i dati");
    row->addWidget(find);
    row->addWidget(all);
}

// The grid shown through the program's grid print; each window keeps its column choice for the run.
void PrintVisibleGrid(QDialog* window, QTableWidget* grid, int screen, std::string& mask) {
    // Any cell still being edited is finished first, so its text is printed.
    core::FinishGridEdit(grid);
    std::set<int> text;
    // Every column index goes into the set passed as text columns.
    for (int c = 0; c < grid->columnCount(); ++c) text.insert(c);
    // All columns are printed, from row 0 to the last filled row. The title is the print-date
    // prefix followed by the window title. The mask is passed by reference, so the column choice
    // stays for this viewer's next print.
    printing::PrintGrid(grid, screen, 0, grid->columnCount() - 1, 0, core::FindLastFilledGridRow(grid, 0, 1), 0, text,
                        mask, core::FormatPrintDatePrefix() + platform::FromQt(window->windowTitle()), "");
}



}  // namespace

void SetLogDocTestDriver(LogDocTestDriver driver) { g_logDocDriver = std::move(driver); }
// Both column choices are forgotten, so the next print of either viewer starts without one.
void ResetViewerPrintColumns() {
    g_recordPrintMask.clear();
    g_logPrintMask.clear();
}
void SetVisLogTestDriver(VisLogTestDriver driver) { g_visLogDriver = std::move(driver); }

// ---- Document record viewer

TFormLogDoc::TFormLogDoc(QWidget* parent) : AdminDialog("FormLogDoc", "utilita\\visualizza_record_log.html", parent) {
    setObjectName("TFormLogDoc");
    setWindowTitle("Visualizzazione Record Documenti");
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* yearBox = new QVBoxLayout;
    yearBox->addWidget(new QLabel("Anno", this));
    SpinEditAnno = new QSpinBox(this);
    SpinEditAnno->setObjectName("SpinEditAnno");
    // The year box accepts 1 to 9999.
    SpinEditAnno->setRange(1, 9999);
    yearBox->addWidget(SpinEditAnno);
    CheckBoxMax = core::MakeCheck(this, "CheckBoxMax", "Vis. max rec.");
    CheckBoxMax->setChecked(true);
    SpinEditMax = new QSpinBox(this);
    SpinEditMax->setObjectName("SpinEditMax");
    // The maximum is used only while CheckBoxMax is ticked. Unticked, ShowRecords passes 0 to
    // ReadDocumentRecords.
    SpinEditMax->setRange(1, 99999999);
    SpinEditMax->setValue(1000);
    SpinEditMax->setToolTip(" Numero di record max da visualizzare");
    CheckBoxCopia = core::MakeCheck(this, "CheckBoxCopia", "Vis. copia");
    CheckBoxCopia->setToolTip("Consente di visualizzare i dati relativi alla copia dei documenti");
    yearBox->addWidget(CheckBoxMax);
    yearBox->addWidget(SpinEditMax);
    yearBox->addWidget(CheckBoxCopia);
    top->addLayout(yearBox);
    RadioGroupSerie = new core::RadioGroup(" Bollettario ", this);
    RadioGroupSerie->setObjectName("RadioGroupSerie");
    RadioGroupSerie->SetItems({"A", "B", "C", "D", "E", "F"});
    RadioGroupSerie->SetColumns(2);
    top->addWidget(RadioGroupSerie);
    RadioGroupDocumento = new core::RadioGroup(" Documento da analizzare ", this);
    RadioGroupDocumento->setObjectName("RadioGroupDocumento");
    // Item i becomes document type i + 1 in ShowRecords, so "Fatture Fornitori" at index 4 is type
    // 5. Items with the same text ("DdT", "Ordini") are still different types.
    RadioGroupDocumento->SetItems(
        {"Fatture Clienti", "DdT", "Ordini", "Preventivi", "Fatture Fornitori", "DdT", "Ordini "});
    RadioGroupDocumento->SetColumns(2);
    top->addWidget(RadioGroupDocumento);
    RadioGroupRecord = new core::RadioGroup(" Record ", this);
    RadioGroupRecord->setObjectName("RadioGroupRecord");
    RadioGroupRecord->SetItems({"Key", "Testata", "Dettaglio"});
    top->addWidget(RadioGroupRecord);
    BitBtnVisualizza = core::MakeButton(this, "BitBtnVisualizza", "Visualizza");
    top->addWidget(BitBtnVisualizza);
    main->addLayout(top);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel("Cerca in N. Doc.", this));
    EditNumero = core::MakeEdit(this, "EditNumero");
    search->addWidget(EditNumero);
    search->addWidget(new QLabel("Cerca su tutto", this));
    EditTesto1 = core::MakeEdit(this, "EditTesto1");
    EditTesto2 = core::MakeEdit(this, "EditTesto2");
    search->addWidget(EditTesto1);
    search->addWidget(EditTesto2);
    AddSearchButtons(search, this, BitBtnCerca, BitBtnTutti);
    main->addLayout(search);
    LabelInfo = core::MakeLabel(this, "LabelInfo");
    main->addWidget(LabelInfo);
    StringGrid1 = NewGrid(this, "StringGrid1", 6);
    main->addWidget(StringGrid1, 1);
    auto* buttons = new QHBoxLayout;
    BitBtnStampa = core::MakeButton(this, "BitBtnStampa", "Stampa");
    BitBtnChiudi = core::MakeButton(this, "BitBtnChiudi", "Chiudi");
    buttons->addWidget(BitBtnStampa);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnChiudi);
    main->addLayout(buttons);
    resize(900, 600);

    // The year box starts at the current document year when it is positive, and at today's year
    // otherwise.
    SpinEditAnno->setValue(documents::CurrentDocumentYear > 0 ? documents::CurrentDocumentYear : core::TodayYear);
    RadioGroupSerie->SetItemIndex(0);
    RadioGroupDocumento->SetItemIndex(0);
    // The record choice starts at index 2, "Dettaglio".
    RadioGroupRecord->SetItemIndex(2);
    connect(BitBtnVisualizza, &QPushButton::clicked, this, &TFormLogDoc::ShowRecords);
    connect(BitBtnCerca, &QPushButton::clicked, this, &TFormLogDoc::Search);
    // The whole store is shown again, with no filter.
    connect(BitBtnTutti, &QPushButton::clicked, this, [this] { ShowRows(m_store); });
    connect(BitBtnStampa, &QPushButton::clicked, this, [this] { PrintVisibleGrid(this, StringGrid1, 32, g_recordPrintMask); });
    connect(BitBtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
    // The titles of the starting record kind are shown before any listing has been read.
    const ViewerRow titles = RecordColumnTitles(m_kind);
    for (int c = 0; c < 6; ++c) core::SetGridCell(StringGrid1, 0, c, titles[c]);
}

void TFormLogDoc::ShowRecords() {
    // The choices become the program's current year, document type and series.
    // ShowDocumentRecordViewer puts the earlier values back when the window closes. With no radio
    // selected (-1), type 1 and series 0 are used.
    documents::CurrentDocumentYear = SpinEditAnno->value();
    documents::CurrentDocumentType = std::max(RadioGroupDocumento->ItemIndex(), 0) + 1;
    documents::SetCurrentSeries(std::max(RadioGroupSerie->ItemIndex(), 0));
    // The kind is clamped to 0..2 because it also picks the row of kFractions in SizeColumns.
    m_kind = static_cast<RecordKind>(std::clamp(RadioGroupRecord->ItemIndex(), 0, 2));
    const ViewerRow titles = RecordColumnTitles(m_kind);
    for (int c = 0; c < 6; ++c) core::SetGridCell(StringGrid1, 0, c, titles[c]);
    // The store and grid are emptied before reading, so a file that cannot be opened leaves an
    // empty grid with one spare row.
    m_store.clear();
    FillGrid(StringGrid1, m_store, 1);
    const RecordListing listing =
        ReadDocumentRecords(m_kind, CheckBoxCopia->isChecked(), CheckBoxMax->isChecked() ? SpinEditMax->value() : 0);
    if (!listing.opened) return;
    // The label reports the file size and record count, together with the record size of the
    // chosen kind.
    LabelInfo->setText(Q(RecordFileInfo(listing.size, listing.records, RecordSizeOf(m_kind))));
    m_store = listing.rows;
    ShowRows(m_store);
}

void TFormLogDoc::Search() {
    // The search reads m_store, not the grid, so each search starts again from every record read.
    const std::string number = S(EditNumero->text()), text1 = S(EditTesto1->text()), text2 = S(EditTesto2->text());
    std::vector<ViewerRow> found;
    for (const ViewerRow& row : m_store)
        if (RecordRowMatches(row, number, text1, text2)) found.push_back(row);
    ShowRows(found);
}

void TFormLogDoc::ShowRows(const std::vector<ViewerRow>& rows) {
    // Nine empty rows stay below the listing.
    FillGrid(StringGrid1, rows, 9);
    SizeColumns();
}

void TFormLogDoc::SizeColumns() {
    // Each row gives the shares of the viewport width for columns 0 to 4 of one record kind; for
    // the key kind they add up to 0.8. Each taken width gets one more pixel. Column 5 takes what
    // remains, at least 20 pixels.
    static const double kFractions[3][5] = {
        {0.15, 0.2, 0.2, 0.05, 0.2}, {0.12, 0.12, 0.2, 0.05, 0.39}, {0.15, 0.15, 0.15, 0.05, 0.25}};
    const double* f = kFractions[static_cast<int>(m_kind)];
    core::BeginColumnWidths(StringGrid1->viewport()->width());
    for (int c = 0; c < 5; ++c) StringGrid1->setColumnWidth(c, core::TakeColumnWidth(f[c]) + 1);
    StringGrid1->setColumnWidth(5, std::max(core::TakeRemainingColumnWidth(), 20));
}

// The column widths follow the viewport width, so they are recomputed on every resize and when the
// window is first shown.
void TFormLogDoc::resizeEvent(QResizeEvent* event) {
    AdminDialog::resizeEvent(event);
    SizeColumns();
}

void TFormLogDoc::showEvent(QShowEvent* event) {
    AdminDialog::showEvent(event);
    SizeColumns();
}

void ShowDocumentRecordViewer() {
    // A positive start year replaces the current document year before the window opens, so the
    // year box starts at it.
    if (documents::StartYear > 0) documents::CurrentDocumentYear = documents::StartYear;
    documents::DocumentContext context;
    // ShowRecords rewrites the current year, type and series. The context saved here is restored
    // only after the inner scope has destroyed the window.
    documents::SaveDocumentContext(context);
    {
        TFormLogDoc window;
        if (g_logDocDriver)
            g_logDocDriver(window);
        else
            window.exec();
    }
    documents::RestoreDocumentContext(context);
}

// ---- Log viewer

TFormVisLog::TFormVisLog(const std::string& caption, const std::string& fileName, bool showRecordButton,
                         QWidget* parent)
    : AdminDialog("FormVisLog", "utilita\\visualizza_record_log.html", parent) {
    setObjectName("TFormVisLog");
    setWindowTitle(Q(caption));
    auto* main = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel("Cerca", this));
    // The three search boxes are named EditCerca1 to EditCerca3.
    for (int i = 0; i < 3; ++i) {
        EditCerca[i] = core::MakeEdit(this, qPrintable("EditCerca" + QString::number(i + 1)));
        search->addWidget(EditCerca[i]);
    }
    RadioGroupModo = new core::RadioGroup(QString(), this);
    RadioGroupModo->setObjectName("RadioGroupModo");
    // "e" (index 0) keeps a row only if it contains all the texts; "o" (index 1) keeps it if it
    // contains any one of them.
    RadioGroupModo->SetItems({"e", "o"});
    RadioGroupModo->SetColumns(2);
    RadioGroupModo->SetItemIndex(0);
    RadioGroupModo->Button(0)->setToolTip(Q("Indica che la riga \xE8 valida solo se contiene tutti i testi da ricercare"));
    RadioGroupModo->Button(1)->setToolTip(
        Q("Indica che la riga \xE8 valida anche se contiene uno solo dei testi da ricercare"));
    search->addWidget(RadioGroupModo);
    AddSearchButtons(search, this, BitBtnCerca, BitBtnTutti);
    main->addLayout(search);
    LabelTrovati = core::MakeLabel(this, "LabelTrovati");
    main->addWidget(LabelTrovati);
    StringGrid1 = NewGrid(this, "StringGrid1", 2);
    core::SetGridCell(StringGrid1, 0, 0, "N.");
    core::SetGridCell(StringGrid1, 0, 1, "Riferimento");
    main->addWidget(StringGrid1, 1);
    auto* buttons = new QHBoxLayout;
    BitBtnRecord = core::MakeButton(this, "BitBtnRecord", "Visualizza Record Documenti");
    // The record-viewer button is shown only when the caller asks for it.
    BitBtnRecord->setVisible(showRecordButton);
    BitBtnStampa = core::MakeButton(this, "BitBtnStampa", "Stampa");
    BitBtnChiudi = core::MakeButton(this, "BitBtnChiudi", "Chiudi");
    buttons->addWidget(BitBtnRecord);
    buttons->addWidget(BitBtnStampa);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnChiudi);
    main->addLayout(buttons);
    resize(860, 560);

    const std::vector<std::string> lines = ReadLogLines(fileName);
    m_store.reserve(lines.size());
    // Each log line becomes a row of its number, counted from 1, and its text.
    for (size_t i = 0; i < lines.size(); ++i) m_store.push_back({std::to_string(i + 1), lines[i]});
    ShowRows(m_store);
    connect(BitBtnCerca, &QPushButton::clicked, this, &TFormVisLog::Search);
    connect(BitBtnTutti, &QPushButton::clicked, this, &TFormVisLog::ShowAll);
    // The record viewer opens as another modal window on top of this one.
    connect(BitBtnRecord, &QPushButton::clicked, this, [] { ShowDocumentRecordViewer(); });
    connect(BitBtnStampa, &QPushButton::clicked, this, [this] { PrintVisibleGrid(this, StringGrid1, 37, g_logPrintMask); });
    connect(BitBtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormVisLog::ShowRows(const std::vector<ViewerRow>& rows) {
    FillGrid(StringGrid1, rows, 0);
    // The end of the list is in view: the current row three rows above the last filled one.
    const int last = static_cast<int>(rows.size());
    // For 20 rows the current row becomes 17. With 2 rows, 2 - 3 = -1 is raised to row 1. The
    // upper bound keeps the row inside the grid.
    StringGrid1->setCurrentCell(std::clamp(last - 3, 1, std::max(StringGrid1->rowCount() - 1, 1)), 0);
}

void TFormVisLog::ShowAll() {
    ShowRows(m_store);
    // The found count is cleared, because the grid again shows every line.
    LabelTrovati->clear();
}

void TFormVisLog::Search() {
    std::vector<std::string> texts;
    for (QLineEdit* e : EditCerca) texts.push_back(S(e->text()));
    // Any choice other than "o", including no selection (-1), requires all the texts.
    const bool all = RadioGroupModo->ItemIndex() != 1;
    std::vector<ViewerRow> found;
    for (const ViewerRow& row : m_store)
        if (LogRowMatches(row, texts, all)) found.push_back(row);
    ShowRows(found);
    // The label shows how many stored rows matched.
    LabelTrovati->setText(Q("Tovati " + std::to_string(found.size())));
}

// The count of shown rows comes from the last filled row of the grid.
int TFormVisLog::VisibleRows() const { return core::FindLastFilledGridRow(StringGrid1, 0, 1); }

void TFormVisLog::showEvent(QShowEvent* event) {
    AdminDialog::showEvent(event);
    // Column 0 is as wide as seven digits, at least 50 pixels. Column 1 takes the rest of the
    // viewport less 16 pixels, at least 100.
    const int number = std::max(StringGrid1->fontMetrics().horizontalAdvance("0000000"), 50);
    StringGrid1->setColumnWidth(0, number);
    StringGrid1->setColumnWidth(1, std::max(StringGrid1->viewport()->width() - number - 16, 100));
}

void ShowLogViewer(const std::string& caption, const std::string& fileName, const std::string& searchText,
                   bool showDocumentRecords) {
    TFormVisLog window(caption, fileName, showDocumentRecords);
    // A non-blank search text is trimmed and upper-cased, put into the first search box and
    // searched. The window then opens already filtered.
    if (!core::TrimUpper(searchText).empty()) {
        window.EditCerca[0]->setText(Q(core::TrimUpper(searchText)));
        window.Search();
    }
    if (g_visLogDriver)
        g_visLogDriver(window);
    else
        window.exec();
}

}  // namespace admin
