/*
 * Shows a document summary in a dialog and lets the user act on one listed document at a time. The
 * window wraps a DocumentSummary held by reference: the constructor lays out its columns, fills
 * its rows and computes its totals, and every later command changes the summary first and then
 * calls ShowRows, ShowTotals and RefreshSelection, in that order. RefreshSelection keeps the
 * program-wide current document number and year in step with the grid's current row and lists that
 * document's lines in the lower grid. The splitter height, the column widths and the two check
 * boxes go back to program values when the window closes. A test driver, when set, runs in place
 * of the modal session.
 */
#include "documents/ui/tform_riepil.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "admin/ui/admin_entries.h"
#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/ui/tform_inser_entries.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/text_buffers.h"
#include "core/text_lists.h"
#include "core/ui/grid_helpers.h"
#include "core/ui/help_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/scheme_body.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "core/users.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/document_list.h"
#include "documents/document_store.h"
#include "documents/document_types.h"
#include "documents/editing_state.h"
#include "documents/line_articles.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "documents/ui/document_summary_entry.h"
#include "documents/ui/editing_session.h"
#include "documents/ui/summary_widgets.h"
#include "documents/ui/tform_mfat3.h"
#include "einvoice/ui/einvoice_entries.h"
#include "platform/cp1252.h"
#include "printing/ui/printing_entries.h"

namespace documents {

namespace {

// The name under which the window's placement is kept; with the archive prefix appended it also
// names the stored column widths of both grids.
constexpr const char* kPlacementName = "FormRiepil";
constexpr int kMinimumRows = 101;
constexpr int kRed = 0x000000FF;

// When set, RunSummaryGrid shows the window without a modal loop, hands it to this function and
// closes it afterwards.
std::function<void(TFormRiepil&)> g_riepilDriver;

using platform::Q;

// The colours and alignment of the lines grid of the lines window, for the lines of the current row.
class LinesDelegate : public core::GridCellDelegate {
public:
    // Quick painting is switched on here, once, for every cell the lines grid draws.
    explicit LinesDelegate(QObject* parent) : core::GridCellDelegate(parent) { SetQuickPaint(true); }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        core::GridCellDelegate::initStyleOption(option, index);
        const int row = index.row(), column = index.column();
        // Row 0 and column 0 are the grid's headers and keep the style the base delegate gave
        // them.
        if (row < 1 || column < 1) return;
        if (LinesListHelper3(column)) option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        // DelphiColorToRgb yields 0xRRGGBB, split here into its bytes: 0x00FF8000, for instance,
        // gives red 0xFF, green 0x80 and blue 0x00.
        const unsigned int text = core::DelphiColorToRgb(LinesListHelper1(column));
        SetTextColour(option, QColor((text >> 16) & 0xFF, (text >> 8) & 0xFF, text & 0xFF));
        // The background can depend on the row as well as the column, while the text colour and
        // alignment go by the column alone.
        const unsigned int back = core::DelphiColorToRgb(LinesListHelper2(column, row));
        option->backgroundBrush = QColor((back >> 16) & 0xFF, (back >> 8) & 0xFF, back & 0xFF);
    }
};

// Opens the given table and looks up the comment stored for the code; RefreshSelection passes this
// to SummaryPhaseCaption to name the phase of the current row.
std::string PhaseTableComment(const std::string& table, int code) {
    std::string ignored, comment;
    // The table has to be opened before LookUpTableComment can find a code in it; the text this
    // call returns is not used.
    core::OpenTableWindow("", "", table, "", false, false, false, -1, ignored);
    core::LookUpTableComment("", std::to_string(code), "", comment);
    return comment;
}

// A value picked from a work-type or phase table: false when nothing was picked or it is below 0.
bool PickFromTable(const std::string& title, const std::string& prompt, const std::string& table, int& value) {
    std::string picked;
    // "-1" is the value offered before the user picks; when it is kept, the check below turns it
    // into a false result.
    core::PickValueFromTable(title, prompt, table, "-1", false, true, true, -1, picked);
    if (!core::TablePickConfirmed) return false;
    bool failed = false;
    // Text that is not a whole number sets the failure flag, so "abc" returns false just as a
    // negative number does.
    value = core::TextToIntChecked(picked, failed);
    return !failed && value >= 0;
}

}  // namespace

// Passing an empty function brings back the normal modal session.
void SetRiepilTestDriver(std::function<void(TFormRiepil&)> driver) { g_riepilDriver = std::move(driver); }

// The window's background, as Qt fills a window's: its colour copied in. Qt fills the whole area to
// paint in one go, and the raster engine shares a fill of 96 rows or more out among its threads, whose
// waking costs more than the fill; in bands of fewer rows the fill stays in the painting thread.
void TFormRiepil::paintEvent(QPaintEvent* event) {
    // 64 stays under the 96 rows at which the fill would be split among threads: an area 300 rows
    // tall from row 0 is filled in bands starting at 0, 64, 128, 192 and 256, the last one 44 rows
    // tall.
    constexpr int kBandRows = 64;
    QPainter painter(this);
    // Source mode writes the brush as it is, with no blending against what the area held before.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QBrush background = palette().brush(QPalette::Window);
    for (const QRect& area : event->region()) {
        for (int top = area.top(); top <= area.bottom(); top += kBandRows)
            painter.fillRect(QRect(area.left(), top, area.width(), std::min(kBandRows, area.bottom() - top + 1)),
                             background);
    }
}

