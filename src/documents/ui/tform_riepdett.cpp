/*
 * Shows a summary of document detail lines through two dialogs. The filter window TFormRpDettRic
 * fills its controls from the kept DetailSummaryFilter and DetailFilterSetting, and writes them
 * back only on OK. ShowDetailSummary asks for the filter, builds the rows with
 * BuildDetailSummaryRows, and shows them in TFormRiepDett. There the user can sort, hide rows,
 * search, print chosen columns and copy rows to an item-list file. The grid keeps headers in row 0
 * and row numbers in column 0. The totals line is recomputed from the grid after each change, so
 * sorts and hidden rows are reflected in it. The two test drivers, when set, are passed to
 * RunModalWindow.
 */
#include "documents/ui/tform_riepdett.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "archives/archive_model.h"
#include "archives/ui/grid_sort_dialog.h"
#include "archives/ui/tform_ricer.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/grid_helpers.h"
#include "core/ui/help_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "documents/document_list.h"
#include "documents/document_types.h"
#include "documents/ui/summary_widgets.h"
#include "platform/cp1252.h"
#include "printing/ui/printing_entries.h"

namespace documents {

namespace {

// The grid never has fewer than 101 rows (the header plus 100). ShowRows grows it to n + 1 only
// when n exceeds 99. For example, 100 rows give 101, and 250 rows give 251.
constexpr int kDetailMinimumRows = 101;
constexpr int kNavy = 0x00800000;
constexpr int kMaroon = 0x00000080;
constexpr const char* kHelpTopic = "vendite\\riepilogo_dettaglio.html";

// Empty unless set by the two Set...TestDriver functions below; each is handed to RunModalWindow
// for its window.
std::function<void(TFormRpDettRic&)> g_filterDriver;
std::function<void(TFormRiepDett&)> g_windowDriver;

using platform::Q;


std::string Text(const QLineEdit* e) { return platform::FromQt(e->text()); }

// These columns are right-aligned in the delegate and sorted numerically by SortRows.
bool IsNumericDetailColumn(int column) {
    return column == DcRowNumber || column == DcNumber || column == DcDocument || column == DcQuantity ||
           column == DcPrice || column == DcAmount;
}

}  // namespace

void SetRpDettRicTestDriver(std::function<void(TFormRpDettRic&)> driver) { g_filterDriver = std::move(driver); }
void SetRiepDettTestDriver(std::function<void(TFormRiepDett&)> driver) { g_windowDriver = std::move(driver); }

// ---- the filter window

TFormRpDettRic::TFormRpDettRic(QWidget* parent) : core::WindowDialog(parent, core::WindowFrame().HelpPage(kHelpTopic)) {
    setObjectName("TFormRpDettRic");
    setWindowTitle("Riepilogo Documenti");
    auto* main = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    main->addLayout(grid);
    CheckBox1 = core::MakeCheck(this, "CheckBox1", "Codice");
    Edit1 = core::MakeUpperEdit(this, "Edit1");
    SpeedButton1 = core::MakeButton(this, "SpeedButton1", "...");
    CheckBox2 = core::MakeCheck(this, "CheckBox2", "inizia");
    CheckBox3 = core::MakeCheck(this, "CheckBox3", "contiene");
    CheckBox4 = core::MakeCheck(this, "CheckBox4", "Descrizione");
    Edit2 = core::MakeUpperEdit(this, "Edit2");
    JvXPButton1 = core::MakeButton(this, "JvXPButton1", "...");
    CheckBox5 = core::MakeCheck(this, "CheckBox5", "inizia");
    CheckBox6 = core::MakeCheck(this, "CheckBox6", "contiene");
    CheckBox7 = core::MakeCheck(this, "CheckBox7", "Destinatario");
    Edit3 = core::MakeUpperEdit(this, "Edit3");
    JvXPButton2 = core::MakeButton(this, "JvXPButton2", "...");
    CheckBox8 = core::MakeCheck(this, "CheckBox8", "inizia");
    CheckBox9 = core::MakeCheck(this, "CheckBox9", "contiene");
    // One row each for code, description and recipient: the enabling box, the text, the pick
    // button, then "inizia" and "contiene".
    const std::array<std::array<QWidget*, 5>, 3> rows = {{{CheckBox1, Edit1, SpeedButton1, CheckBox2, CheckBox3},
                                                          {CheckBox4, Edit2, JvXPButton1, CheckBox5, CheckBox6},
                                                          {CheckBox7, Edit3, JvXPButton2, CheckBox8, CheckBox9}}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) grid->addWidget(rows[size_t(r)][size_t(c)], r, c);
    RadioGroup1 = new core::RadioGroup(" Visualizzare il dettaglio con importo ... ", this);
    RadioGroup1->setObjectName("RadioGroup1");
    RadioGroup1->SetItems({"qualsiasi", "diverso da zero", "uguale a zero"});
    main->addWidget(RadioGroup1);
    CheckBox10 = core::MakeCheck(this, "CheckBox10", "Raggruppare gli Articoli uguali");
    CheckBox11 = core::MakeCheck(this, "CheckBox11", "Nel raggruppamento utilizza solo una parte del codice articolo");
    Label11 = core::MakeLabel(this, "Label11", "N. caratteri iniziali da prendere in considerazione");
    SpinEdit11 = core::MakeSpin(this, "SpinEdit11", 0, 34);
    CheckBox12 = core::MakeCheck(this, "CheckBox12", "Visualizza campi aggiuntivi (Peso, Prezzi, ...)");
    main->addWidget(CheckBox10);
    main->addWidget(CheckBox11);
    auto* partial = new QHBoxLayout;
    partial->addWidget(Label11);
    partial->addWidget(SpinEdit11);
    partial->addStretch();
    main->addLayout(partial);
    main->addWidget(CheckBox12);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = core::MakeButton(this, "BitBtn1", "OK");
    BitBtn1->setDefault(true);
    BitBtn2 = core::MakeButton(this, "BitBtn2", "Annulla");
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    main->addLayout(buttons);

    // 1. The kept choices.
    const DetailFilter& f = DetailSummaryFilter;
    CheckBox1->setChecked(f.code);
    Edit1->setText(Q(f.codeText));
    CheckBox2->setChecked(f.codeStarts);
    CheckBox3->setChecked(f.codeContains);
    CheckBox4->setChecked(f.description);
    Edit2->setText(Q(f.descriptionText));
    CheckBox5->setChecked(f.descriptionStarts);
    CheckBox6->setChecked(f.descriptionContains);
    CheckBox7->setChecked(f.recipient);
    Edit3->setText(Q(f.recipientText));
    CheckBox8->setChecked(f.recipientStarts);
    CheckBox9->setChecked(f.recipientContains);
    // The kept radio setting is clamped to the three choices.
    RadioGroup1->SetItemIndex(core::ClampIndex(core::DetailFilterSetting, 3));
    CheckBox10->setChecked(false);
    CheckBox11->setChecked(f.partial);
    SpinEdit11->setValue(f.partialLength);
    if (!f.partialStored && core::LineMergeKeyLength > 0) {
        CheckBox11->setChecked(true);
        SpinEdit11->setValue(core::LineMergeKeyLength);
    }
    CheckBox12->setChecked(f.extraFields);

    for (QCheckBox* box : {CheckBox1, CheckBox4, CheckBox7, CheckBox10, CheckBox11})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateVisibility(); });
    // For document types 5, 6 and 7 the recipient picker opens the suppliers; for the others it
    // opens the clients.
    const bool purchase = DocTypeInSet({5, 6, 7});
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { Pick(Edit1, 1); });
    connect(JvXPButton1, &QPushButton::clicked, this, [this] { Pick(Edit2, 3); });
    connect(JvXPButton2, &QPushButton::clicked, this, [this, purchase] { Pick(Edit3, purchase ? -2 : -1); });
    // Double-clicking an edit clicks its pick button (see eventFilter).
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->installEventFilter(this);
    // The choice is stored before the window closes. "Annulla" leaves the kept filter untouched.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        m_ok = true;
        StoreChoice();
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    UpdateVisibility();
}

