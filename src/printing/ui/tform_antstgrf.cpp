/*
 * Collects the settings of a tabular print of a caller's grid and produces preview, printer, PDF
 * or export output from them. PrintGridTabular loads the stored configuration, puts it on the form
 * with ShowSettings, copies the caller's grid into StringGridVis with FillFromCaller, then either
 * runs the dialog or makes the PDF at once; afterwards it writes the form back through
 * TakeSettings and returns the column mask. The job member is shared by every output path:
 * PrepareJob fills it from the form before each output, and AfterOutput writes job.visible back
 * into the grid. StringGridVis keeps two header rows, row 0 with the caller's column number of
 * each column and row 1 with the titles, so data starts at row 2.
 */
#include "printing/ui/tform_antstgrf.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QFontDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "archives/ui/grid_sort_dialog.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/rounding_codes.h"
#include "core/text_buffers.h"
#include "core/text_lists.h"
#include "core/typed_text.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/named_file_chooser.h"
#include "core/ui/radio_group.h"
#include "core/ui/rounding_editor.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "core/window_globals.h"
#include "platform/text_file.h"
#include "printing/ui/grid_print.h"
#include "printing/ui/tform_exptot.h"
#include "printing/ui/click_action.h"
#include "printing/ui/widget_factory.h"
#include "printing/render_state.h"
#include "printing/ui/tform_antpst.h"

namespace printing {

using namespace printing::ui;

namespace {

// Storing and loading named configurations both filter on this extension, so each sees the files
// the other wrote.
constexpr const char* kNamedConfigExt = "~16";

// Lines are joined with '\n'; an empty vector leaves the memo empty.
void SetMemoLines(QPlainTextEdit* memo, const std::vector<std::string>& lines) {
    QStringList text;
    for (const std::string& l : lines) text << Q(l);
    memo->setPlainText(text.join(QLatin1Char('\n')));
}

// The memo's lines as the settings keep them (core::TypedLinesForRecord, naming the memo's page): a letter
// the code page lacks is written as its Latin letter, a character with no Latin form taken out, the user
// told once, and the memo shows what is kept.
std::vector<std::string> MemoLines(QPlainTextEdit* memo, const std::string& fieldName) {
    std::vector<std::string> lines;
    std::string notice;
    core::TypedLinesForRecord(memo->toPlainText(), fieldName, core::RefusedCharacters::DropThem, {}, lines, notice);
    if (!notice.empty()) {
        // The memo is rewritten only when the conversion reported a change, so an unchanged memo
        // keeps its text and cursor untouched.
        SetMemoLines(memo, lines);
        core::ShowWarningLater(notice);
    }
    return lines;
}

void TickAll(QListWidget* list, bool on) {
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}


// One letter per item in list order, 'S' for ticked and 'N' for not: ticked, unticked, ticked
// gives "SNS"; an empty list gives an empty mask.
std::string MaskOf(const QListWidget* list) {
    std::string mask;
    for (int i = 0; i < list->count(); ++i) mask += list->item(i)->checkState() == Qt::Checked ? 'S' : 'N';
    return mask;
}

// Colours are kept as the integer the settings store, converted by core::DelphiColorToRgb only for
// display.
void SetColourPanel(QFrame* panel, int32_t colour) {
    panel->setStyleSheet(QString("background-color: %1;").arg(QColor::fromRgb(core::DelphiColorToRgb(colour)).name()));
}

}  // namespace

// Builds five tabs (parameters, data grid, heading, final notes, totals) above one row of action
// buttons, then connects every control; nothing is filled until ShowSettings and FillFromCaller
// are called.
TFormAntStGrf::TFormAntStGrf(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame::Placed("FormAntStGrf").HelpPage("utilita\\stampa_elenchi.html")) {
    setObjectName("TFormAntStGrf");
    setWindowTitle("Parametri di Stampa");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(860, 600);
    PageControl1 = Named(new QTabWidget(this), "PageControl1");

    // "Parametri"
    auto* params = new QWidget;
    SpinEdit2 = MakeSpin(params, "SpinEdit2", 0, 200);
    SpinEdit3 = MakeSpin(params, "SpinEdit3", 0, 200);
    SpinEdit4 = MakeSpin(params, "SpinEdit4", 0, 200);
    SpinEdit5 = MakeSpin(params, "SpinEdit5", 0, 200);
    SpinEdit1 = MakeSpin(params, "SpinEdit1", 0, 999);
    Panel6 = Named(new QFrame(params), "Panel6");
    Panel6->setFrameShape(QFrame::Box);
    Panel6->setMinimumSize(40, 18);
    Panel6->setToolTip("Colore delle linee");
    ComboBox2 = Named(new QComboBox(params), "ComboBox2");
    ComboBox2->setEditable(true);
    // The combo stays editable: the typed text is parsed only in PrepareJob, and TakeSettings
    // keeps it as interlineText as well.
    ComboBox2->addItems({" 1.00", " 1.05", " 1,10", " 1,20", " 1,50", " 1,80", " 2,00", " 2,20", " 2,50", " 3,00",
                         " 3,50"});
    SpinEdit6 = MakeSpin(params, "SpinEdit6", 0, 200);
    SpinEdit8 = MakeSpin(params, "SpinEdit8", -50, 50);
    RadioGroup3 = Named(new core::RadioGroup(Q(" Orientamento foglio Anteprima "), params), "RadioGroup3");
    RadioGroup3->SetItems({"Verticale", "Orizzontale"});
    TrackBar1 = Named(new QSlider(Qt::Horizontal, params), "TrackBar1");
    TrackBar1->setRange(0, 10);
    CheckBox6 = MakeCheck(params, "CheckBox6", "Stampa griglia");
    CheckBox7 = MakeCheck(params, "CheckBox7", "Media colonne");
    SpinEdit_MaxCar = MakeSpin(params, "SpinEdit_MaxCar", 0, 9999);
    CheckBox_Tg = MakeCheck(params, "CheckBox_Tg", "Taglia");
    CheckBox_tc = MakeCheck(params, "CheckBox_tc", "Tronca dati");
    CheckBox_mnc = MakeCheck(params, "CheckBox_mnc", "Modifica dati prima riga/colonna");
    CheckBox_Rin = MakeCheck(params, "CheckBox_Rin", "Rinumera");
    CheckBox_OrdCol = MakeCheck(params, "CheckBox_OrdCol", "Mantieni l'ordine delle colonne");
    GroupDati = MakeGroup(params, "GroupDati", " Dati da stampare ");
    CheckListBox1 = Named(new QListWidget(GroupDati), "CheckListBox1");
    Button1 = MakeNonDefaultButton(GroupDati, "Button1", "Seleziona tutti");
    Button2 = MakeNonDefaultButton(GroupDati, "Button2", "Deseleziona tutti");
    Edit1 = MakeEdit(params, "Edit1");
    BitBtn6 = MakeNonDefaultButton(params, "BitBtn6", "Carattere");
    RadioGroup_TpSt = Named(new core::RadioGroup(Q(" Prossima stampa "), params), "RadioGroup_TpSt");
    RadioGroup_TpSt->SetItems({Q("Testo -> Word"), "Tabellare"});
    auto* form = new QFormLayout;
    form->addRow("Titolo", Edit1);
    form->addRow("Margine Sx", SpinEdit2);
    form->addRow("Margine Dx", SpinEdit3);
    form->addRow("Margine Superiore", SpinEdit4);
    form->addRow("Margine Inferiore", SpinEdit5);
    form->addRow("N. copie", SpinEdit1);
    form->addRow("Colore delle linee", Panel6);
    form->addRow("Interlinea", ComboBox2);
    form->addRow("Spazio fra i blocchi", SpinEdit6);
    form->addRow("Aumento/riduzione carattere di stampa", SpinEdit8);
    form->addRow("Ingrandimento anteprima", TrackBar1);
    form->addRow("Max car. colonna", SpinEdit_MaxCar);
    form->addRow("Carattere dei dati", BitBtn6);
    auto* checks = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{RadioGroup3, CheckBox6, CheckBox7, CheckBox_Tg, CheckBox_tc,
                                                      CheckBox_mnc, CheckBox_Rin, CheckBox_OrdCol, RadioGroup_TpSt})
        checks->addWidget(w);
    checks->addStretch(1);
    auto* dataBox = new QVBoxLayout(GroupDati);
    dataBox->addWidget(CheckListBox1, 1);
    auto* dataButtons = new QHBoxLayout;
    dataButtons->addWidget(Button1);
    dataButtons->addWidget(Button2);
    dataBox->addLayout(dataButtons);
    auto* paramsLayout = new QHBoxLayout(params);
    paramsLayout->addLayout(form);
    paramsLayout->addLayout(checks);
    paramsLayout->addWidget(GroupDati, 1);
    PageControl1->addTab(params, "Parametri");

