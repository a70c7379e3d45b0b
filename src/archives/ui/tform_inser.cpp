// The element editor TFormInser (tform_inser.h): its controls, its modes, colours, placement and events.
// The grid rows, the look-ups, the save and the entry routines are in the tform_inser_*.cpp files beside it.
#include "archives/ui/tform_inser.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "archives/archive_load.h"
#include "archives/categories.h"
#include "archives/element_codes.h"
#include "archives/element_notes.h"
#include "archives/field_values.h"
#include "archives/goods_destinations.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "archives/structure_files.h"
#include "archives/ui/tform_aggcap.h"
#include "archives/ui/tform_arnote.h"
#include "archives/ui/tform_codfis.h"
#include "archives/ui/tform_inser_entries.h"
#include "archives/ui/tform_riccat.h"
#include "archives/ui/tform_ricer.h"
#include "archives/ui/tform_tab_d_m.h"
#include "core/folders.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/two_column_table.h"
#include "core/messages.h"
#include "core/named_locks.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/info_documents.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/rich_text.h"
#include "core/ui/table_window.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "core/window_globals.h"
#include "core/window_placement.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace archives {

namespace {

// The one editor window, created on first use by FormInser and deleted by FreeElementEditorWindow.
// It is null before the first call and after freeing.
TFormInser* g_window = nullptr;
// Smallest width of the left panel. RestorePlacement replaces a stored panel width below it with
// 36.25% of the window width, and the splitter cannot shrink the panel under it.
constexpr int kMinPanelWidth = 260;

// Column 2 of the editor grid shows the value with its table comment; the cell editor keeps the
// bare value, since the delegate changes only what is painted.
class ValueDelegate : public core::GridCellDelegate {
public:
    // Keeps the window so that each row can be asked for its field name and its display text.
    explicit ValueDelegate(TFormInser* window) : core::GridCellDelegate(window), m_window(window) {}

    // Maps a grid row to its field name through the window, which lets the base delegate treat the
    // cell by field.
    std::string FieldName(const QModelIndex& index) const override { return m_window->FieldNameOfRow(index.row()); }

protected:
    // Only column 2 gets its painted text from CellDisplayText; columns 0 and 1 keep what the base
    // delegate set.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        core::GridCellDelegate::initStyleOption(option, index);
        if (index.column() == 2) option->text = platform::ToQt(m_window->CellDisplayText(index.row()));
    }

private:
    TFormInser* m_window;
};

// Builds a string grid with `cols` columns and no rows. Grids with more than one column pass 2 as
// the last InitStringGrid argument, and single-column grids pass 0.
QTableWidget* MakeGrid(QWidget* parent, const char* name, int cols) {
    auto* g = new QTableWidget(parent);
    g->setObjectName(name);
    core::InitStringGrid(g, 0, cols, 0, cols > 1 ? 2 : 0);
    return g;
}

// Turns a colour into "#rrggbb" for a style sheet: the value from DelphiColorToRgb is written in
// lowercase hex, zero-padded to six digits. For example, a result of 0xFF gives "#0000ff".
std::string StyleColour(int colour) {
    return QString("#%1").arg(core::DelphiColorToRgb(colour), 6, 16, QChar('0')).toStdString();
}

}  // namespace

// Every call returns the same window until FreeElementEditorWindow deletes it; the next call then
// builds a fresh one.
TFormInser* FormInser() {
    if (!g_window) g_window = new TFormInser;
    return g_window;
}

// Deletes the window and clears the test driver, the colour dialog hook and the field help editor
// hook, so none of them outlives the window they were set for.
void FreeElementEditorWindow() {
    delete g_window;
    g_window = nullptr;
    SetInserTestDriver(nullptr);
    SetColourDialogHook(nullptr);
    SetFieldHelpEditorHook(nullptr);
}