// The Help key of the frame runs the same slot as the "Guida" button, so both open the topic set
// further down.
TFormRiepil::TFormRiepil(DocumentSummary& summary, QWidget* parent)
    : core::WindowDialog(
          parent, core::WindowFrame::Placed(kPlacementName).OnlyFirstShow().NoColours().Help(
                      [this] { SpeedButton5->click(); })),
      m_summary(summary) {
    setObjectName("FormRiepil");
    // The window paints its own background (see paintEvent).
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Every control must exist before the steps below, which read and write the check boxes and
    // grids.
    Build();
    // The e-invoice list always shows its extra columns and sizes its widths automatically,
    // whatever the stored choices are; done() leaves those stored choices unchanged in that mode.
    const bool eInvoiceList = summary.Mode() == SummaryEInvoiceMode;
    // 1.
    CheckBox_Nasc->setChecked(eInvoiceList ? false : core::SummaryHideExtraColumns);
    CheckBox_Auto->setChecked(eInvoiceList ? true : core::SummaryAutoColumnWidths);
    // The hiding the rows are laid out with; changing the check box on the totals page and
    // returning to the documents page compares against this to decide on a reload.
    m_hideExtraShown = CheckBox_Nasc->isChecked();
    Button_Imposta->setVisible(false);
    // The first listing takes every document; the narrower listing is only offered through
    // Button_Imposta, hidden until OfferTaxOnly finds a document with no tax.
    m_summary.SetTaxOnly(false);
    LoadCurrentDocParams();
    // 2.
    LayoutColumns();
    // 3.
    FillRows();
    // The lines grid takes its widths when the window shows (the saved ones or the automatic sizing):
    // the lines of the first row, listed before that, need no sizing of their own.
    JvSg2->setProperty(kLinesColumnsSized, true);
    // Row 1, column 1 is the first data cell, since row 0 and column 0 hold the headers.
    JvSg->setCurrentCell(1, 1);
    // Kept for the "Guida" button and the frame's Help key.
    m_helpTopic = SummaryHelpTopic(summary.Mode());
    setWindowTitle(Q(SummaryTitle(summary.Mode(), EInvoiceStepForSummary) + GetSeriesCaptionSuffix()));
    // 4.
    PageControl1->setTabVisible(1, !eInvoiceList);
    PageControl1->setCurrentIndex(0);
    // 5.
    m_summary.ComputeTotals();
    ShowTotals();
    RefreshSelection();
    // No lines listed yet: the first listing, after the show, sizes the grid to its contents.
    if (m_listedNumber == 0) JvSg2->setProperty(kLinesColumnsSized, false);
}