// Each text row shows only while its enabling box is ticked. The length label and spin need both
// grouping and partial code.
void TFormRpDettRic::UpdateVisibility() {
    for (QWidget* w : std::initializer_list<QWidget*>{Edit1, CheckBox2, CheckBox3, SpeedButton1})
        w->setVisible(CheckBox1->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{Edit2, CheckBox5, CheckBox6, JvXPButton1})
        w->setVisible(CheckBox4->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{Edit3, CheckBox8, CheckBox9, JvXPButton2})
        w->setVisible(CheckBox7->isChecked());
    CheckBox11->setVisible(CheckBox10->isChecked());
    Label11->setVisible(CheckBox10->isChecked() && CheckBox11->isChecked());
    SpinEdit11->setVisible(CheckBox10->isChecked() && CheckBox11->isChecked());
}

// The double-click is passed on after the pick button is clicked; the filter never consumes it.
bool TFormRpDettRic::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Edit1) SpeedButton1->click();
        else if (watched == Edit2) JvXPButton1->click();
        else if (watched == Edit3) JvXPButton2->click();
    }
    return QDialog::eventFilter(watched, event);
}

// archiveKind: 1 and 3 the articles' code and description; -1 the clients', -2 the suppliers' name.
void TFormRpDettRic::Pick(QLineEdit* edit, int archiveKind) {
    // A null archive ends the pick. Negative kinds are passed to the picker as 1. A blank result
    // leaves the edit as it was, otherwise the edit gets the result trimmed and uppercased.
    archives::RecArchivio* archive = archiveKind == -2   ? archives::SuppliersArchive
                                     : archiveKind == -1 ? archives::ClientsArchive
                                                         : archives::ArticlesArchive;
    if (!archive) return;
    std::string chosen;
    archives::PickArchiveElement(archiveKind > 0 ? archiveKind : 1, *archive, Text(edit), false, chosen);
    if (!core::IsBlank(chosen)) edit->setText(Q(core::TrimUpper(chosen)));
}