// The frame's help action clicks BitBtn_Help, so the frame's help and the Guida button both run
// the same clicked handler, which shows helpTopic.
TFormInser::TFormInser(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().Help([this] { BitBtn_Help->click(); })) {
    setObjectName("TFormInser");
    setWindowTitle("Inserisci");

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    StringGridk2 = MakeGrid(this, "StringGridk2", 3);
    PageControl1->addTab(StringGridk2, "Anagrafica");
    // The page grids use indices 1 to 5 of StringGrid_pg. They are read-only copies of the main
    // grid and stay out of the tabs until RefreshPages adds them.
    for (int k = 1; k <= 5; ++k) {
        const std::string name = "StringGrid_pg" + std::to_string(k);
        StringGrid_pg[size_t(k)] = MakeGrid(this, name.c_str(), 3);
        StringGrid_pg[size_t(k)]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        StringGrid_pg[size_t(k)]->hide();
    }
    // Hidden one-column grid. The itemChanged handler reads a field's entry at row field - 1, and
    // SetUpForMode sizes it to archive->Arita rows.
    StringGridk1 = MakeGrid(this, "StringGridk1", 1);
    StringGridk1->hide();
    // Hidden two-column grid whose row count SetUpForMode keeps equal to the main grid's.
    StringGrid_Tab = MakeGrid(this, "StringGrid_Tab", 2);
    StringGrid_Tab->hide();

    PageControl_help = new QTabWidget(this);
    PageControl_help->setObjectName("PageControl_help");
    // The help pane has a single page, so its tab bar is hidden.
    PageControl_help->tabBar()->hide();
    RichEdit_help = new QTextEdit(this);
    RichEdit_help->setObjectName("RichEdit_help");
    RichEdit_help->setReadOnly(true);
    PageControl_help->addTab(RichEdit_help, "Dato");
    ComboBox_Vis = new QComboBox(this);
    ComboBox_Vis->setObjectName("ComboBox_Vis");
    // The item order gives the indices 0 to 3. SetUpForMode clamps the stored choice to at most 1
    // in insert mode and 3 otherwise.
    ComboBox_Vis->addItems({"dato", "aiuto", "info", "note"});
    Label_Vis = core::MakeLabel(this, "Label_Vis", "  Visualizza: ");

    Label1 = core::MakeLabel(this, "Label1");
    Label2_help = core::MakeLabel(this, "Label2_help");
    Label2_help->setWordWrap(true);
    Label2_Tab = core::MakeLabel(this, "Label2_Tab");
    Label3 = core::MakeLabel(this, "Label3");

    BitBtn1 = core::MakeNonDefaultButton(this, "BitBtn1", "&Salva", "Salva le modifiche. Tasto rapido F2");
    BitBtn_SalvaCont = core::MakeNonDefaultButton(this, "BitBtn_SalvaCont", "Salva e continua");
    BitBtn_Chiudi = core::MakeNonDefaultButton(this, "BitBtn_Chiudi", "Chiudi");
    BitBtn_Esci = core::MakeNonDefaultButton(this, "BitBtn_Esci", "Esci");
    // The button is a child of the grid's viewport, so the cell rectangle from visualItemRect can
    // be used directly as its geometry.
    Button_tab = core::MakeNonDefaultButton(StringGridk2->viewport(), "Button_tab", "...");
    Button_tab->hide();
    BitBtn_Tabella = core::MakeNonDefaultButton(this, "BitBtn_Tabella", "Tabella", "Visualizza Tabella Associata");
    BitBtn_Note = core::MakeNonDefaultButton(this, "BitBtn_Note", "Note", "Visualizza Annotazioni");
    BitBtn_Cartella = core::MakeNonDefaultButton(this, "BitBtn_Cartella", "Cartella");
    BitBtn_Stampa = core::MakeNonDefaultButton(this, "BitBtn_Stampa", "Stampa",
                                               "Stampa i dati dell'elemento visualizzato");
    BitBtn_CodFis = core::MakeNonDefaultButton(this, "BitBtn_CodFis", "Cod. Fiscale");
    BitBtn_AzzeraDati = core::MakeNonDefaultButton(this, "BitBtn_AzzeraDati", "Azzera dati");
    BitBtn_Copia = core::MakeNonDefaultButton(this, "BitBtn_Copia", "Copia in appunti");
    BitBtn_Incolla = core::MakeNonDefaultButton(this, "BitBtn_Incolla", "Incolla da appunti");
    BitBtn_Gruppi = core::MakeNonDefaultButton(this, "BitBtn_Gruppi", "Gruppi di Ric.");
    BitBtn_ColoreSfondo = core::MakeNonDefaultButton(this, "BitBtn_ColoreSfondo", "Colore sfondo");
    // The event filter makes a mouse press on this frame open the article colour choice.
    Panel_ColoreArt = new QFrame(this);
    Panel_ColoreArt->setObjectName("Panel_ColoreArt");
    Panel_ColoreArt->setFixedSize(40, 20);
    Panel_ColoreArt->setFrameShape(QFrame::Box);
    CheckBox_Segnala = core::MakeCheck(this, "CheckBox_Segnala", "Segnala salvataggio");
    CheckBox_Azzera = core::MakeCheck(this, "CheckBox_Azzera", "Azzera dopo l'inserimento");
    CheckBox_Succ = core::MakeCheck(this, "CheckBox_Succ", "Inserisci in successione");
    // Checked by default; its state is passed to CheckInsertTimeRule for every changed value.
    CheckBox6 = core::MakeCheck(this, "CheckBox6", "Controlla");
    CheckBox6->setChecked(true);
    CheckBox_Proteggi = core::MakeCheck(this, "CheckBox_Proteggi", "Proteggi");
    CheckBox_CancTutti = core::MakeCheck(this, "CheckBox_CancTutti", "Cancella tutti");
    CheckBox_Commenti = core::MakeCheck(this, "CheckBox_Commenti", "Commenti");
    ComboBox_Ric = new QComboBox(this);
    ComboBox_Ric->setObjectName("ComboBox_Ric");
    ComboBox_Ric->setEditable(true);
    BitBtn_Trova = core::MakeNonDefaultButton(this, "BitBtn_Trova", "Trova");
    BitBtn_Continua = core::MakeNonDefaultButton(this, "BitBtn_Continua", "Continua Ricerca");
    // Disabled at the start, so F3 saves until a search can be continued.
    BitBtn_Continua->setEnabled(false);
    BitBtn_Help = core::MakeNonDefaultButton(this, "BitBtn_Help", "Guida", "Visualizza Guida");
    BitBtn_InfoCampo = core::MakeNonDefaultButton(this, "BitBtn_InfoCampo", "Informazioni sul Campo");

    // Two rows of tools, so that the window fits the narrowest width it is given (639).
    auto* tools = new QVBoxLayout;
    auto* toolsTop = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn_Tabella, BitBtn_Note, BitBtn_Cartella, BitBtn_Stampa,
                                                      BitBtn_CodFis, BitBtn_AzzeraDati, BitBtn_Copia, BitBtn_Incolla})
        toolsTop->addWidget(w);
    toolsTop->addStretch();
    auto* toolsBottom = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn_Gruppi, BitBtn_ColoreSfondo, Panel_ColoreArt,
                                                      ComboBox_Ric, BitBtn_Trova, BitBtn_Continua, BitBtn_InfoCampo,
                                                      BitBtn_Help})
        toolsBottom->addWidget(w);
    toolsBottom->addStretch();
    tools->addLayout(toolsTop);
    tools->addLayout(toolsBottom);
    // With the minimum width and a splitter whose children cannot collapse, neither the panel nor
    // the tabs can be dragged out of sight.
    Panel_Sx = new QWidget(this);
    Panel_Sx->setObjectName("Panel_Sx");
    Panel_Sx->setMinimumWidth(kMinPanelWidth);
    auto* leftLayout = new QVBoxLayout(Panel_Sx);
    auto* visRow = new QHBoxLayout;
    visRow->addWidget(Label_Vis);
    visRow->addWidget(ComboBox_Vis);
    leftLayout->addLayout(visRow);
    leftLayout->addWidget(Label2_help);
    leftLayout->addWidget(Label2_Tab);
    leftLayout->addWidget(PageControl_help);
    Splitter1 = new QSplitter(this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(Panel_Sx);
    Splitter1->addWidget(PageControl1);
    auto* boxes = new QVBoxLayout;
    auto* boxesTop = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox_Segnala, CheckBox_Azzera, CheckBox_Succ, CheckBox6})
        boxesTop->addWidget(w);
    boxesTop->addStretch();
    auto* boxesBottom = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox_Proteggi, CheckBox_CancTutti, CheckBox_Commenti,
                                                      Label3, Label1})
        boxesBottom->addWidget(w);
    boxesBottom->addStretch();
    boxes->addLayout(boxesTop);
    boxes->addLayout(boxesBottom);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn_SalvaCont, BitBtn1, BitBtn_Chiudi, BitBtn_Esci})
        buttons->addWidget(w);
    // The splitter has stretch factor 1, so it takes all the extra height; the tool rows, check
    // boxes and buttons keep their natural height.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(Splitter1, 1);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    // Only a starting size: showEvent calls RestorePlacement, which sets the real geometry.
    resize(780, 560);

    // The filter on the grid handles Enter, Tab and the function keys; the filter on the colour
    // frame catches its clicks.
    StringGridk2->installEventFilter(this);
    Panel_ColoreArt->installEventFilter(this);
    // The grid does not own this delegate by parenting: the delegate's parent is the window.
    StringGridk2->setItemDelegate(new ValueDelegate(this));
    // Column widths depend on the viewport width, so moving the splitter recomputes them.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { SizeColumns(); });
    // Repaints the value cells so that the delegate is asked again for each row's display text.
    connect(CheckBox_Commenti, &QCheckBox::toggled, this, [this] { StringGridk2->viewport()->update(); });
    connect(BitBtn_Help, &QPushButton::clicked, this, [this] { core::ShowContextHelp(helpTopic); });
    connect(BitBtn_InfoCampo, &QPushButton::clicked, this, &TFormInser::OpenFieldHelp);
    connect(BitBtn_ColoreSfondo, &QPushButton::clicked, this, &TFormInser::ChooseBackgroundColour);
    connect(StringGridk2, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // m_filling is true while the code itself writes cells, and only the value column (2) is
        // confirmed.
        if (m_filling || item->column() != 2) return;
        const int row = item->row();
        const int field = FieldOfRow(row);
        // Only a value the user changed is confirmed: the grid also reports the cell's flags and colours
        // (the grid style applied when the window shows), and confirming every row then would look up
        // the town again and report a wrong VAT number of a record merely opened.
        if (field <= 0 || RowValue(row) == core::GridCell(StringGridk1, field - 1, 0)) return;
        // A value refused by the insert-time rule is emptied and not confirmed.
        if (CheckInsertTimeRule(*archive, field, mode, CheckBox6->isChecked(), RowValue(row))) {
            SetRowValue(row, "");
            return;
        }
        // Records the row and the result, so Enter or Tab after the editor closes do not confirm
        // the same value a second time.
        m_committedRefused = !ConfirmRow(row, true, false);
        m_committedRow = row;
    });
    // Moving to another cell forgets the confirmed row, so a stale confirmation cannot swallow the
    // next Enter.
    connect(StringGridk2, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        m_committedRow = -1;
        if (m_filling) return;
        RunModificationRules(row);
        RefreshHelpPane();
        RefreshLengthLabel();
        const int field = FieldOfRow(row);
        // The table button is shown only for a real field (above 0) with a table. It is a square
        // as tall as the row at the value cell's right edge: for a cell with right 500, top 40 and
        // height 20, the geometry is (480, 40, 20, 20).
        Button_tab->setVisible(field > 0 && archive->DatiCampi[size_t(field)].EsisteTabOk);
        if (!Button_tab->isHidden()) {
            const QRect cell = StringGridk2->visualItemRect(StringGridk2->item(row, 2));
            Button_tab->setGeometry(cell.right() - cell.height(), cell.top(), cell.height(), cell.height());
            Button_tab->setToolTip(platform::ToQt("Visualizza tabella associata al campo \"" +
                                                  archive->DatiCampi[size_t(field)].NomeCampo + "\""));
        }
    });
    // A double click on any cell opens the table, as F8 does.
    connect(StringGridk2, &QTableWidget::cellDoubleClicked, this, [this](int, int) { OpenTable(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        // F2 and F3 reach this slot through click(). The check stops a Save that is hidden
        // (viewing with one element left) or disabled from saving.
        if (!BitBtn1->isEnabled() || BitBtn1->isHidden()) return;
        if (SaveButton()) accept();
    });
    connect(BitBtn_SalvaCont, &QPushButton::clicked, this, [this] {
        // Works only in modify mode. After a successful save it marks the element confirmed and
        // disables Chiudi and Esci.
        if (mode != EditorModify || !SaveElement()) return;
        confirmed = true;
        BitBtn_Chiudi->setEnabled(false);
        BitBtn_Esci->setEnabled(false);
    });
    // Chiudi and Esci both go through the overridden reject, so unsaved changes are asked about.
    connect(BitBtn_Chiudi, &QPushButton::clicked, this, &TFormInser::reject);
    connect(BitBtn_Esci, &QPushButton::clicked, this, &TFormInser::reject);
    connect(Button_tab, &QPushButton::clicked, this, &TFormInser::OpenTable);
    connect(BitBtn_Tabella, &QPushButton::clicked, this, &TFormInser::OpenTable);
    connect(BitBtn_Gruppi, &QPushButton::clicked, this, &TFormInser::AssignSearchGroup);
    connect(BitBtn_Note, &QPushButton::clicked, this, [this] { OpenNotes(false); });
    connect(BitBtn_Cartella, &QPushButton::clicked, this, &TFormInser::OpenFolder);
    connect(BitBtn_CodFis, &QPushButton::clicked, this, &TFormInser::FiscalCodeButton);
    connect(BitBtn_AzzeraDati, &QPushButton::clicked, this, &TFormInser::ClearValues);
    connect(BitBtn_Copia, &QPushButton::clicked, this, &TFormInser::CopyToClipboard);
    connect(BitBtn_Incolla, &QPushButton::clicked, this, &TFormInser::PasteFromClipboard);
    connect(BitBtn_Trova, &QPushButton::clicked, this, [this] { FindInGrid(true); });
    connect(BitBtn_Continua, &QPushButton::clicked, this, [this] { FindInGrid(false); });
    // Each edit of the search text starts the search again from the beginning.
    connect(ComboBox_Ric, &QComboBox::editTextChanged, this, [this] { FindInGrid(true); });
    connect(ComboBox_Vis, &QComboBox::currentIndexChanged, this, [this] { RefreshHelpPane(); });
    // Protecting disables both save buttons. MayClose then closes without asking, because BitBtn1
    // is disabled.
    connect(CheckBox_Proteggi, &QCheckBox::toggled, this, [this](bool on) {
        BitBtn1->setEnabled(!on);
        BitBtn_SalvaCont->setEnabled(!on);
    });
    // The tools that work on the main grid are usable only on the "Anagrafica" tab. "Salva e
    // continua" also follows BitBtn1, so protection still holds, and the pages are refreshed to
    // show the current values.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        const bool main = PageControl1->currentWidget() == StringGridk2;
        for (QWidget* w : std::initializer_list<QWidget*>{BitBtn_Tabella, BitBtn_AzzeraDati, BitBtn_Copia,
                                                          BitBtn_Incolla, ComboBox_Ric, BitBtn_Trova})
            w->setEnabled(main);
        BitBtn_SalvaCont->setEnabled(main && BitBtn1->isEnabled());
        RefreshPages();
    });
    BuildMenu();
}