    // " Dati "
    auto* data = new QWidget;
    StringGridVis = Named(new QTableWidget(data), "StringGridVis");
    // In this grid row 0 receives the caller's column numbers and row 1 the caller's titles (see
    // FillFromCaller), which is why the row editing below starts at row 2.
    core::InitStringGrid(StringGridVis, 3, 1, 2, 1);
    Button_InsRiga = MakeNonDefaultButton(data, "Button_InsRiga", "Inserisci riga", "Inserisce una nuova riga prima della riga attiva");
    Button_Canc = MakeNonDefaultButton(data, "Button_Canc", "Cancella riga", "Cancella la riga attiva");
    Button_Ordina = MakeNonDefaultButton(data, "Button_Ordina", "Ordina",
                               "Consente l\x92ordinamento dei dati contenuti nella tabella");
    auto* dataLayout = new QVBoxLayout(data);
    dataLayout->addWidget(StringGridVis, 1);
    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(Button_InsRiga);
    rowButtons->addWidget(Button_Canc);
    rowButtons->addWidget(Button_Ordina);
    rowButtons->addStretch(1);
    dataLayout->addLayout(rowButtons);
    PageControl1->addTab(data, " Dati ");

    // "Intestazione"
    auto* heading = new QWidget;
    CheckBox2 = MakeCheck(heading, "CheckBox2", "Stampare ");
    CheckBox3 = MakeCheck(heading, "CheckBox3", "su ogni inizio pag.");
    CheckBox4 = MakeCheck(heading, "CheckBox4", "con bordo");
    CheckBox8 = MakeCheck(heading, "CheckBox8", "Salva Intestazione");
    MemoIniz1 = Named(new QPlainTextEdit(heading), "MemoIniz1");
    MemoIniz2 = Named(new QPlainTextEdit(heading), "MemoIniz2");
    BitBtn5 = MakeNonDefaultButton(heading, "BitBtn5", "Carattere");
    JvXPButton1 = MakeNonDefaultButton(heading, "JvXPButton1", "Ins. Intestazione");
    JvXPButton2 = MakeNonDefaultButton(heading, "JvXPButton2", "Cancella Int.");
    JvXPButton4 = MakeNonDefaultButton(heading, "JvXPButton4", "Cancella Dati");
    auto* headingLayout = new QGridLayout(heading);
    auto* headingChecks = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox2, CheckBox3, CheckBox4, CheckBox8, BitBtn5}) headingChecks->addWidget(w);
    headingChecks->addStretch(1);
    headingLayout->addLayout(headingChecks, 0, 0, 1, 2);
    headingLayout->addWidget(new QLabel("  Intestazione ", heading), 1, 0);
    headingLayout->addWidget(MemoIniz1, 2, 0);
    headingLayout->addWidget(MemoIniz2, 2, 1);
    auto* headingButtons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{JvXPButton1, JvXPButton2, JvXPButton4}) headingButtons->addWidget(w);
    headingButtons->addStretch(1);
    headingLayout->addLayout(headingButtons, 3, 0, 1, 2);
    PageControl1->addTab(heading, "Intestazione");

    // "Note finali"
    auto* notes = new QWidget;
    CheckBox1 = MakeCheck(notes, "CheckBox1", "Stampare");
    CheckBox5 = MakeCheck(notes, "CheckBox5", "con bordo");
    CheckBox9 = MakeCheck(notes, "CheckBox9", "Salva Note finali");
    MemoFine1 = Named(new QPlainTextEdit(notes), "MemoFine1");
    MemoFine2 = Named(new QPlainTextEdit(notes), "MemoFine2");
    BitBtn4 = MakeNonDefaultButton(notes, "BitBtn4", "Carattere");
    JvXPButton3 = MakeNonDefaultButton(notes, "JvXPButton3", "Cancella Int.");
    JvXPButton7 = MakeNonDefaultButton(notes, "JvXPButton7", "Cancella Dati");
    auto* notesLayout = new QGridLayout(notes);
    auto* notesChecks = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, CheckBox5, CheckBox9, BitBtn4}) notesChecks->addWidget(w);
    notesChecks->addStretch(1);
    notesLayout->addLayout(notesChecks, 0, 0, 1, 2);
    notesLayout->addWidget(new QLabel(" Note finali ", notes), 1, 0);
    notesLayout->addWidget(MemoFine1, 2, 0);
    notesLayout->addWidget(MemoFine2, 2, 1);
    auto* notesButtons = new QHBoxLayout;
    notesButtons->addWidget(JvXPButton3);
    notesButtons->addWidget(JvXPButton7);
    notesButtons->addStretch(1);
    notesLayout->addLayout(notesButtons, 3, 0, 1, 2);
    PageControl1->addTab(notes, "Note finali");

    // "Totali"
    auto* totals = new QWidget;
    CheckBox_StTot = MakeCheck(totals, "CheckBox_StTot", "Stampare i Totali ");
    Edit_Tot = MakeEdit(totals, "Edit_Tot");
    Edit_Tot->setToolTip("Totali");
    SpinEdit_ColTot = MakeSpin(totals, "SpinEdit_ColTot", 0, 999);
    auto* totalsFrame = MakeGroup(totals, "GroupTotali", " Colonne su cui calcolare i totali ");
    CheckListBox2 = Named(new QListWidget(totalsFrame), "CheckListBox2");
    Button5 = MakeNonDefaultButton(totalsFrame, "Button5", "Seleziona tutti");
    Button6 = MakeNonDefaultButton(totalsFrame, "Button6", "Deseleziona tutti");
    StringGrid_ArrTot = Named(new QTableWidget(totals), "StringGrid_ArrTot");
    core::InitStringGrid(StringGrid_ArrTot, 1, 3, 0, 0);
    // Rounding codes are not typed into the grid; a double click on a row opens the rounding
    // editor instead.
    StringGrid_ArrTot->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* totalsBox = new QVBoxLayout(totalsFrame);
    totalsBox->addWidget(CheckListBox2, 1);
    auto* totalsButtons = new QHBoxLayout;
    totalsButtons->addWidget(Button5);
    totalsButtons->addWidget(Button6);
    totalsBox->addLayout(totalsButtons);
    auto* totalsLayout = new QGridLayout(totals);
    auto* totalsTop = new QHBoxLayout;
    totalsTop->addWidget(CheckBox_StTot);
    totalsTop->addWidget(Edit_Tot);
    totalsTop->addWidget(new QLabel("sulla colonna", totals));
    totalsTop->addWidget(SpinEdit_ColTot);
    totalsTop->addStretch(1);
    totalsLayout->addLayout(totalsTop, 0, 0, 1, 2);
    totalsLayout->addWidget(totalsFrame, 1, 0);
    auto* roundingBox = new QVBoxLayout;
    roundingBox->addWidget(new QLabel("Arrotondamento sui totali colonna", totals));
    roundingBox->addWidget(StringGrid_ArrTot, 1);
    totalsLayout->addLayout(roundingBox, 1, 1);
    PageControl1->addTab(totals, "Totali");

    BitBtn1 = MakeNonDefaultButton(this, "BitBtn1", "Anteprima");
    BitBtn2 = MakeNonDefaultButton(this, "BitBtn2", "Stampa");
    BitBtn_Pdf = MakeNonDefaultButton(this, "BitBtn_Pdf", "PDF ->", "Crea un documento PDF ");
    Button_ApriPdf = MakeNonDefaultButton(this, "Button_ApriPdf", "...", "Apre la cartella contenete i file PDF");
    Button_exp = MakeNonDefaultButton(this, "Button_exp", "Esporta", "Consente di esportare i dati");
    BitBtn_Chiudi = MakeNonDefaultButton(this, "BitBtn_Chiudi", "Chiudi");
    Button4 = MakeNonDefaultButton(this, "Button4", "Salva in Default");
    JvXPButton5 = MakeNonDefaultButton(this, "JvXPButton5", "Memorizza",
                             "Memorizza la configurazione dei parametri utilizzati nella finestra");
    JvXPButton6 = MakeNonDefaultButton(this, "JvXPButton6", "Carica", "Carica una configurazione precedentemente memorizzata");
    Button3 = MakeNonDefaultButton(this, "Button3", "Come Stampante");
    Button3->hide();
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn1, BitBtn2, BitBtn_Pdf, Button_ApriPdf, Button_exp, Button4,
                                                      JvXPButton5, JvXPButton6, Button3})
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_Chiudi);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormAntStGrf::Preview);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormAntStGrf::Print);
    connect(BitBtn_Pdf, &QPushButton::clicked, this, [this] {
        if (core::CheckModuleAccess(kExportModule, true, true)) SavePdf();
    });
    connect(Button_ApriPdf, &QPushButton::clicked, this, [] { core::ExploreFolder(core::GetExchangeFolder()); });
    connect(Button_exp, &QPushButton::clicked, this, &TFormAntStGrf::Export);
    connect(BitBtn_Chiudi, &QPushButton::clicked, this, &QDialog::reject);
    // Either "Prossima stampa" button closes the dialog; PrintGridTabular reads the choice after
    // exec and stores it in core::GridPrintTabular.
    for (int i = 0; i < RadioGroup_TpSt->Count(); ++i)
        connect(RadioGroup_TpSt->Button(i), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(Button4, &QPushButton::clicked, this, &TFormAntStGrf::SaveDefaultConfig);
    connect(JvXPButton5, &QPushButton::clicked, this, &TFormAntStGrf::StoreNamedConfig);
    connect(JvXPButton6, &QPushButton::clicked, this, &TFormAntStGrf::LoadNamedConfig);
    connect(Button1, &QPushButton::clicked, this, [this] { TickAll(CheckListBox1, true); });
    connect(Button2, &QPushButton::clicked, this, [this] { TickAll(CheckListBox1, false); });
    connect(Button5, &QPushButton::clicked, this, [this] { TickAll(CheckListBox2, true); });
    connect(Button6, &QPushButton::clicked, this, [this] { TickAll(CheckListBox2, false); });
    // A click on the frame sets every item to the opposite of the first one.
    new ClickAction(GroupDati, [this] {
        if (CheckListBox1->count() > 0) TickAll(CheckListBox1, CheckListBox1->item(0)->checkState() != Qt::Checked);
    });
    new ClickAction(Panel6, [this] {
        const QColor chosen = QColorDialog::getColor(QColor::fromRgb(core::DelphiColorToRgb(m_lineColour)), this);
        if (!chosen.isValid()) return;
        // Stored as red in the low byte, then green, then blue: pure red (255,0,0) is 255 and pure
        // blue is 255 << 16 = 16711680.
        m_lineColour = int32_t(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
        SetColourPanel(Panel6, m_lineColour);
    });
    // Ticking or unticking a totals column recolours its row in the rounding grid.
    connect(CheckListBox2, &QListWidget::itemChanged, this, &TFormAntStGrf::RefreshRoundingGrid);
    connect(BitBtn6, &QPushButton::clicked, this, [this] { ChooseFont(m_dataFont); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { ChooseFont(m_headingFont); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { ChooseFont(m_notesFont); });
    connect(JvXPButton1, &QPushButton::clicked, this, &TFormAntStGrf::InsertCompanyHeading);
    connect(JvXPButton2, &QPushButton::clicked, MemoIniz1, &QPlainTextEdit::clear);
    connect(JvXPButton4, &QPushButton::clicked, MemoIniz2, &QPlainTextEdit::clear);
    connect(JvXPButton3, &QPushButton::clicked, MemoFine1, &QPlainTextEdit::clear);
    connect(JvXPButton7, &QPushButton::clicked, MemoFine2, &QPlainTextEdit::clear);
    connect(CheckBox2, &QCheckBox::toggled, this, &TFormAntStGrf::RefreshVisibility);
    connect(CheckBox1, &QCheckBox::toggled, this, &TFormAntStGrf::RefreshVisibility);
    connect(CheckBox_mnc, &QCheckBox::toggled, this, &TFormAntStGrf::SetFixedCells);
    connect(Button_InsRiga, &QPushButton::clicked, this, &TFormAntStGrf::InsertRow);
    connect(Button_Canc, &QPushButton::clicked, this, &TFormAntStGrf::DeleteRow);
    connect(Button_Ordina, &QPushButton::clicked, this, [this] {
        // The open cell edit is committed first so the sort sees it; renumbering afterwards
        // restores the row numbers in column 0 that the sort moved.
        core::FinishGridEdit(StringGridVis);
        const int last = core::FindLastFilledGridRow(StringGridVis, 0, -1);
        archives::SortGridDialog(StringGridVis, "Ordina " + S(windowTitle()), "", std::max(0, StringGridVis->currentColumn()),
                                 0, 2, last, 2, 2, 2, false);
        Renumber();
    });
    connect(StringGrid_ArrTot, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // The row is checked against the codes held, so a double click outside them does nothing;
        // the title counts columns from 1, row 0 being "Colonna N.1".
        if (row < 0 || size_t(row) >= m_roundingCodes.size()) return;
        m_roundingCodes[size_t(row)] =
            core::EditRoundingCode("Colonna N." + std::to_string(row + 1), m_roundingCodes[size_t(row)]);
        RefreshRoundingGrid();
    });
    Panel6->setCursor(Qt::PointingHandCursor);
}

// Style bits are 1 bold, 2 italic, 4 underline, 8 strike-out: bold italic is 3. A stored size
// below 1 opens the dialog at 1, and a chosen font with no point size (sized in pixels) keeps the
// stored size. Cancelling leaves the font unchanged.
void TFormAntStGrf::ChooseFont(TabularFont& font) {
    QFont start(Q(font.name), std::max(1, font.size));
    start.setBold(font.style & 1);
    start.setItalic(font.style & 2);
    start.setUnderline(font.style & 4);
    start.setStrikeOut(font.style & 8);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, this);
    if (!ok) return;
    font.name = S(chosen.family());
    font.size = chosen.pointSize() > 0 ? chosen.pointSize() : font.size;
    font.style = (chosen.bold() ? 1 : 0) | (chosen.italic() ? 2 : 0) | (chosen.underline() ? 4 : 0) |
                 (chosen.strikeOut() ? 8 : 0);
}

void TFormAntStGrf::SetFixedCells() {
    // With title editing on, only row 0 stays fixed and row 1 and column 0 become editable;
    // otherwise rows 0 and 1 and column 0 are fixed.
    core::SetGridFixed(StringGridVis, CheckBox_mnc->isChecked() ? 1 : 2, CheckBox_mnc->isChecked() ? 0 : 1);
    for (int r = 0; r < StringGridVis->rowCount(); ++r) {
        for (int c = 0; c < StringGridVis->columnCount(); ++c) {
            QTableWidgetItem* item = StringGridVis->item(r, c);
            if (!item) continue;
            const bool fixed = r < core::GridFixedRows(StringGridVis) || c < core::GridFixedCols(StringGridVis);
            // Editability follows the fixed area, so a fixed cell can never be typed into; cells
            // with no item are skipped.
            item->setFlags(fixed ? item->flags() & ~Qt::ItemIsEditable : item->flags() | Qt::ItemIsEditable);
        }
    }
    core::RefreshGridFixedCells(StringGridVis);
}

// Copies the caller's grid into StringGridVis, one row down, in the order m_columnOrder keeps when
// "Mantieni l'ordine delle colonne" is ticked and the identity order otherwise. Rebuilds both
// check lists with one item per caller column and resizes the rounding codes to match. It reads
// m_columnOrder, so ShowSettings must have run before it.
void TFormAntStGrf::FillFromCaller(const QTableWidget* grid) {
    const StringGridData caller = ReadStringGrid(grid);
    callerColumns = caller.cols;
    std::vector<int> order(size_t(caller.cols));
    for (int c = 0; c < caller.cols; ++c) order[size_t(c)] = c;
    if (CheckBox_OrdCol->isChecked() && !core::IsBlank(m_columnOrder)) {
        std::string list = m_columnOrder;
        // The stored order is a '|' list read one field per column: "2|0|1|" makes visible column
        // 0 show caller column 2. A blank field keeps that column's own index, and fields beyond
        // the caller's column count are ignored.
        for (int c = 0; c < caller.cols && !list.empty(); ++c) {
            const std::string field = core::TrimBlanks(core::PopBarField(list));
            if (!field.empty()) order[size_t(c)] = core::TextToIntDef(field);
        }
    }
    StringGridData visible(caller.rows + 1, caller.cols);
    for (int c = 0; c < caller.cols; ++c) {
        const int from = order[size_t(c)];
        // Row 0 records where each column came from; TakeSettings and Export read it back.
        visible.Set(0, c, std::to_string(from));
        // A stored column the caller's grid does not have leaves its column empty.
        if (from < 0 || from >= caller.cols) continue;
        for (int r = 0; r < caller.rows; ++r) visible.Set(r + 1, c, caller.At(r, from));
    }
    WriteStringGrid(StringGridVis, visible);
    SetFixedCells();

    CheckListBox1->clear();
    CheckListBox2->clear();
    for (int c = 0; c < caller.cols; ++c) {
        const std::string title = core::TrimBlanks(caller.At(0, c));
        // A column with a blank title is listed as "Colonna" with its 0-based index, e.g. "Colonna
        // 3".
        const QString label = Q(title.empty() ? "Colonna " + std::to_string(c) : title);
        for (QListWidget* list : {CheckListBox1, CheckListBox2}) {
            auto* item = new QListWidgetItem(label, list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
        // Data ticks come from the caller's mask; totals ticks from the stored totals mask, all
        // unticked when that mask is empty.
        CheckListBox1->item(c)->setCheckState(core::IsColumnSelected(job.callerMask, c) ? Qt::Checked : Qt::Unchecked);
        const std::string& totals = job.options.totalsMask;
        CheckListBox2->item(c)->setCheckState(!totals.empty() && core::IsColumnSelected(totals, c) ? Qt::Checked
                                                                                                  : Qt::Unchecked);
    }
    // Existing codes keep their positions; columns added get code 0.
    m_roundingCodes.resize(size_t(caller.cols), 0);
    RefreshRoundingGrid();
}

void TFormAntStGrf::RefreshRoundingGrid() {
    // One row per totals column; the codes vector follows the list's length, new entries being 0.
    const int rows = CheckListBox2->count();
    StringGrid_ArrTot->setRowCount(rows);
    m_roundingCodes.resize(size_t(rows), 0);
    for (int r = 0; r < rows; ++r) {
        const int code = m_roundingCodes[size_t(r)];
        core::SetGridCell(StringGrid_ArrTot, r, 0, S(CheckListBox2->item(r)->text()));
        // Only codes from 1 up get a description; 0 and negative codes show the number alone.
        core::SetGridCell(StringGrid_ArrTot, r, 1, code >= 1 ? core::DescribeRoundingCode(code) : std::string());
        core::SetGridCell(StringGrid_ArrTot, r, 2, std::to_string(code));
        const bool summed = CheckListBox2->item(r)->checkState() == Qt::Checked;
        for (int c = 0; c < 3; ++c) {
            if (QTableWidgetItem* item = StringGrid_ArrTot->item(r, c)) {
                // Columns ticked for totals show in red, the others in black.
                item->setForeground(summed ? QColor(Qt::red) : QColor(Qt::black));
                if (c == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
        }
    }
    core::AutoSizeGridColumnsDefault(StringGrid_ArrTot, 0, 2, 0, rows - 1, -1, false);
}

void TFormAntStGrf::ShowSettings(const TabularPrintSettingsRecord& s, const TabularPrintOptions& o) {
    SpinEdit2->setValue(s.leftMargin);
    SpinEdit3->setValue(s.rightMargin);
    SpinEdit4->setValue(s.topMargin);
    SpinEdit5->setValue(s.bottomMargin);
    SpinEdit1->setValue(s.copies);
    m_lineColour = s.lineColour;
    SetColourPanel(Panel6, m_lineColour);
    m_interline = s.interline;
    // The combo shows the text last typed when one was stored, otherwise the stored number
    // formatted by core::FormatNumber.
    ComboBox2->setEditText(Q(o.interlineText.empty() ? core::FormatNumber(12, false, s.interline) : o.interlineText));
    SpinEdit6->setValue(s.blockSpacing);
    SpinEdit8->setValue(s.fontAdjust);
    // Any stored orientation other than 1 shows as vertical.
    RadioGroup3->SetItemIndex(s.orientation == 1 ? 1 : 0);
    TrackBar1->setValue(o.zoom);
    CheckBox6->setChecked(o.printGrid);
    CheckBox7->setChecked(o.averageColumns);
    SpinEdit_MaxCar->setValue(o.maxChars);
    CheckBox_Tg->setChecked(o.cutWithEllipsis);
    CheckBox_tc->setChecked(o.truncateData);
    CheckBox_mnc->setChecked(o.editTitles);
    CheckBox_Rin->setChecked(o.renumber);
    CheckBox_OrdCol->setChecked(o.keepColumnOrder);
    Edit1->setText(Q(o.title));
    CheckBox2->setChecked(o.headingPrint);
    CheckBox3->setChecked(o.headingEveryPage);
    CheckBox4->setChecked(o.headingBorder);
    CheckBox8->setChecked(o.saveHeading);
    SetMemoLines(MemoIniz1, o.heading);
    SetMemoLines(MemoIniz2, o.headingExtra);
    CheckBox1->setChecked(o.notesPrint);
    CheckBox5->setChecked(o.notesBorder);
    CheckBox9->setChecked(o.saveNotes);
    SetMemoLines(MemoFine1, o.notes);
    SetMemoLines(MemoFine2, o.notesExtra);
    CheckBox_StTot->setChecked(o.printTotals);
    Edit_Tot->setText(Q(o.totalsLabel));
    SpinEdit_ColTot->setValue(o.totalsLabelColumn);
    m_dataFont = o.dataFont;
    m_headingFont = o.headingFont;
    m_notesFont = o.notesFont;
    m_roundingCodes = o.roundingCodes;
    m_columnOrder = o.columnOrder;
    // Totals ticks follow the stored mask only for the items already listed; when this runs before
    // FillFromCaller the lists are empty and nothing is ticked.
    for (int i = 0; i < CheckListBox2->count(); ++i)
        CheckListBox2->item(i)->setCheckState(!o.totalsMask.empty() && core::IsColumnSelected(o.totalsMask, i)
                                                  ? Qt::Checked
                                                  : Qt::Unchecked);
    // An empty column mask leaves the data ticks as FillFromCaller set them from the caller's
    // mask.
    if (!o.columnMask.empty()) {
        for (int i = 0; i < CheckListBox1->count(); ++i)
            CheckListBox1->item(i)->setCheckState(core::IsColumnSelected(o.columnMask, i) ? Qt::Checked : Qt::Unchecked);
    }
    RadioGroup_TpSt->SetItemIndex(o.nextTabular ? 1 : 0);
    RefreshRoundingGrid();
    RefreshVisibility();
}

void TFormAntStGrf::TakeSettings(TabularPrintSettingsRecord& s, TabularPrintOptions& o) const {
    s.leftMargin = SpinEdit2->value();
    s.rightMargin = SpinEdit3->value();
    s.topMargin = SpinEdit4->value();
    s.bottomMargin = SpinEdit5->value();
    s.copies = SpinEdit1->value();
    s.lineColour = m_lineColour;
    // The interline comes from m_interline, which PrepareJob updates from the combo's text, not
    // from the combo directly.
    s.interline = m_interline;
    s.blockSpacing = SpinEdit6->value();
    s.fontAdjust = SpinEdit8->value();
    s.orientation = RadioGroup3->ItemIndex() == 1 ? 1 : 0;
    // The page size follows the orientation: 297 by 210 when horizontal, 210 by 297 when vertical.
    s.pageWidth = s.orientation == 1 ? 297 : 210;
    s.pageHeight = s.orientation == 1 ? 210 : 297;
    o.zoom = TrackBar1->value();
    o.printGrid = CheckBox6->isChecked();
    o.averageColumns = CheckBox7->isChecked();
    o.maxChars = SpinEdit_MaxCar->value();
    o.cutWithEllipsis = CheckBox_Tg->isChecked();
    o.truncateData = CheckBox_tc->isChecked();
    o.editTitles = CheckBox_mnc->isChecked();
    o.renumber = CheckBox_Rin->isChecked();
    o.keepColumnOrder = CheckBox_OrdCol->isChecked();
    o.title = core::EditText(Edit1);
    o.headingPrint = CheckBox2->isChecked();
    o.headingEveryPage = CheckBox3->isChecked();
    o.headingBorder = CheckBox4->isChecked();
    o.saveHeading = CheckBox8->isChecked();
    // MemoLines may rewrite a memo and warn the user, so taking the settings can change what the
    // memos show.
    o.heading = MemoLines(MemoIniz1, "Intestazione");
    o.headingExtra = MemoLines(MemoIniz2, "Intestazione");
    o.notesPrint = CheckBox1->isChecked();
    o.notesBorder = CheckBox5->isChecked();
    o.saveNotes = CheckBox9->isChecked();
    o.notes = MemoLines(MemoFine1, "Note finali");
    o.notesExtra = MemoLines(MemoFine2, "Note finali");
    o.printTotals = CheckBox_StTot->isChecked();
    o.totalsLabel = core::EditText(Edit_Tot);
    o.totalsLabelColumn = SpinEdit_ColTot->value();
    o.totalsMask = MaskOf(CheckListBox2);
    o.roundingCodes = m_roundingCodes;
    o.columnMask = MaskOf(CheckListBox1);
    o.interlineText = S(ComboBox2->currentText());
    o.nextTabular = RadioGroup_TpSt->ItemIndex() == 1;
    o.dataFont = m_dataFont;
    o.headingFont = m_headingFont;
    o.notesFont = m_notesFont;
    // The order shown: the caller's column of each visible column.
    std::string order;
    // Each column's row 0 entry followed by '|': columns showing caller columns 2, 0 and 1 give
    // "2|0|1|", the form FillFromCaller reads back.
    for (int c = 0; c < StringGridVis->columnCount(); ++c) order += core::GridCell(StringGridVis, 0, c) + "|";
    o.columnOrder = order;
}

std::string TFormAntStGrf::PrintMask() const { return MaskOf(CheckListBox1); }

void TFormAntStGrf::RefreshVisibility() {
    const bool heading = CheckBox2->isChecked();
    CheckBox3->setVisible(heading);
    CheckBox4->setVisible(heading);
    BitBtn5->setVisible(heading);
    const bool notes = CheckBox1->isChecked();
    CheckBox5->setVisible(notes);
    BitBtn4->setVisible(notes);
}

// Gathers the form into the shared settings and job before any output; it always returns true.
bool TFormAntStGrf::PrepareJob() {
    core::FinishGridEdit(StringGridVis);
    // The interline as typed; a text that does not parse keeps the previous one.
    bool failed = false;
    // Parsed first so that TakeSettings stores the new value: text that fails to parse, or gives
    // zero or less, is reported and the previous interline is kept.
    const double interline = core::TextToFloatChecked(S(ComboBox2->currentText()), 12, failed);
    if (failed || interline <= 0) core::ReportError("interlinea errata");
    else m_interline = interline;
    TakeSettings(TabularPrintSettings, job.options);
    job.printMask = PrintMask();
    // The output functions work on this copy of the grid, not on the widget itself.
    job.visible = ReadStringGrid(StringGridVis);
    return true;
}

void TFormAntStGrf::AfterOutput() {
    const int current = StringGridVis->currentRow();
    // Whatever the output left in job.visible is shown again; fixed cells are reapplied to the
    // rewritten grid and the current row is restored in column 0.
    WriteStringGrid(StringGridVis, job.visible);
    SetFixedCells();
    if (current >= 0) StringGridVis->setCurrentCell(current, 0);
}

void TFormAntStGrf::Preview() {
    PrepareJob();
    const bool ok = OutputTabularPreview(job, previewBitmap);
    AfterOutput();
    // The preview window opens only when the bitmap was produced.
    if (ok) ShowTabularPreview(previewBitmap);
}

void TFormAntStGrf::Print() {
    // The printer dialog comes first, so cancelling it gathers nothing and prints nothing.
    if (!RunGridPrintDialog(this)) return;
    PrepareJob();
    OutputTabularPrinter(job);
    AfterOutput();
}

void TFormAntStGrf::SavePdf() {
    PrepareJob();
    const TabularPrintSettingsRecord& s = TabularPrintSettings;
    std::string path;
    // A direct PDF goes to the exchange folder under pdfName with its extension changed to "pdf",
    // with no dialog; otherwise the user is asked, the title being proposed when no PDF name is
    // set.
    if (s.directPdf) {
        path = core::BuildPath(core::ExchangeFolder, core::ChangeExtension(s.pdfName, "pdf"));
    } else {
        core::AskPdfFileName(s.pdfName.empty() ? job.options.title : s.pdfName, path);
    }
    // A blank path, e.g. a cancelled dialog, stops before any output.
    if (core::IsBlank(path)) return;
    const bool ok = OutputTabularPdf(job, path);
    AfterOutput();
    // The path is recorded whether or not the PDF was made; only a successful PDF asked for by
    // dialog is opened afterwards.
    core::LastCreatedPdfName = path;
    if (ok && !s.directPdf) core::OpenOrReportCreatedPdf("");
}

void TFormAntStGrf::Export() {
    if (!core::CheckModuleAccess(kExportModule, true, true)) return;
    PrepareJob();
    // The mask of the visible columns: each takes the tick of the caller's column it shows.
    std::string mask;
    for (int c = 0; c < StringGridVis->columnCount(); ++c) {
        // Each visible column takes the tick of the caller column named in its row 0: a column
        // whose row 0 holds "2" gets 'S' when item 2 is ticked. A number outside the list gives
        // 'N'.
        const int caller = core::TextToIntDef(core::GridCell(StringGridVis, 0, c));
        mask += caller >= 0 && caller < CheckListBox1->count() &&
                        CheckListBox1->item(caller)->checkState() == Qt::Checked
                    ? 'S'
                    : 'N';
    }
    ExportGrid(StringGridVis, StringGridVis->columnCount(), job.lastRow + 1, 1, core::TrimBlanks(S(Edit1->text())), mask,
               false);
}

void TFormAntStGrf::Renumber() {
    // Row 2 gets "1", row 3 gets "2", and so on; nothing changes when renumbering is off or there
    // is no data row.
    if (!CheckBox_Rin->isChecked() || StringGridVis->rowCount() <= 2) return;
    for (int r = 2; r < StringGridVis->rowCount(); ++r) core::SetGridCell(StringGridVis, r, 0, core::IntToTextBlankZero(r - 1));
}

void TFormAntStGrf::InsertRow() {
    core::FinishGridEdit(StringGridVis);
    const int row = StringGridVis->currentRow();
    // Rows cannot be inserted among the header rows; the new blank row goes before the current
    // one, and the last data row moves down by one.
    if (row < 2) return;
    StringGridVis->insertRow(row);
    for (int c = 0; c < StringGridVis->columnCount(); ++c) core::SetGridCell(StringGridVis, row, c, "");
    ++job.lastRow;
    Renumber();
}

void TFormAntStGrf::DeleteRow() {
    core::FinishGridEdit(StringGridVis);
    const int row = StringGridVis->currentRow();
    const int rows = StringGridVis->rowCount();
    if (row < 2) return;
    // With fewer than four rows the rows below are shifted up and the last row blanked instead of
    // removed: in a three-row grid deleting row 2 only empties it, so the grid keeps at least one
    // data row.
    if (rows < 4) {
        for (int r = row; r + 1 < rows; ++r) {
            for (int c = 0; c < StringGridVis->columnCount(); ++c)
                core::SetGridCell(StringGridVis, r, c, core::GridCell(StringGridVis, r + 1, c));
        }
        for (int c = 0; c < StringGridVis->columnCount(); ++c) core::SetGridCell(StringGridVis, rows - 1, c, "");
    } else {
        StringGridVis->removeRow(row);
        // The totals row deleted by hand: the last row now is data and stays so.
        if (job.totalsRowAdded && row == job.lastRow + 1) job.totalsRowAdded = false;
        // The last data row moves up with the deletion but never below 0.
        if (job.lastRow > 0) --job.lastRow;
    }
    Renumber();
}

void TFormAntStGrf::InsertCompanyHeading() {
    // Inserting the heading also turns heading printing on; the button stays disabled until
    // PrintGridTabular enables it for the next run.
    CheckBox2->setChecked(true);
    JvXPButton1->setEnabled(false);
    const std::array<std::string, 9> letterhead = core::LetterheadLines();
    const std::string first = letterhead[1];
    if (core::IsBlank(first)) return;
    const std::vector<std::string> heading = MemoLines(MemoIniz1, "Intestazione");
    if (std::find(heading.begin(), heading.end(), first) != heading.end()) return;
    std::vector<std::string> lines;
    for (int i = 1; i <= 8; ++i) {
        if (!core::IsBlank(letterhead[size_t(i)])) lines.push_back(letterhead[size_t(i)]);
    }
    lines.insert(lines.end(), heading.begin(), heading.end());
    SetMemoLines(MemoIniz1, lines);
}

void TFormAntStGrf::SaveDefaultConfig() {
    PrepareJob();
    // Goes to the configuration file PrintGridTabular chose, "Default" when the caller named none.
    SaveTabularPrintConfig(configPath, TabularPrintSettings, job.options);
}

void TFormAntStGrf::StoreNamedConfig() {
    std::string file;
    // The file is chosen before the form is gathered, so a cancelled choice leaves the settings
    // untouched.
    core::ChooseNamedFileSimple("Memorizza configurazione", "", core::SysFolder, kNamedConfigExt, "", "", "", true, false,
                                true, file);
    if (file.empty()) return;
    PrepareJob();
    SaveNamedTabularConfig(file, TabularPrintSettings, job.options);
}

void TFormAntStGrf::LoadNamedConfig() {
    std::string file;
    core::ChooseNamedFileSimple("Carica configurazione", "", core::SysFolder, kNamedConfigExt, "", "", "", false, false,
                                true, file);
    if (file.empty()) return;
    PrepareJob();
    // Loading starts from the current options, which the form just supplied.
    TabularPrintOptions options = job.options;
    LoadNamedTabularConfig(file, TabularPrintSettings, options);
    ShowSettings(TabularPrintSettings, options);
    // ShowSettings set m_interline from the loaded number; a stored interline text that parses to
    // more than zero takes its place.
    if (!options.interlineText.empty()) {
        bool failed = false;
        const double interline = core::TextToFloatChecked(options.interlineText, 12, failed);
        if (!failed && interline > 0) m_interline = interline;
    }
}


// Runs the tabular print window on a caller's grid and hands the chosen settings back:
// TabularPrintSettings and the core::GridPrintTabular choice are updated, and mask receives the
// data columns ticked when the window closed.
void PrintGridTabular(QTableWidget* grid, int lastRow, int lastBodyRow, int headingMode, int notesMode,
                      int orientation, const ColumnSet& leftAligned, std::string& mask, const std::string& configName,
                      const std::string& title, const std::string& pdfName, bool directPdf) {
    TabularPrintSettingsRecord& s = TabularPrintSettings;
    s.pdfName = core::SafeNameChars(pdfName);
    s.directPdf = directPdf;
    // A direct PDF with no name is named from the current date and time, passed through
    // core::SafeNameChars.
    if (s.pdfName.empty() && directPdf)
        s.pdfName = core::SafeNameChars("Pdf-" + S(QDateTime::currentDateTime().toString("dd/MM/yyyy hh.mm.ss")));
    s.configPath = core::BuildCompanySysFilePath(configName.empty() ? "Default" : configName, "Dst");
    // An empty caller mask becomes nine 'S' letters.
    if (mask.empty()) mask = "SSSSSSSSS";

    TFormAntStGrf window(QApplication::activeModalWidget());
    window.configPath = s.configPath;
    window.job.lastRow = lastRow;
    window.job.lastBodyRow = lastBodyRow;
    window.job.leftAligned = leftAligned;
    window.job.callerMask = mask;
    TabularPrintOptions options;
    // Heading mode 2 turns heading printing on and 0 or 1 off before the configuration is loaded;
    // mode 3 sets nothing. Notes modes work the same way.
    if (headingMode != 3) options.headingPrint = headingMode == 2;
    if (notesMode != 3) options.notesPrint = notesMode == 2;
    options.nextTabular = core::GridPrintTabular;
    LoadTabularPrintConfig(s.configPath, s, options);
    // Set again after loading so the global choice overrides whatever the configuration file held.
    options.nextTabular = core::GridPrintTabular;
    // Cleared so the caller's mask decides the data ticks and the stored interline number the
    // interline, not values from the file.
    options.columnMask.clear();
    options.interlineText.clear();
    if (orientation == 0 || orientation == 1) s.orientation = orientation;
    options.title = title;
    // The caller's heading and notes, unless the configuration keeps its own.
    if (!options.saveHeading && headingMode >= 1) {
        const std::string buffer = core::GetTextBufferFileName(49);
        if (core::FileExistsAt(buffer)) {
            core::LoadTextBuffer(49);
            options.heading = core::TextBufferLines();
        }
    }
    if (!options.saveNotes && notesMode >= 1) {
        const std::string buffer = core::GetTextBufferFileName(50);
        if (core::FileExistsAt(buffer)) {
            core::LoadTextBuffer(50);
            options.notes = core::TextBufferLines();
        }
    }
    window.job.options = options;
    // Shown twice: the first call sets m_columnOrder, which FillFromCaller needs, while its list
    // ticks fall on empty lists; the second, once the lists exist, applies the totals ticks and
    // rounding codes.
    window.ShowSettings(s, options);
    window.JvXPButton1->setEnabled(true);
    window.FillFromCaller(grid);
    window.ShowSettings(s, options);
    // With no last row from the caller, the grid is searched from the bottom for the first row
    // with text beyond column 0: with rows 0 to 9 and row 7 the last filled, lastRow becomes 7. It
    // stays 0 when no row from 1 up has such text.
    if (window.job.lastRow < 1) {
        // The last data row with something in a column after the first.
        window.job.lastRow = 0;
        const StringGridData caller = ReadStringGrid(grid);
        for (int r = caller.rows - 1; r >= 1 && window.job.lastRow == 0; --r) {
            for (int c = 1; c < caller.cols; ++c) {
                if (!caller.At(r, c).empty()) {
                    window.job.lastRow = r;
                    break;
                }
            }
        }
    }
    core::AutoSizeGridColumnsDefault(window.StringGridVis, 0, window.StringGridVis->columnCount() - 1, 0,
                                     window.StringGridVis->rowCount() - 1, -1, false);
    window.Button_exp->show();

    // A direct PDF never shows the window; either way the settings are read back from the form
    // below.
    if (directPdf) {
        window.SavePdf();
    } else {
        window.PageControl1->setCurrentIndex(0);
        window.exec();
    }
    core::GridPrintTabular = window.RadioGroup_TpSt->ItemIndex() == 1;
    window.TakeSettings(s, window.job.options);
    mask = window.PrintMask();
}

void ShowTabularPreview(const QImage& bitmap) {
    // The page preview of the document prints, without "Modifica Modulo": scales and spaces 1, margin 0.
    if (bitmap.isNull()) return;
    // PageBitmap is the image TFormAntpSt shows, so it is set before the preview window opens.
    PageBitmap = bitmap;
    ShowPrintPreview(false, "", 1, 1, 1, 1, 0);
}

}  // namespace printing