// Makes the controls, puts them in their layouts and connects their signals; the constructor calls
// it before any data is read.
void TFormRiepil::Build() {
    // The controls stand on the scheme's body, which gives the window its colours.
    auto* scheme = new core::SchemeBody(this);
    auto* main = new QVBoxLayout(scheme);
    main->setContentsMargins(scheme->WindowMargins());
    auto* commands = new QGridLayout;
    main->addLayout(commands);
    Button_Vis = core::MakeButton(scheme, "Button_Vis", "Visualizza doc.");
    Button_StDoc = core::MakeButton(scheme, "Button_StDoc", "Stampa doc.");
    Button_Riv = core::MakeButton(scheme, "Button_Riv", "Rivisualizza");
    Button_Nasc = core::MakeButton(scheme, "Button_Nasc", "Nascondi riga");
    Button_cl = core::MakeButton(scheme, "Button_cl", "Cliente");
    Button_Pec = core::MakeButton(scheme, "Button_Pec", "Invio -> pec");
    Button_Firma = core::MakeButton(scheme, "Button_Firma", "Firma digitale");
    Button_Arch = core::MakeButton(scheme, "Button_Arch", "Archiviazione");
    Button_StRiep = core::MakeButton(scheme, "Button_StRiep", "Stampa Riepilogo");
    Button_Nuovo = core::MakeButton(scheme, "Button_Nuovo", "Nuovo doc.");
    Button_Lav = core::MakeButton(scheme, "Button_Lav", "Lav.");
    Button_Fase = core::MakeButton(scheme, "Button_Fase", "Fase");
    Button_Fine = core::MakeButton(scheme, "Button_Fine", "Fine");
    Button_Ordina = core::MakeButton(scheme, "Button_Ordina", "Ordina");
    Button_Ragg = core::MakeButton(scheme, "Button_Ragg", "Raggruppa");
    Button_Ragg->setToolTip(QString::fromLatin1("Raggruppa i documenti dello stesso destinatario"));
    Button_Imposta = core::MakeButton(scheme, "Button_Imposta", "Riepiloga solo doc. con imposta <> 0");
    Button_trov = core::MakeButton(scheme, "Button_trov", "Trova");
    Button_succ = core::MakeButton(scheme, "Button_succ", "Trova succ.");
    Button_Calc = core::MakeButton(scheme, "Button_Calc", "Calcolatrice");
    Button_Larg = core::MakeButton(scheme, "Button_Larg", "Larghezza colonne");
    Button_Ev = core::MakeButton(scheme, "Button_Ev", "Ev");
    Button_Ev->setVisible(false);
    SpeedButton5 = core::MakeButton(scheme, "SpeedButton5", "Guida");
    BitBtn_Chiudi = core::MakeButton(scheme, "BitBtn_Chiudi", "Chiudi");
    // Two rows of command buttons in the grid layout: the document and row commands on the first,
    // ordering, grouping, search and tools on the second.
    int column = 0;
    for (QPushButton* b : {Button_Vis, Button_StDoc, Button_Riv, Button_Nasc, Button_cl, Button_Pec, Button_Arch,
                           Button_StRiep, Button_Nuovo, Button_Lav, Button_Fase, Button_Fine})
        commands->addWidget(b, 0, column++);
    column = 0;
    // "Firma digitale" stands where "Raggruppa" is: the two are never shown together.
    for (QPushButton* b : {Button_Ordina, Button_Ragg, Button_Firma, Button_Imposta, Button_trov, Button_succ,
                           Button_Calc, Button_Larg, Button_Ev})
        commands->addWidget(b, 1, column++);

    PageControl1 = new core::TabPages(scheme);
    PageControl1->setObjectName("PageControl1");
    TabSheet_Doc = new QWidget;
    TabSheet_Doc->setObjectName("TabSheet_Doc");
    auto* documents = new QVBoxLayout(TabSheet_Doc);
    Splitter1 = new QSplitter(Qt::Vertical, TabSheet_Doc);
    Splitter1->setObjectName("Splitter1");
    // Thousands of rows: the grid reads its cells from the summary's block rather than holding an item
    // for each of them, which cost more than writing the rows.
    m_rows = new SummaryRowsModel(m_summary, kMinimumRows);
    JvSg = new core::TextGridView(m_rows, Splitter1);
    JvSg->setObjectName("JvSg");
    // Each grid takes its own delegate before the grid set-up, which then keeps it rather than putting
    // in a plain one first (every delegate put in is unhooked from the grid and another hooked up).
    JvSg->setItemDelegate(new ListGridDelegate(JvSg, 1, [this](int c) {
        ListCellStyle s;
        s.textColour = kRed;
        s.shaded = c == ScTotal;
        s.rightAligned = c == ScRowNumber || c == ScDocument || c == ScPrintedNumber || m_summary.Columns().IsNumeric(c);
        return s;
    }));
    core::InitStringGridView(JvSg);
    JvSg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    JvSg->setSelectionMode(QAbstractItemView::SingleSelection);
    core::ApplyJvGridStyle(JvSg);
    auto* lower = new QWidget(Splitter1);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(new QLabel("Dettaglio", lower));
    JvSg2 = new QTableWidget(lower);
    JvSg2->setObjectName("JvSg2");
    JvSg2->setItemDelegate(new LinesDelegate(JvSg2));
    // Two rows and two columns to start with, one fixed row and one fixed column for the headers;
    // ListDocumentLines sets the real size.
    core::InitStringGrid(JvSg2, 2, 2, 1, 1);
    JvSg2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    core::ApplyJvGridStyle(JvSg2);
    lowerLayout->addWidget(JvSg2);
    documents->addWidget(Splitter1);
    PageControl1->addTab(TabSheet_Doc, "Documenti");

    TabSheet_Tot = new QWidget;
    TabSheet_Tot->setObjectName("TabSheet_Tot");
    auto* totals = new QGridLayout(TabSheet_Tot);
    // Makes a label on the totals page and places it in the grid; a caption whose pointer is not
    // needed again is written into the throwaway variable.
    auto label = [&](QLabel*& l, const char* text, const char* name, int row, int col) {
        l = new QLabel(QString::fromLatin1(text), TabSheet_Tot);
        l->setObjectName(name);
        totals->addWidget(l, row, col);
    };
    QLabel* caption = nullptr;
    label(caption, "Imponibile", "Label_ImpCap", 0, 0);
    label(Label_Imp, "", "Label_Imp", 0, 1);
    label(caption, "Imposta", "Label_IvaCap", 1, 0);
    label(Label_Iva, "", "Label_Iva", 1, 1);
    label(caption, kNetToPayCaption, "Label_TotCap", 2, 0);
    label(Label_Tot, "", "Label_Tot", 2, 1);
    label(Label_RitCap, "Rit.d'Acc.", "Label_RitCap", 3, 0);
    label(Label_Rit, "", "Label_Rit", 3, 1);
    label(Label_ContrCap, "Contributi", "Label_ContrCap", 4, 0);
    label(Label_Contr, "", "Label_Contr", 4, 1);
    // The amounts are right-aligned so that their decimals line up under each other.
    for (QLabel* l : {Label_Imp, Label_Iva, Label_Tot, Label_Rit, Label_Contr})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totals->addWidget(new QLabel("Stampare:", TabSheet_Tot), 0, 2);
    CheckListBox1_st = new QListWidget(TabSheet_Tot);
    CheckListBox1_st->setObjectName("CheckListBox1_st");
    totals->addWidget(CheckListBox1_st, 1, 2, 5, 1);
    CheckBox_StTot = core::MakeCheck(TabSheet_Tot, "CheckBox_StTot", "Stampa Totali");
    totals->addWidget(CheckBox_StTot, 6, 2);
    auto* analysis = core::MakeGroup(TabSheet_Tot, "GroupBox_Analisi", " Analisi ");
    auto* analysisLayout = new QGridLayout(analysis);
    RadioGroup_Val = new core::RadioGroup(" valori ", analysis);
    RadioGroup_Val->setObjectName("RadioGroup_Val");
    RadioGroup_Val->SetItems({"parziali", "medi ", "cumulativi"});
    RadioGroup_Val->SetItemIndex(0);
    RadioGroup_Per = new core::RadioGroup(" divisi per ... ", analysis);
    RadioGroup_Per->setObjectName("RadioGroup_Per");
    RadioGroup_Per->SetItems({"mese", "trimestre", "semestre"});
    RadioGroup_Per->SetItemIndex(0);
    JvSg3 = new QTableWidget(analysis);
    JvSg3->setObjectName("JvSg3");
    // Four rows by thirteen columns with one fixed row and column until ShowTotals resizes it to
    // the analysis the summary returns.
    core::InitStringGrid(JvSg3, 4, 13, 1, 1);
    JvSg3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    core::ApplyGridStyle(JvSg3);
    Button_StAn = core::MakeButton(analysis, "Button_StAn", "Stampa Analisi");
    analysisLayout->addWidget(RadioGroup_Val, 0, 0);
    analysisLayout->addWidget(RadioGroup_Per, 1, 0);
    analysisLayout->addWidget(Button_StAn, 2, 0);
    analysisLayout->addWidget(JvSg3, 0, 1, 3, 1);
    totals->addWidget(analysis, 7, 0, 1, 3);
    PageControl1->addTab(TabSheet_Tot, "Totali");
    main->addWidget(PageControl1, 1);

    auto* bottom = new QHBoxLayout;
    Label26a = new ClickLabel("", scheme);
    Label26a->setObjectName("Label26a");
    Label_Fase = core::MakeLabel(scheme, "Label_Fase");
    Label_Fase->setAlignment(Qt::AlignCenter);
    bottom->addWidget(Label26a);
    bottom->addWidget(Label_Fase, 1);
    main->addLayout(bottom);
    auto* options = new QHBoxLayout;
    CheckBox_Nasc = core::MakeCheck(scheme, "CheckBox_Nasc", "Nascondi righe aggiuntive");
    CheckBox_Auto = core::MakeCheck(scheme, "CheckBox_Auto", "Modifica larghezza colonne in modo automatico");
    options->addWidget(CheckBox_Nasc);
    options->addWidget(CheckBox_Auto);
    options->addStretch();
    options->addWidget(SpeedButton5);
    options->addWidget(BitBtn_Chiudi);
    main->addLayout(options);

    // These commands share one handler, which tells them apart by the button pointer it receives.
    for (QPushButton* b : {Button_Vis, Button_StDoc, Button_Lav, Button_Fase, Button_Fine, Button_cl, Button_Firma,
                           Button_Pec, Button_Arch})
        connect(b, &QPushButton::clicked, this, [this, b] { RunRowAction(b); });
    // The double-click runs the command that fits the list: viewing in the plain mode, otherwise
    // signing for step 1, sending by PEC for step 2 and archiving for any other step.
    connect(JvSg, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const int row = index.row();
        // Header clicks and lists whose rows are not single documents do nothing.
        if (row < 1 || !m_summary.OneDocumentRows()) return;
        if (m_summary.Mode() == SummaryPlainMode) RunRowAction(Button_Vis);
        else if (EInvoiceStepForSummary == 1) RunRowAction(Button_Firma);
        else if (EInvoiceStepForSummary == 2) RunRowAction(Button_Pec);
        else RunRowAction(Button_Arch);
    });
    // Moving with the keyboard changes the current cell without a click, so both signals refresh
    // the buttons and the lines grid.
    connect(JvSg->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { RefreshSelection(); });
    connect(JvSg, &QAbstractItemView::clicked, this, [this] {
        // A click clears the highlight of the last search hit before the selection is refreshed.
        core::MarkJvGridSearchHit(JvSg, false, true);
        RefreshSelection();
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        // Page 0 is the documents page; its rows are read again only if the hiding choice changed
        // while another page was shown.
        if (page == 0 && CheckBox_Nasc->isChecked() != m_hideExtraShown) Reload();
        RefreshSelection();
    });
    connect(Button_Riv, &QPushButton::clicked, this, [this] { Reload(); });
    connect(Button_Ordina, &QPushButton::clicked, this, [this] { SortRows(); });
    connect(Button_Nasc, &QPushButton::clicked, this, [this] { HideCurrentRow(); });
    connect(Button_Ragg, &QPushButton::clicked, this, [this] { GroupRows(); });
    connect(Button_Imposta, &QPushButton::clicked, this, [this] { ListTaxOnly(); });
    connect(Button_Nuovo, &QPushButton::clicked, this, [this] { NewDocument(); });
    connect(Button_StRiep, &QPushButton::clicked, this, [this] { PrintSummary(); });
    connect(Button_StAn, &QPushButton::clicked, this, [this] { PrintAnalysis(); });
    // The first argument starts a new search from the phrase; "Trova succ." passes false to
    // continue from the last hit. Both search rows 1 to the last filled row.
    connect(Button_trov, &QPushButton::clicked, this,
            [this] { core::FindPhraseInJvGrid(true, JvSg, 1, m_summary.LastFilledRow()); });
    connect(Button_succ, &QPushButton::clicked, this,
            [this] { core::FindPhraseInJvGrid(false, JvSg, 1, m_summary.LastFilledRow()); });
    connect(Button_Calc, &QPushButton::clicked, this, [] {
        std::string result;
        admin::RunCalculator("", false, result);
    });
    connect(Button_Larg, &QPushButton::clicked, this, [this] { SizeColumns(); });
    // Only switching automatic widths on resizes; switching it off keeps the current widths, which
    // done() then stores.
    connect(CheckBox_Auto, &QCheckBox::toggled, this, [this](bool on) {
        if (on) SizeColumns();
    });
    // A new kind of values or a new period recomputes the analysis grid through ShowTotals.
    RadioGroup_Val->onChanged = [this](int) { ShowTotals(); };
    RadioGroup_Per->onChanged = [this](int) { ShowTotals(); };
    // The totals line under the grid opens the totals page when clicked.
    connect(Label26a, &ClickLabel::clicked, this, [this] { PageControl1->setCurrentIndex(1); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { core::ShowContextHelp(m_helpTopic); });
    // Closing goes through done(), which stores the window's sizes and choices.
    connect(BitBtn_Chiudi, &QPushButton::clicked, this, &QDialog::reject);
}