std::string TFormInser::Caption() const { return platform::FromQt(windowTitle()); }

void TFormInser::SetUpForMode(int newMode) {
    // The mode is stored first because FieldOfRow, RefreshPages and the visibility rules below all
    // read it.
    mode = newMode;
    const bool editing = mode == EditorInsert || mode == EditorModify;
    CheckBox_Segnala->setChecked(core::ArchiveSaveNotice);
    CheckBox_Azzera->setChecked(core::ClearAfterInsert);
    CheckBox_Succ->setChecked(core::InsertInSuccession);
    ComboBox_Vis->setVisible(mode != EditorInsert);
    Label_Vis->setVisible(mode != EditorInsert);
    // Insert mode offers only "dato" and "aiuto"; the other modes offer all four choices.
    const int visMax = mode == EditorInsert ? 1 : 3;
    ComboBox_Vis->setCurrentIndex(std::clamp(archive->DAT.TpVisHelpIns, 0, visMax));

    // Grids.
    m_filling = true;
    // The row count comes from AritaAtt2_0Ana1Ric[0], clamped to the range 0 to MaxArchiveFields.
    const int rows = std::clamp(archive->AritaAtt2_0Ana1Ric[0], 0, MaxArchiveFields);
    StringGridk2->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const int n = FieldOfRow(row);
        // A row without a field (FieldOfRow at or below 0) reads entry 0 and gets no "#" or "*"
        // mark.
        const INF_CAMPI& f = archive->DatiCampi[size_t(std::max(n, 0))];
        // Rows are numbered from 1, and " #" marks a field with a table: row 11 of such a field
        // shows "12 #".
        std::string number = core::IntToTextBlankZero(row + 1);
        if (n > 0 && f.EsisteTabOk) number += " #";
        core::SetGridCell(StringGridk2, row, 0, number);
        // "* " marks the field named by CAMPO_EL_CONTR.
        core::SetGridCell(StringGridk2, row, 1, (n > 0 && n == archive->DAT.CAMPO_EL_CONTR ? "* " : "") + f.NomeCampo);
        core::SetGridCell(StringGridk2, row, 2, "");
    }
    StringGridk1->setRowCount(archive->Arita);
    StringGrid_Tab->setRowCount(rows);
    core::RefreshGridFixedCells(StringGridk2);
    m_filling = false;
    // The grid background starts as the colour of the archive kind; ApplyElementColours may
    // replace it later.
    const std::string colour = StyleColour(GetArchiveKindColour(archive->TipoArc7, true));
    StringGridk2->setStyleSheet(QString::fromStdString("QTableWidget { background-color: " + colour + "; }"));

    // Visibility by mode.
    BitBtn_SalvaCont->setVisible(mode == EditorModify);
    CheckBox_Segnala->setVisible(editing);
    CheckBox6->setVisible(editing);
    CheckBox_Succ->setVisible(mode == EditorInsert && allowSuccession);
    // isVisibleTo works before the window is shown. A hidden succession box is unchecked, and
    // StoreOptions then leaves the stored preference as it was.
    if (!CheckBox_Succ->isVisibleTo(this)) CheckBox_Succ->setChecked(false);
    CheckBox_Azzera->setVisible(mode == EditorInsert);
    CheckBox_Proteggi->setVisible(mode == EditorModify);
    CheckBox_Proteggi->setChecked(false);
    BitBtn_AzzeraDati->setVisible(editing);
    BitBtn_Note->setVisible(mode != EditorInsert);
    BitBtn_Cartella->setVisible(mode != EditorInsert);
    // "Cancella tutti" appears only when deleting with more than one element left; its caption
    // carries the count, for example "Cancella tutti (3)".
    CheckBox_CancTutti->setVisible(mode == EditorDelete && remaining > 1);
    CheckBox_CancTutti->setText(platform::ToQt("Cancella tutti (" + core::IntToText(remaining) + ")"));
    Label3->setVisible(mode != EditorDelete);
    // Each colour control appears only when its column number lies between 1 and archive->Arita,
    // so later reads of values[column] stay in range.
    Panel_ColoreArt->setVisible(archive->DAT.TipoArchArticoliOk && core::ArticleColorMode > 0 &&
                                archive->DAT.iNcColArt >= 1 && archive->DAT.iNcColArt <= archive->Arita);
    BitBtn_ColoreSfondo->setVisible(editing && archive->DAT.GestColoreOk && archive->DAT.iNcColSfo >= 1 &&
                                    archive->DAT.iNcColSfo <= archive->Arita);
    BitBtn_Gruppi->setVisible(editing && archive->DAT.iNcCatRic >= 1 && archive->DAT.iNcCatRic <= archive->Arita);

    // The verb is picked with mode + 1, so mode must lie in the range -1 to 2, matching the verbs
    // in this order.
    static const char* const kVerbs[] = {"Inserisci", "Modifica", "Visualizza", "Cancella"};
    setWindowTitle(platform::ToQt(std::string(kVerbs[mode + 1]) + " " + GetArchiveKindSingularName(archive->TipoArc7)));
    BitBtn_Cartella->setToolTip(platform::ToQt("Apre la cartella con i file archiviati per " +
                                               GetArchiveKindNameWithArticle(archive->TipoArc7)));
    if (editing) {
        BitBtn1->setText("&Salva");
        BitBtn1->setToolTip(platform::ToQt("Salva le modifiche. Tasto rapido F2"));
    } else if (mode == EditorView) {
        BitBtn1->setText("Ok");
        BitBtn1->setToolTip(platform::ToQt("Visualizza l'elemento successivo. Tasto rapido F2"));
    } else {
        BitBtn1->setText("Cancella");
        BitBtn1->setToolTip(platform::ToQt("Cancella l'elemento visualizzato"));
    }
    // Save is hidden only when viewing with at most one element left, because "Ok" would have no
    // next element to show.
    BitBtn1->setVisible(mode != EditorView || remaining > 1);
    BitBtn1->setEnabled(true);
    Label1->setVisible(remaining > 1 || mode == EditorInsert);
    // Shows the elements after this one: with remaining at 3 it reads "Restano 2".
    Label1->setText(platform::ToQt("Restano " + core::IntToText(remaining - 1)));
    // In article archives the same button makes a new internal barcode instead of computing a
    // fiscal code.
    if (archive->DAT.TipoArchArticoliOk) {
        BitBtn_CodFis->setToolTip(platform::ToQt("Consente di calcolare un nuovo codice a barre interno"));
        BitBtn_CodFis->setText(platform::ToQt("Crea Nuovo Codice a Barre"));
    } else {
        BitBtn_CodFis->setToolTip(platform::ToQt("Consente di calcolare il codice fiscale"));
        BitBtn_CodFis->setText(platform::ToQt("Calcolo Codice Fiscale"));
    }
    RefreshMenuCaptions();
    // The check roles depend on the mode, so they are fetched again each time the mode is set.
    roles = GetEditorCheckRoles(*archive, mode);
    SizeColumns();
    // Only insert and modify mode can edit cells. OpenValueEditor reads this setting to refuse
    // editing in the other modes.
    StringGridk2->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                QAbstractItemView::AnyKeyPressed
                                          : QAbstractItemView::NoEditTriggers);
    RefreshPages();
}