// Texts are stored trimmed and uppercased. partialStored is set so the LineMergeKeyLength default
// is not applied again. A radio with nothing marked (-1) is stored as 0.
void TFormRpDettRic::StoreChoice() {
    DetailFilter& f = DetailSummaryFilter;
    f.code = CheckBox1->isChecked();
    f.codeText = core::TrimUpper(Text(Edit1));
    f.codeStarts = CheckBox2->isChecked();
    f.codeContains = CheckBox3->isChecked();
    f.description = CheckBox4->isChecked();
    f.descriptionText = core::TrimUpper(Text(Edit2));
    f.descriptionStarts = CheckBox5->isChecked();
    f.descriptionContains = CheckBox6->isChecked();
    f.recipient = CheckBox7->isChecked();
    f.recipientText = core::TrimUpper(Text(Edit3));
    f.recipientStarts = CheckBox8->isChecked();
    f.recipientContains = CheckBox9->isChecked();
    f.grouping = CheckBox10->isChecked();
    f.partial = CheckBox11->isChecked();
    f.partialLength = SpinEdit11->value();
    f.partialStored = true;
    f.extraFields = CheckBox12->isChecked();
    core::DetailFilterSetting = std::max(RadioGroup1->ItemIndex(), 0);
}

bool AskDetailFilter() {
    TFormRpDettRic window;
    RunModalWindow(window, g_filterDriver);
    return window.Confirmed();
}

// ---- the detail window