// Asks the summary for its columns (the extra ones only while the check box is clear), then
// rebuilds the print choice and shows only the totals captions that those columns have.
void TFormRiepil::LayoutColumns() {
    m_summary.Layout(!CheckBox_Nasc->isChecked());
    const SummaryColumns& c = m_summary.Columns();
    m_rows->ShowColumns();
    // The print choice: the data columns and the totals by default, then the stored choice.
    CheckListBox1_st->clear();
    for (int i = 0; i < c.count; ++i) {
        auto* item = new QListWidgetItem(Q(c.headers[size_t(i)]), CheckListBox1_st);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The default print choice: the date, the printed number and every column from the name up
        // to the total.
        const bool ticked = i == ScDate || i == ScPrintedNumber || (i >= ScName && i <= ScTotal);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    CheckBox_StTot->setChecked(true);
    // The stored choice from the last print then overrides those defaults column by column.
    FillPrintChecks(core::SummaryPrintColumns);
    Label_RitCap->setVisible(c.withholding);
    Label_Rit->setVisible(c.withholding);
    // The same label names CONAI shares or contributions; ShowTotals also passes its text to the
    // summary's totals line.
    Label_ContrCap->setText(c.conai ? "Quote CONAI" : "Contributi");
    Label_ContrCap->setVisible(c.withholding || c.conai);
    Label_Contr->setVisible(c.withholding || c.conai);
    const bool sales = IsSalesDocType();
    Button_cl->setText(sales ? "Cliente" : "Fornitore");
    Button_cl->setToolTip(sales ? "Visualizza l'anagrafica del Cliente destinatario del documento"
                                : "Visualizza l'anagrafica del Fornitore");
}

// The choice string holds one character per column followed by one for the totals: with three
// columns, "SNSS" has 'S' at index 3 and so ticks "Stampa Totali". A string no longer than the
// column count leaves that box as it was.
void TFormRiepil::FillPrintChecks(const std::string& columns) {
    const int count = CheckListBox1_st->count();
    for (int i = 0; i < count; ++i)
        CheckListBox1_st->item(i)->setCheckState(core::IsColumnSelected(columns, i) ? Qt::Checked : Qt::Unchecked);
    if (int(columns.size()) > count) CheckBox_StTot->setChecked(columns[size_t(count)] == 'S');
}

bool TFormRiepil::FillRows() {
    // An archive the rows could not be read from (the user gave up waiting for it): the summary ends rather
    // than show a list without it.
    if (!m_summary.Fill()) {
        // Called from the constructor the window is not shown yet, so there it only returns false;
        // once shown the dialog is rejected.
        if (isVisible()) done(QDialog::Rejected);
        return false;
    }
    // The button is offered after every fill, since a new fill may list documents with no tax.
    OfferTaxOnly();
    ShowRows();
    return true;
}

void TFormRiepil::OfferTaxOnly() {
    // A listed document without tax: the list can be narrowed to those with tax.
    if (m_summary.ZeroTaxSeen() && !m_summary.TaxOnly()) Button_Imposta->setVisible(true);
}

void TFormRiepil::ShowRows() {
    m_rows->Show();
    // Every new listing clears the highlight of the last search hit.
    core::MarkJvGridSearchHit(JvSg, false, false);
}

void TFormRiepil::ShowTotals() {
    const SummaryTotals& t = m_summary.Totals();
    // Every amount is written with the program's format code for document totals.
    auto amount = [](double v) { return Q(core::FormatNumber(core::DocumentTotalsFormatCode, true, v)); };
    Label_Imp->setText(amount(t.taxable));
    Label_Iva->setText(amount(t.tax));
    Label_Tot->setText(amount(t.total));
    Label_Rit->setText(amount(t.withholding));
    Label_Contr->setText(amount(t.contribution));
    Label26a->setText(Q(m_summary.TotalsLine(platform::FromQt(Label_ContrCap->text()))));
    // The analysis follows the two radio groups: the kind of values (partial, average or
    // cumulative) and the period (month, quarter or half-year).
    const auto analysis = m_summary.Analysis(RadioGroup_Val->ItemIndex(), RadioGroup_Per->ItemIndex());
    JvSg3->setRowCount(int(analysis.size()));
    JvSg3->setColumnCount(int(analysis[0].size()));
    JvSg3->clearContents();
    // The fixed cells are refreshed after clearContents, so the headers stay in place before the
    // new cells are written.
    core::RefreshGridFixedCells(JvSg3);
    for (int r = 0; r < int(analysis.size()); ++r)
        for (int col = 0; col < int(analysis[size_t(r)].size()); ++col)
            core::SetGridCell(JvSg3, r, col, analysis[size_t(r)][size_t(col)]);
}

// The grid's own current row, where 0 is the header row.
int TFormRiepil::CurrentRow() const { return JvSg->currentRow(); }

// True only on the documents page, for a data row holding a document number above 0, and when the
// summary lists one document per row.
bool TFormRiepil::OneDocumentRow(int row) const {
    return m_summary.OneDocumentRows() && PageControl1->currentIndex() == 0 && row > 0 &&
           m_summary.RowDocumentNumber(row) > 0;
}

// Shows the commands that fit the current row and page; it reads the summary and the grid and
// changes no data.
void TFormRiepil::UpdateButtons() {
    const int row = CurrentRow();
    const bool one = OneDocumentRow(row);
    const int mode = m_summary.Mode();
    const bool plain = mode != SummaryEInvoiceMode;
    for (QPushButton* b : {Button_Vis, Button_StDoc, Button_Riv, Button_Nasc, Button_cl}) b->setVisible(one && plain);
    // Signing, PEC and archiving are offered only in the e-invoice list, for document type 1, and
    // when the state cell of the row contains "Xml".
    const bool xml = one && CurrentDocumentType == 1 && !plain &&
                     m_summary.Cell(row, ScState).find("Xml") != std::string::npos;
    for (QPushButton* b : {Button_Pec, Button_Firma, Button_Arch}) b->setVisible(xml);
    Button_StRiep->setVisible(plain);
    Button_Nuovo->setVisible(plain);
    // The work-phase commands and label show only when work phases are enabled in the program.
    const bool phases = one && plain && WorkPhasesEnabled;
    for (QWidget* w : std::initializer_list<QWidget*>{Button_Lav, Button_Fase, Button_Fine, Label_Fase})
        w->setVisible(phases);
    const bool documentsPage = PageControl1->currentIndex() == 0;
    Button_Ordina->setVisible(documentsPage && plain);
    // Grouping is offered only in the plain mode and only while "Firma digitale" is hidden, so the
    // two are never visible together.
    Button_Ragg->setVisible(documentsPage && mode == SummaryPlainMode && Button_Firma->isHidden());
    Button_Ev->setVisible(false);
}

// Refreshes the buttons, makes the current row's document the program's current document, lists
// its lines, and sets the sort caption and the phase label.
void TFormRiepil::RefreshSelection() {
    UpdateButtons();
    const int row = CurrentRow();
    if (OneDocumentRow(row)) {
        const int32_t number = m_summary.RowDocumentNumber(row), year = m_summary.RowYear(row);
        CurrentDocumentNumber = number;
        CurrentDocumentYear = year;
        // The lines are read only when the row holds a different document from the one last
        // listed; setting m_listedNumber to 0 elsewhere forces a new listing.
        if (number != m_listedNumber || year != m_listedYear) {
            m_listedNumber = number;
            m_listedYear = year;
            LoadDocument();
            ListDocumentLines(JvSg2, false, IsSalesDocType(), false);
        }
    } else {
        // A row that is not a single document empties the lines grid back to its two rows and
        // clears the program's current document number.
        JvSg2->clearContents();
        JvSg2->setRowCount(2);
        m_listedNumber = m_listedYear = 0;
        CurrentDocumentNumber = 0;
    }
    // With no current column (-1) the caption is built from column 0; a column past the summary's
    // columns gives an empty header.
    const int column = std::max(JvSg->currentColumn(), 0);
    const std::string header = column < m_summary.Columns().count ? m_summary.Columns().headers[size_t(column)] : "";
    Button_Ordina->setText(Q(core::BuildSortButtonCaption(header, 6)));
    Button_Ordina->setToolTip(Q(core::BuildSortButtonHint(header)));
    // The phase label is only written when UpdateButtons left it visible.
    if (!Label_Fase->isHidden())
        Label_Fase->setText(Q(SummaryPhaseCaption(m_summary.Cell(row, ScState), PhaseTableComment)));
}

// Makes the row's document the program's current one; false, with nothing changed, for a row
// without a document number or year.
bool TFormRiepil::SelectRowDocument(int row) {
    const int32_t number = m_summary.RowDocumentNumber(row), year = m_summary.RowYear(row);
    if (number <= 0 || year <= 0) return false;
    CurrentDocumentNumber = number;
    CurrentDocumentYear = year;
    // The series index comes from the first series letter: 'C' gives 2, an empty choice gives 0,
    // and the result is held between 0 and SeriesMax - 1.
    SetCurrentSeries(std::clamp(m_summary.Parameters().seriesLetters.empty()
                                    ? 0
                                    : m_summary.Parameters().seriesLetters[0] - 'A',
                                0, SeriesMax - 1));
    return true;
}

// Brings the window up to date after a command changed a row's document: refill reads the whole
// list again, otherwise only that row is rewritten from its document.
void TFormRiepil::AfterRowChanged(int row, bool refill) {
    if (refill) {
        // A failed fill has already closed the dialog, so nothing else is shown.
        if (!FillRows()) return;
    } else {
        m_summary.RewriteRow(row);
    }
    ShowRows();
    m_summary.ComputeTotals();
    ShowTotals();
    // The lines are listed again even when the current document stays the same, since its data may
    // have changed.
    m_listedNumber = m_listedYear = 0;
    // The row is kept within the data rows: if a refill leaves 5 rows (rowCount 5) and the row was
    // 8, the cursor goes to row 4.
    JvSg->setCurrentCell(std::clamp(row, 1, JvSg->rowCount() - 1), std::max(JvSg->currentColumn(), 1));
    RefreshSelection();
}

void TFormRiepil::RunRowAction(QPushButton* command) {
    const int row = CurrentRow();
    // Every command needs the current row's document to be the program's current one; on any other
    // row it does nothing.
    if (!SelectRowDocument(row)) return;
    const int type = m_summary.Type();
    const int32_t number = CurrentDocumentNumber;
    if (command == Button_Vis) {
        // The edit loop sets this outcome: 1 rewrites only this row, 2 reads the whole list again,
        // and any other value leaves the list as it is.
        LastEditSaveOutcome = 0;
        EditDocumentLoop(type, 3, 0, true, true, false, true, false);
        // The edit may have moved the program's current document, so it is cleared and taken again
        // from the row.
        CurrentDocumentNumber = 0;
        SelectRowDocument(row);
        if (LastEditSaveOutcome == 1) AfterRowChanged(row, false);
        else if (LastEditSaveOutcome == 2) AfterRowChanged(row, true);
    } else if (command == Button_StDoc) {
        OpenDocumentPrint(type, number, 1);
        // A current header that no longer holds the row's number after printing means the document
        // changed, so the whole list is read again; otherwise only the row is rewritten.
        const bool same = CurrentDocumentHeader.REC.NumDoc == number;
        SelectRowDocument(row);
        AfterRowChanged(row, !same);
    } else if (command == Button_Lav) {
        if (ChangeSummaryWorkType([](int& value) {
                return PickFromTable("Tipo di lavorazione del documento", "Tipo di Lavorazione",
                                     GetPhaseTableName(-1), value);
            }))
            AfterRowChanged(row, false);
    } else if (command == Button_Fase) {
        if (ChangeSummaryPhase([](int workType, int& value) {
                return PickFromTable("Fasi di lavorazione del documento(" + std::to_string(workType) + ")",
                                     "Numero Fase", GetPhaseTableName(workType), value);
            }))
            AfterRowChanged(row, false);
    } else if (command == Button_Fine) {
        if (ConcludeSummaryPhases()) AfterRowChanged(row, false);
    } else if (command == Button_cl) {
        if (!LoadDocumentHeader()) return;
        // Sales documents look their recipient up among the clients, every other type among the
        // suppliers.
        archives::RecArchivio* archive = IsSalesDocType() ? archives::ClientsArchive : archives::SuppliersArchive;
        archives::ELEM* element = nullptr;
        if (archive) {
            // The search leaves the element found in the archive's PElemtr, which is then opened
            // for editing; with no element the recipient's name is reported as not found.
            FindDocumentRecipient(*archive, CurrentDocumentHeader.REC.NOMECLIFATT, false);
            element = archive->PElemtr;
        }
        if (element) archives::EditArchiveElement(archive, element, 1);
        else core::ReportError("\"" + CurrentDocumentHeader.REC.DestFattNom1 + "\" non trovato");
    } else if (command == Button_Firma || command == Button_Pec) {
        if (!LoadDocumentHeader()) return;
        // The launcher takes 1 for signing and 2 for sending by PEC.
        OpenSignSendLauncher(command == Button_Firma ? 1 : 2);
        SelectRowDocument(row);
        AfterRowChanged(row, false);
    } else if (command == Button_Arch) {
        // The list is updated only when the lifecycle editor reports a change.
        if (EditSummaryLifecycle([this] { return einvoice::EditEInvoiceLifecycle(false, JvSg); })) {
            SelectRowDocument(row);
            AfterRowChanged(row, false);
        }
    }
    // The grid is repainted and takes the focus back from any window the command opened.
    JvSg->viewport()->update();
    JvSg->setFocus();
}

// Reads the list again with the current hiding choice and rebuilds everything that depends on it,
// the columns and print choice included.
void TFormRiepil::Reload() {
    // Stored before reading, so that a later page change does not reload again for the same
    // choice.
    m_hideExtraShown = CheckBox_Nasc->isChecked();
    // As FillRows: a list it could not read whole ends the summary.
    if (!m_summary.Reload(!CheckBox_Nasc->isChecked())) {
        done(QDialog::Rejected);
        return;
    }
    LayoutColumns();
    OfferTaxOnly();
    ShowRows();
    ShowTotals();
    if (CheckBox_Auto->isChecked()) SizeColumns();
    m_listedNumber = m_listedYear = 0;
    RefreshSelection();
}

void TFormRiepil::SortRows() {
    const int column = JvSg->currentColumn();
    core::ShowWait("Ordino Tabella");
    // The summary calls back with the number of rows before a long sort and skips it if the user
    // says so; false means the order did not change.
    const bool sorted = m_summary.Sort(column, [](int rows) { return core::AskSkipLongSort(rows); });
    core::HideWait();
    if (!sorted) return;
    ShowRows();
    // Totals are computed again only when the rows are single documents.
    if (m_summary.OneDocumentRows()) {
        m_summary.ComputeTotals();
        ShowTotals();
    }
    m_listedNumber = m_listedYear = 0;
    RefreshSelection();
}

void TFormRiepil::HideCurrentRow() {
    const int row = CurrentRow();
    // Only a data row within the summary's rows can be hidden.
    if (row < 1 || row > m_summary.RowCount()) return;
    m_summary.HideRow(row);
    ShowRows();
    // A failed total is reported, and the totals shown are those the summary now holds.
    if (!m_summary.ComputeTotals()) core::ReportNumberError(true, "");
    ShowTotals();
    m_listedNumber = m_listedYear = 0;
    RefreshSelection();
}

void TFormRiepil::GroupRows() {
    m_summary.Group();
    // Grouping is done once per window: no code here enables the button again.
    Button_Ragg->setEnabled(false);
    ShowRows();
    if (!m_summary.ComputeTotals()) core::ReportNumberError(true, "");
    ShowTotals();
    if (CheckBox_Auto->isChecked()) SizeColumns();
    RefreshSelection();
}

void TFormRiepil::ListTaxOnly() {
    // The offer disappears for good, since OfferTaxOnly only shows the button while the summary is
    // not yet narrowed.
    Button_Imposta->setVisible(false);
    m_summary.SetTaxOnly(true);
    if (!FillRows()) return;
    m_summary.ComputeTotals();
    ShowTotals();
    // The new rows are shown on the documents page whatever page was open.
    PageControl1->setCurrentIndex(0);
    m_listedNumber = m_listedYear = 0;
    RefreshSelection();
}

void TFormRiepil::NewDocument() {
    // The context of the document being worked on is saved before the new document and put back
    // after it, so the summary's current document is not lost.
    DocumentContext context;
    SaveDocumentContext(context);
    NextDocumentId();
    EditDocumentLoop(m_summary.Type(), 1, 0, false, false, false, true, true);
    RestoreDocumentContext(context);
    m_listedNumber = m_listedYear = 0;
    RefreshSelection();
}

// Sizes all three grids to their contents: the summary, its lines and the analysis.
void TFormRiepil::SizeColumns() {
    core::AutoSizeJvGridColumnsDefault(JvSg, 0, -1, 0, -1, -1, false);
    core::AutoSizeJvGridColumnsDefault(JvSg2, 0, -1, 0, -1, -1, false);
    core::AutoSizeGridColumnsDefault(JvSg3, 0, -1, 0, -1, -1, false);
}

void TFormRiepil::PrintSummary() {
    printing::CopyGridForPrint(JvSg);
    std::string columns;
    // The print choice is stored as one 'S' or 'N' per column, in the order of the list.
    for (int i = 0; i < CheckListBox1_st->count(); ++i)
        columns += CheckListBox1_st->item(i)->checkState() == Qt::Checked ? "S" : "N";
    core::SummaryPrintColumns = columns;
    const bool totals = CheckBox_StTot->isChecked();
    // The totals text goes through the program's text buffer, laid out to the width of a printed
    // line.
    if (totals) {
        core::ClearTextBuffer();
        for (const std::string& line : m_summary.TotalsPrintLines(printing::ComputeTextPrintLineLength()))
            core::AppendTextBufferLine(line);
        core::SaveTextBuffer(50);
    }
    const SummaryColumns& c = m_summary.Columns();
    // The date and the name can always be chosen for printing; the optional columns join them only
    // when the summary has them (index 0 or more).
    std::set<int> choosable = {ScDate, ScName};
    for (int column : {c.destName, c.destAddress, c.destCity, c.vatNumber, c.fiscalCode, c.answers[0], c.answers[1],
                       c.answers[2], c.docKind, c.paymentKind, c.paymentDate, c.dueDates})
        if (column >= 0) choosable.insert(column);
    printing::PrintGridLoop(printing::TextPrintGrid(), 8, 0, c.count - 1, 0, m_summary.LastFilledRow(), 0, choosable,
                            core::SummaryPrintColumns, core::FormatPrintDatePrefix() + platform::FromQt(windowTitle()),
                            0, totals, 1);
    // The print loop may change the choice, so the check boxes are set again from it.
    FillPrintChecks(core::SummaryPrintColumns);
    // The stored choice is cut back to one character per column plus the totals one: with 12
    // columns it is 12 characters and then 'S' or 'N'.
    core::SummaryPrintColumns =
        core::SummaryPrintColumns.substr(0, size_t(c.count)) + (CheckBox_StTot->isChecked() ? "S" : "N");
}

void TFormRiepil::PrintAnalysis() {
    printing::CopyGridForPrint(JvSg3);
    // The footer names both choices: "medi " loses its trailing blank, giving "Valori medi divisi
    // per trimestre".
    const std::string footer = "Valori " + core::TrimBlanks(platform::FromQt(RadioGroup_Val->Items().value(
                                               RadioGroup_Val->ItemIndex()))) +
                               " divisi per " +
                               platform::FromQt(RadioGroup_Per->Items().value(RadioGroup_Per->ItemIndex()));
    printing::PrintGrid(printing::TextPrintGrid(), 29, 0, JvSg3->columnCount() - 1, 0, JvSg3->rowCount() - 1, -1, {0},
                        core::SummaryAnalysisPrintColumns,
                        core::FormatPrintDatePrefix() + "Analisi " + platform::FromQt(windowTitle()), footer, 1);
}

// The widths are stored apart for each archive, through the prefix appended here.
std::string TFormRiepil::ColumnsPlacementName() const {
    return std::string(kPlacementName) + GetArchiveFilePrefix();
}

void TFormRiepil::showEvent(QShowEvent* event) {
    core::WindowDialog::showEvent(event);
    // Only the first show sets the splitter and the widths; later shows keep what the user did.
    if (m_shownOnce) return;
    m_shownOnce = true;
    // The grids took their style when they were made, before thousands of rows were written into them.
    const int client = std::max(height() - 150, 150);
    // The lower part keeps its stored height, held between 150 and the client height: a window 800
    // high gives 650, so a stored 900 becomes 650 and the upper part gets max(800 - 650, 150) =
    // 150.
    const int lower = std::clamp(core::SummaryDetailHeight, 150, client);
    Splitter1->setSizes({std::max(height() - lower, 150), lower});
    // The widths are sized automatically when the box is ticked or when either grid has no stored
    // widths for this archive.
    if (CheckBox_Auto->isChecked() || !core::LoadGridColumnWidths(JvSg, ColumnsPlacementName()) ||
        !core::LoadGridColumnWidths(JvSg2, ColumnsPlacementName() + "_Dett"))
        SizeColumns();
    // The grids take their new widths now rather than after the first paint: left to the event loop, a
    // scroll bar the widths no longer need is painted once and then taken away, and the grid painted again.
    for (QTableView* grid : {static_cast<QTableView*>(JvSg), static_cast<QTableView*>(JvSg2)}) {
        grid->doItemsLayout();
        QCoreApplication::sendPostedEvents(grid, QEvent::MetaCall);
    }
}

// Stores the lower part's height (at least 150), the widths when they were set by hand and,
// outside the e-invoice list, both check boxes before closing.
void TFormRiepil::done(int result) {
    const QList<int> sizes = Splitter1->sizes();
    if (sizes.size() == 2 && sizes[1] > 0) core::SummaryDetailHeight = std::max(sizes[1], 150);
    if (!CheckBox_Auto->isChecked()) {
        core::SaveGridColumnWidths(JvSg, ColumnsPlacementName());
        core::SaveGridColumnWidths(JvSg2, ColumnsPlacementName() + "_Dett");
    }
    if (m_summary.Mode() != SummaryEInvoiceMode) {
        core::SummaryHideExtraColumns = CheckBox_Nasc->isChecked();
        core::SummaryAutoColumnWidths = CheckBox_Auto->isChecked();
    }
    core::WindowDialog::done(result);
}

// Runs the window for the summary; the summary must outlive the call, since the window keeps a
// reference to it.
void RunSummaryGrid(DocumentSummary& summary) {
    TFormRiepil window(summary);
    if (g_riepilDriver) {
        window.show();
        g_riepilDriver(window);
        // A driver that left the window open has it closed through "Chiudi", so done() stores its
        // settings as a user's close would.
        if (window.isVisible()) window.BitBtn_Chiudi->click();
        return;
    }
    window.exec();
}

// Collects the summary for the parameters, opens its window and returns the number of rows listed,
// or 0 when collecting fails.
int MeasureSummaryWindowOpening(int type, const SummaryParameters& parameters, const std::function<void()>& painted) {
    DocumentSummary summary(type, SummaryPlainMode, parameters);
    if (!summary.Collect()) return 0;
    int rows = 0;
    // The caller's driver is put aside for the run and restored after it.
    auto kept = std::move(g_riepilDriver);
    g_riepilDriver = [&rows, &painted](TFormRiepil& w) {
        // Pending events run first, so the window is shown and painted before the callback is
        // called.
        QApplication::processEvents();
        if (painted) painted();
        rows = w.Summary().RowCount();
        w.BitBtn_Chiudi->click();
    };
    RunSummaryGrid(summary);
    g_riepilDriver = std::move(kept);
    return rows;
}

}  // namespace documents