// Column 0 fits its text, column 1 takes at least 27% of the viewport, and columns 0 and 1
// together are held to 45% when possible. With a client width of 600, w0 at 40 and widest1 at 300,
// w1 is first 307; the cap of 270 cuts it to 230, and w2 is 600 - 40 - 230 - 4 = 326.
void TFormInser::SizeColumns() {
    const QFontMetrics metrics(StringGridk2->font());
    int widest0 = 0, widest1 = 0;
    // The position column must show "12 #" whole: its width is at least what the grid needs to paint
    // its widest cell (the text with the cell's margins and the grid line), never an ellipsis.
    QStyleOptionViewItem option;
    option.initFrom(StringGridk2);
    int painted0 = 0;
    for (int row = 0; row < StringGridk2->rowCount(); ++row) {
        widest0 = std::max(widest0, metrics.horizontalAdvance(platform::ToQt(core::GridCell(StringGridk2, row, 0))));
        widest1 = std::max(widest1, metrics.horizontalAdvance(platform::ToQt(core::GridCell(StringGridk2, row, 1))));
        const QModelIndex cell = StringGridk2->model()->index(row, 0);
        painted0 = std::max(painted0, StringGridk2->itemDelegateForIndex(cell)->sizeHint(option, cell).width());
    }
    // The grid line takes one more pixel when it is drawn.
    if (StringGridk2->showGrid()) ++painted0;
    // The viewport width counts only once the grid is visible; before that, the widget width minus
    // both frames is used.
    const int client = StringGridk2->isVisible() ? StringGridk2->viewport()->width()
                                                 : std::max(0, StringGridk2->width() - 2 * StringGridk2->frameWidth());
    const int w0 = std::max({9, widest0 + 7, painted0});
    int w1 = std::max(int(client * 0.27), widest1 + 7);
    const int cap = int(client * 0.45);
    if (w0 + w1 > cap) w1 = std::max(0, cap - w0);
    const int w2 = std::max(0, client - w0 - w1 - 4);
    // The page grids get the same widths, so their columns line up with the main grid.
    for (QTableWidget* grid : {StringGridk2, StringGrid_pg[1], StringGrid_pg[2], StringGrid_pg[3], StringGrid_pg[4],
                               StringGrid_pg[5]}) {
        grid->setColumnWidth(0, w0);
        grid->setColumnWidth(1, w1);
        grid->setColumnWidth(2, w2);
    }
}