TFormRiepDett::TFormRiepDett(QWidget* parent) : core::WindowDialog(parent, core::WindowFrame().HelpPage(kHelpTopic)) {
    setObjectName("TFormRiepDett");
    setWindowTitle("Riepilogo Dettaglio Documenti");
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    main->addLayout(top);
    Button_Ordina = core::MakeButton(this, "Button_Ordina", "Ordina");
    BitBtn4 = core::MakeButton(this, "BitBtn4", "Nascondi riga");
    Button_trov = core::MakeButton(this, "Button_trov", "Trova");
    Button_succ = core::MakeButton(this, "Button_succ", "Trova succ.");
    BitBtn1 = core::MakeButton(this, "BitBtn1", "Stampa");
    JvXPButton2 = core::MakeButton(this, "JvXPButton2", "Copia su");
    JvXPButton2->setToolTip("Copia le righe con codice articolo su una lista articoli");
    BitBtn3 = core::MakeButton(this, "BitBtn3", "Guida");
    BitBtn2 = core::MakeButton(this, "BitBtn2", "Chiudi");
    for (QPushButton* b : {Button_Ordina, BitBtn4, Button_trov, Button_succ, BitBtn1, JvXPButton2}) top->addWidget(b);
    top->addStretch();
    top->addWidget(BitBtn3);
    top->addWidget(BitBtn2);
    auto* middle = new QHBoxLayout;
    JvSg = new QTableWidget(this);
    JvSg->setObjectName("JvSg");
    // Editing is off: the only way to change the grid is through the buttons (sort, hide).
    core::InitStringGrid(JvSg, kDetailMinimumRows, DetailColumnCount, 1, 1);
    JvSg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    core::ApplyJvGridStyle(JvSg);
    // The per-column style: code and description use kNavy, price uses kMaroon, other columns
    // colour 0. The document and name columns are shaded, and the numeric columns are
    // right-aligned.
    JvSg->setItemDelegate(new ListGridDelegate(JvSg, 1, [](int c) {
        ListCellStyle s;
        if (c == DcCode || c == DcDescription) s.textColour = kNavy;
        else if (c == DcPrice) s.textColour = kMaroon;
        else s.textColour = 0;
        s.shaded = c == DcDocument || c == DcName;
        s.rightAligned = IsNumericDetailColumn(c);
        return s;
    }));
    middle->addWidget(JvSg, 1);
    auto* checks = new QVBoxLayout;
    Label3 = core::MakeLabel(this, "Label3", "Stampare:");
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName("CheckListBox1");
    CheckListBox1->setMaximumWidth(140);
    checks->addWidget(Label3);
    checks->addWidget(CheckListBox1);
    middle->addLayout(checks);
    main->addLayout(middle, 1);
    auto* totals = new QHBoxLayout;
    Label1 = core::MakeLabel(this, "Label1");
    Label7 = core::MakeLabel(this, "Label7");
    Label2 = core::MakeLabel(this, "Label2");
    totals->addWidget(Label1);
    totals->addWidget(Label7);
    totals->addStretch();
    totals->addWidget(Label2);
    main->addLayout(totals);

    connect(Button_Ordina, &QPushButton::clicked, this, [this] { SortRows(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { HideCurrentRow(); });
    connect(Button_trov, &QPushButton::clicked, this, [this] { Find(true); });
    connect(Button_succ, &QPushButton::clicked, this, [this] { Find(false); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Print(); });
    connect(JvXPButton2, &QPushButton::clicked, this, [this] { CopyToItemList(); });
    connect(BitBtn3, &QPushButton::clicked, this, [] { core::ShowContextHelp(kHelpTopic); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(JvSg, &QTableWidget::cellClicked, this, [this] { core::MarkJvGridSearchHit(JvSg, false, true); });
    // Stays disabled until a search finds something (see Find).
    Button_succ->setEnabled(false);
}

// Grouping is taken from the kept filter so that the totals match how the rows were built. Element
// 0 of each DetailRow is never shown, because column 0 holds the row number, and rows past n are
// blanked. The print column list is rebuilt from the headers, ticked from DetailSummaryText. The
// cursor starts at row 1, column 1 when there are rows.
void TFormRiepDett::ShowRows(const std::vector<DetailRow>& rows, bool extraFields) {
    m_grouping = DetailSummaryFilter.grouping;
    m_extraFields = extraFields;
    const std::vector<std::string> headers = DetailSummaryHeaders(extraFields);
    const int columns = int(headers.size());
    const int n = int(rows.size());
    JvSg->setColumnCount(columns);
    JvSg->setRowCount(n > 99 ? n + 1 : kDetailMinimumRows);
    {
        core::GridFiller filler(JvSg);
        for (int c = 0; c < columns; ++c) filler.Set(0, c, headers[size_t(c)]);
        for (int r = 1; r < JvSg->rowCount(); ++r) {
            filler.Set(r, 0, core::IntToTextBlankZero(r));
            for (int c = 1; c < columns; ++c) filler.Set(r, c, r <= n ? rows[size_t(r - 1)][size_t(c)] : std::string());
        }
    }
    CheckListBox1->clear();
    for (int c = 0; c < columns; ++c) {
        auto* item = new QListWidgetItem(Q(headers[size_t(c)]), CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(core::IsColumnSelected(core::DetailSummaryText, c) ? Qt::Checked : Qt::Unchecked);
    }
    if (n > 0) JvSg->setCurrentCell(1, 1);
    ShowTotals();
    core::MarkJvGridSearchHit(JvSg, false, false);
    SizeColumns();
}

std::vector<DetailRow> TFormRiepDett::GridRows() const {
    std::vector<DetailRow> rows;
    const int last = LastFilledRow();
    // Rows 1 through the last filled row. Element 0 of each row is left empty to keep the
    // DetailRow layout that ShowRows reads.
    rows.reserve(size_t(last));
    for (int r = 1; r <= last; ++r) {
        DetailRow row(static_cast<size_t>(JvSg->columnCount()));
        for (int c = 1; c < JvSg->columnCount(); ++c) row[size_t(c)] = core::GridCell(JvSg, r, c);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The last filled row is found from the number and date columns.
int TFormRiepDett::LastFilledRow() const { return core::FindLastFilledJvGridRow(JvSg, DcNumber, DcDate); }

void TFormRiepDett::ShowTotals() {
    const DetailTotalsText t = ComputeDetailTotals(GridRows(), m_grouping, m_extraFields);
    Label1->setText(Q(t.quantity));
    Label2->setText(Q(t.amount));
    Label7->setText(Q(t.weight));
}

// Sorts by the current column, or by column 0 when no cell is current, over rows 1 to the last
// filled row. Numeric columns are compared as numbers.
void TFormRiepDett::SortRows() {
    core::MarkJvGridSearchHit(JvSg, false, true);
    const int column = std::max(JvSg->currentColumn(), 0);
    const std::string title = platform::FromQt(windowTitle());
    archives::SortJvGridDialog(JvSg, "Ordina " + title, title, column, 1, 1, LastFilledRow(), 2,
                               IsNumericDetailColumn(column) ? 1 : 0, 0, false);
}

// Hides a row by shifting every later row up one cell at a time and blanking the last one. Column
// 0 and the row count stay as they are. For example, with last = 5, hiding row 2 moves rows 3 to 5
// up to rows 2 to 4 and clears row 5. The cursor stays on the same row, now the next line, at
// column 1 or later. Nothing restores a hidden row except rebuilding the summary.
void TFormRiepDett::HideCurrentRow() {
    const int row = JvSg->currentRow();
    const int last = LastFilledRow();
    if (row < 1 || row > last) return;
    const int column = JvSg->currentColumn();
    for (int r = row; r < last; ++r)
        for (int c = 1; c < JvSg->columnCount(); ++c) core::SetGridCell(JvSg, r, c, core::GridCell(JvSg, r + 1, c));
    for (int c = 1; c < JvSg->columnCount(); ++c) core::SetGridCell(JvSg, last, c, {});
    JvSg->setCurrentCell(row, std::max(column, 1));
    ShowTotals();
    core::MarkJvGridSearchHit(JvSg, false, true);
}

// With ask set, the user is asked for the phrase; "Trova succ." then searches on from the last hit
// and is enabled only while there is one.
void TFormRiepDett::Find(bool ask) {
    const bool found = core::FindPhraseInJvGrid(ask, JvSg, 1, LastFilledRow());
    Button_succ->setEnabled(found);
}

void TFormRiepDett::Print() {
    printing::CopyGridForPrint(JvSg);
    // The column choice is one "S" or "N" per list entry, in order, and is kept in
    // DetailSummaryText. The print footer joins the three totals labels. Afterwards the list is
    // re-ticked from DetailSummaryText, so it shows the setting as it stands after the print call.
    std::string columns;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        columns += CheckListBox1->item(i)->checkState() == Qt::Checked ? "S" : "N";
    core::DetailSummaryText = columns;
    printing::PrintGrid(printing::TextPrintGrid(), 17, 0, JvSg->columnCount() - 1, 0, LastFilledRow(), 0,
                        {0, 1, 2, 3, 4, 5, 7}, core::DetailSummaryText,
                        core::FormatPrintDatePrefix() + platform::FromQt(windowTitle()),
                        platform::FromQt(Label1->text()) + "   " + platform::FromQt(Label7->text()) + "   " +
                            platform::FromQt(Label2->text()),
                        1);
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(core::IsColumnSelected(core::DetailSummaryText, i) ? Qt::Checked
                                                                                                  : Qt::Unchecked);
}

void TFormRiepDett::CopyToItemList() {
    // A cancelled file choice ends here; otherwise the grid rows go to the file last chosen.
    if (!core::ChooseFileToLoadOrSave("Salvare su:", "Salva", "", core::GetItemListFolder(), "Laa",
                                      "Lista Articoli|*.Laa", "", "", true, true))
        return;
    SaveDetailRowsAsItemList(GridRows(), core::LastChosenFileName);
}

void TFormRiepDett::SizeColumns() { core::AutoSizeJvGridColumns(JvSg, 0, -1, 0, -1, 0, 30, false); }

// The columns are re-fitted to the grid at every resize.
void TFormRiepDett::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    SizeColumns();
}

// The document list in the request is freed whether or not the filter is confirmed.
void ShowDetailSummary(DetailSummaryRequest& request) {
    if (AskDetailFilter()) {
        const std::vector<DetailRow> rows =
            BuildDetailSummaryRows(request, DetailSummaryFilter, core::DetailFilterSetting);
        TFormRiepDett window;
        window.ShowRows(rows, DetailSummaryFilter.extraFields);
        RunModalWindow(window, g_windowDriver);
    }
    FreeDocumentList(request.list);
}

}  // namespace documents