void TFormInser::RestorePlacement() {
    int width = 0, height = 0, top = 0, left = 0, panel = 0;
    const bool stored = core::LoadFormPlacementWithExtra("TFormInser", width, height, top, left, panel);
    // The values as loaded are kept, so StorePlacement can pass them together with the current
    // ones.
    m_loadedW = width;
    m_loadedH = height;
    m_loadedT = top;
    m_loadedL = left;
    m_loadedExtra = panel;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a 1024x768 area stands in.
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Default placement, traced with a 1366x728 area: the width is 1270 clamped to 799. Twenty
    // rows of height 24 want 20 * 25 + 73 = 573, which is under 655. The height is then clamp(573,
    // 504, 728) = 573, and the top is (728 - 573) / 2 = 77.
    if (!stored || width <= 0 || height <= 0) {
        width = std::clamp(int(avail.width() * 0.93), 639, 799);
        const int rowHeight = StringGridk2->verticalHeader()->defaultSectionSize();
        const int wanted = std::min(StringGridk2->rowCount() * (rowHeight + 1) + 73, int(avail.height() * 0.9));
        const int lowest = archive && archive->DAT.TpVisHelpIns == 0 && !archive->DAT.GestFotoOk ? 392 : 504;
        // Taking the minimum with the area height keeps the lower bound no greater than the upper
        // one, which std::clamp requires.
        height = std::clamp(wanted, std::min(lowest, avail.height()), avail.height());
        top = avail.top() + (avail.height() - height) / 2;
        left = avail.left() + (avail.width() - width) / 2;
        panel = 0;
        // Closing stores the placement when it differs from this first one.
        m_loadedW = width;
        m_loadedH = height;
        m_loadedT = top;
        m_loadedL = left;
        m_loadedExtra = int(width * 0.3625);
    }
    // A panel narrower than kMinPanelWidth, including the 0 of a default placement, becomes 36.25%
    // of the width: 289 for a width of 799.
    if (panel < kMinPanelWidth) panel = int(width * 0.3625);
    setGeometry(left, top, width, height);
    // The splitter takes sizes in proportion to its width: it is laid out first so the panel keeps its pixels.
    if (layout()) layout()->activate();
    // The tabs get the rest of the splitter after the panel and the handle, never less than 0.
    Splitter1->setSizes({panel, std::max(0, Splitter1->width() - panel - Splitter1->handleWidth())});
    // Allows StorePlacement to save once for this placement.
    m_placementLoaded = true;
}

void TFormInser::StorePlacement() {
    // done and closeEvent can both run on one closing. The flag, cleared here, lets only the first
    // of them save.
    if (!m_placementLoaded) return;
    m_placementLoaded = false;
    const QRect now = geometry();
    core::SaveFormPlacementWithExtra("TFormInser", now.width(), now.height(), now.top(), now.left(), m_loadedW,
                                     m_loadedH, m_loadedT, m_loadedL, m_loadedExtra, Panel_Sx->width());
}

// Fills pages 1 to 5 from the main grid's rows in the same order; a field with NumPgVis k goes to
// page k. The pages are read-only, so they show copies only.
void TFormInser::RefreshPages() {
    if (!archive) return;
    std::array<int, 6> counts{};
    // Without named pages every count stays 0, so every page is removed below.
    if (archive->DAT.GestNomiPagInsAnagOk) {
        for (int row = 0; row < StringGridk2->rowCount(); ++row) {
            const int page = archive->DatiCampi[size_t(std::max(FieldOfRow(row), 0))].NumPgVis;
            if (page >= 1 && page <= 5) ++counts[size_t(page)];
        }
    }
    for (int k = 1; k <= 5; ++k) {
        QTableWidget* grid = StringGrid_pg[size_t(k)];
        // A page without a caption is never offered: a tab with no name tells the user nothing (a new archive
        // gives its fields pages before anyone names them). Its fields stay on "Anagrafica".
        const bool shown = archive->DAT.GestNomiPagInsAnagOk && archive->DAT.VisPagInsAnagOk[size_t(k)] &&
                           counts[size_t(k)] > 0 && !core::IsBlank(archive->DAT.NomiPagInsAnag[size_t(k)]);
        // The page is added or removed so that its presence matches `shown`; an added page goes
        // after the existing tabs.
        const int index = PageControl1->indexOf(grid);
        if (shown && index < 0) PageControl1->addTab(grid, "");
        if (!shown && index >= 0) PageControl1->removeTab(index);
        if (!shown) continue;
        PageControl1->setTabText(PageControl1->indexOf(grid), platform::ToQt(archive->DAT.NomiPagInsAnag[size_t(k)]));
        grid->setRowCount(counts[size_t(k)]);
        int r = 0;
        for (int row = 0; row < StringGridk2->rowCount(); ++row) {
            if (archive->DatiCampi[size_t(std::max(FieldOfRow(row), 0))].NumPgVis != k) continue;
            for (int c = 0; c < 3; ++c) core::SetGridCell(grid, r, c, core::GridCell(StringGridk2, row, c));
            ++r;
        }
    }
}

void TFormInser::ApplyElementColours() {
    // Reads the current values to set three colours: the article frame, the element background and
    // the grid with its due-date warning.
    const FieldValues values = CurrentValues();
    const int art = archive->DAT.iNcColArt;
    if (art >= 1 && art <= archive->Arita) {
        // The article colour is the number after the hash in that column's value; only a number
        // above 100 colours the frame, and anything else clears it.
        const int colour = core::TextToIntDef(core::GetHashSuffixNumber(values[size_t(art)]));
        Panel_ColoreArt->setStyleSheet(colour > 100 ? QString::fromStdString("background-color: " + StyleColour(colour))
                                                    : QString());
    }
    int colour = 0;
    const int back = archive->DAT.iNcColSfo;
    if (archive->DAT.GestColoreOk && back >= 1 && back <= archive->Arita)
        colour = core::TextToIntDef(core::KeepDigits(core::GetHashSuffixNumber(values[size_t(back)])));
    // The background colour is kept only when above 100; otherwise it is 0.
    backColour = colour > 100 ? colour : 0;
    const int due = archive->DAT.iNcScadenza;
    if (archive->DAT.GestScadenzaOk && due >= 1 && due <= archive->Arita) {
        const int key = core::DateTextToKey35(values[size_t(due)]);
        const int today = core::DateTextToKey35(core::FormatTodayDate());
        // A readable due date (key above 0) that has passed or falls within ggAvvisoScadenza days
        // of today gets the warning colour, but only when no background colour above 100 was
        // found. For example, with today at key T and 10 warning days, any key up to T + 10 is
        // marked.
        if (key > 0 && key <= today + archive->DAT.ggAvvisoScadenza && colour <= 100) colour = 0x00CCCEFF;
    }
    // Without its own colour, the grid falls back to the archive kind's colour.
    const int gridColour = colour > 100 ? colour : GetArchiveKindColour(archive->TipoArc7, true);
    StringGridk2->setStyleSheet(QString::fromStdString("QTableWidget { background-color: " + StyleColour(gridColour) + "; }"));
}

void TFormInser::StoreOptions() {
    core::ArchiveSaveNotice = CheckBox_Segnala->isChecked();
    core::ClearAfterInsert = CheckBox_Azzera->isChecked();
    // The succession preference is written only while its box is shown, so the forced unchecking
    // in SetUpForMode is never saved.
    if (CheckBox_Succ->isVisibleTo(this)) core::InsertInSuccession = CheckBox_Succ->isChecked();
}

bool TFormInser::MayClose() {
    // Finishing the open cell edit first makes typed but unconfirmed text count as a change.
    core::FinishGridEdit(StringGridk2);
    // Closes without asking when Save is disabled, nothing changed, or the mode only views or
    // deletes.
    if (!BitBtn1->isEnabled() || !changed || mode == EditorView || mode == EditorDelete) return true;
    const int answer = core::AskSaveChanges();
    if (answer == core::AnswerYes) {
        // A failed save keeps the window open. "No" closes without saving, and any other answer
        // keeps the window open.
        if (!SaveElement()) return false;
        confirmed = true;
        return true;
    }
    return answer == core::AnswerNo;
}

// Escape, Chiudi and Esci all reach here, so each asks about unsaved changes first.
void TFormInser::reject() {
    if (MayClose()) QDialog::reject();
}

void TFormInser::closeEvent(QCloseEvent* event) {
    if (MayClose()) {
        // The placement is stored only when the window really closes.
        StorePlacement();
        event->accept();
    } else {
        event->ignore();
    }
}

void TFormInser::showEvent(QShowEvent* event) {
    // The frame brings the colours; the placement is the window's own, with the panel split in it.
    core::WindowDialog::showEvent(event);
    // Placement is restored after the base showEvent has run.
    RestorePlacement();
    // Styling touches the cells' flags, which the grid reports as changed items: no typing of the user's.
    m_filling = true;
    core::ApplyGridStyle(StringGridk2);
    m_filling = false;
    // Widths are computed again now that the viewport has its real width.
    SizeColumns();
}

void TFormInser::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    SizeColumns();
}

void TFormInser::done(int result) {
    // Accepting through Save also reaches done, so the placement is stored on that path as well.
    StorePlacement();
    core::WindowDialog::done(result);
}

bool TFormInser::eventFilter(QObject* watched, QEvent* event) {
    // A press on the colour frame is consumed after the colour choice opens.
    if (watched == Panel_ColoreArt && event->type() == QEvent::MouseButtonPress) {
        ChooseArticleColour();
        return true;
    }
    if (watched == StringGridk2 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A function key typed in a cell's editor works on the grid with the typed text in it.
        if (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12) core::FinishGridEdit(StringGridk2);
        const int row = StringGridk2->currentRow();
        switch (key->key()) {
        // Enter is always consumed. When the editor's closing already confirmed this row, Enter
        // only moves to the next row's value unless that value was refused; otherwise the row is
        // confirmed now.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (row == m_committedRow) {
                // Confirmed when the editor closed: its message is not shown a second time.
                m_committedRow = -1;
                if (!m_committedRefused && row + 1 < StringGridk2->rowCount()) StringGridk2->setCurrentCell(row + 1, 2);
            } else {
                ConfirmRow(row, true, true);
            }
            return true;
        case Qt::Key_Tab: {
            // A refused value keeps the cursor: Tab does not take it on.
            const bool accepted = row == m_committedRow ? !m_committedRefused : ConfirmRow(row, true, false);
            m_committedRow = -1;
            return !accepted;
        }
        case Qt::Key_F2:
            BitBtn1->click();
            return true;
        case Qt::Key_F3:
            // F3 continues a search when one can be continued; otherwise it acts like F2.
            if (BitBtn_Continua->isEnabled()) FindInGrid(false);
            else BitBtn1->click();
            return true;
        case Qt::Key_F4:
            OpenNotes(false);
            return true;
        case Qt::Key_F5:
            CopyToClipboard();
            return true;
        case Qt::Key_F6:
            PasteFromClipboard();
            return true;
        case Qt::Key_F8:
            OpenTable();
            return true;
        case Qt::Key_F1:
            BitBtn_Help->click();
            return true;
        // A value is emptied or selected whole as in any field: Delete and BackSpace open the cell's
        // editor empty, Ctrl+A opens it with its text selected; Enter then confirms as typing does.
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            // When no editor can open, the key goes on to the grid's own handling.
            if (OpenValueEditor(row, true)) return true;
            break;
        case Qt::Key_A:
            if ((key->modifiers() & Qt::ControlModifier) && OpenValueEditor(row, false)) return true;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Returns false, so the key is handled normally, when there is no current row, the mode cannot
// edit, the value cell is missing or not editable, or the open editor is not a line edit.
bool TFormInser::OpenValueEditor(int row, bool empty) {
    if (row < 0 || StringGridk2->editTriggers() == QAbstractItemView::NoEditTriggers) return false;
    QTableWidgetItem* item = StringGridk2->item(row, 2);
    if (!item || !(item->flags() & Qt::ItemIsEditable)) return false;
    StringGridk2->setCurrentCell(row, 2);
    StringGridk2->editItem(item);
    // The editor that editItem opened is found at the value cell's index.
    auto* editor = qobject_cast<QLineEdit*>(StringGridk2->indexWidget(StringGridk2->model()->index(row, 2)));
    if (!editor) return false;
    if (empty) editor->clear();
    else editor->selectAll();
    return true;
}

}  // namespace archives
