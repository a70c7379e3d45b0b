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

InserTestDriver g_driver;
ColourDialogHook g_colourDialog;
FieldHelpEditorHook g_fieldHelpEditor;
TFormInser* g_window = nullptr;
const char* const kCommentArrow = "    ---> ";
constexpr int kMinPanelWidth = 260;

// Column 2 of the editor grid shows the value with its table comment; the cell editor keeps the
// bare value, since the delegate changes only what is painted.
class ValueDelegate : public core::GridCellDelegate {
public:
    explicit ValueDelegate(TFormInser* window) : core::GridCellDelegate(window), m_window(window) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        core::GridCellDelegate::initStyleOption(option, index);
        if (index.column() == 2) option->text = platform::ToQt(m_window->CellDisplayText(index.row()));
    }

private:
    TFormInser* m_window;
};

bool RunColourDialog(QWidget* parent, int start, int& chosen) {
    if (g_colourDialog) return g_colourDialog(start, chosen);
    const QColor colour = QColorDialog::getColor(QColor::fromRgb(core::DelphiColorToRgb(start)), parent);
    if (!colour.isValid()) return false;
    chosen = colour.red() | (colour.green() << 8) | (colour.blue() << 16);
    return true;
}

// The small editor used for a field's help file while no other text editor is registered.
void EditRichTextFile(QWidget* parent, const std::string& caption, const std::string& fileName, bool editable) {
    QDialog dialog(parent);
    dialog.setObjectName("TFormHelpCampo");
    dialog.setWindowTitle(platform::ToQt(caption));
    auto* edit = new QTextEdit(&dialog);
    edit->setObjectName("RichEdit1");
    edit->setReadOnly(!editable);
    edit->setLineWrapMode(editable ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    core::LoadRichTextFile(edit, fileName);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* save = buttons->addButton("Salva", QDialogButtonBox::AcceptRole);
    save->setVisible(editable);
    buttons->addButton("Chiudi", QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        // The program folder may be read-only: the user's copy goes under the base folder.
        if (core::SaveRichTextFile(edit, core::WritableProgramFilePath(fileName))) dialog.accept();
        else core::ReportError("Impossibile salvare il file " + fileName);
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.resize(640, 480);
    dialog.exec();
}

QTableWidget* MakeGrid(QWidget* parent, const char* name, int cols) {
    auto* g = new QTableWidget(parent);
    g->setObjectName(name);
    core::InitStringGrid(g, 0, cols, 0, cols > 1 ? 2 : 0);
    return g;
}

// The manual page of the editor in a mode (-1 insert .. 2 delete) on an archive. The names are written
// out whole, so that a check of the manual finds every page asked for.
std::string EditorHelpTopic(const RecArchivio& a, int mode) {
    static const char* const kTopics[4][4] = {
        {"anagrafica\\inserisci_articoli.html", "anagrafica\\inserisci_clienti.html",
         "anagrafica\\inserisci_fornitori.html", "anagrafica\\inserisci_elemento.html"},
        {"anagrafica\\modifica_articoli.html", "anagrafica\\modifica_clienti.html",
         "anagrafica\\modifica_fornitori.html", "anagrafica\\modifica_elemento.html"},
        {"anagrafica\\visualizza_articoli.html", "anagrafica\\visualizza_clienti.html",
         "anagrafica\\visualizza_fornitori.html", "anagrafica\\visualizza_elemento.html"},
        {"anagrafica\\cancella_articoli.html", "anagrafica\\cancella_clienti.html",
         "anagrafica\\cancella_fornitori.html", "anagrafica\\cancella_elementi.html"}};
    const int kind = a.DAT.TipoArchArticoliOk || a.TipoArc7 == AArticoli78 ? 0
                     : a.TipoArc7 == AClienti7                             ? 1
                     : a.TipoArc7 == AFornitori7                           ? 2
                                                                           : 3;
    return kTopics[std::clamp(mode + 1, 0, 3)][kind];
}

// The field's help file in the help folder (the user's saved copy first); empty when the field names
// none. Only the base name of the stored name is used, so a name cannot reach outside the folder.
std::string FieldHelpPath(const RecArchivio& a, int field) {
    if (field < 1 || field > a.Arita) return {};
    std::string name = core::TrimBlanks(a.DatiCampi[size_t(field)].NFINF);
    const size_t slash = name.find_last_of("/\\:");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return {};
    const std::string path = core::ReadableProgramFilePath(core::BuildHelpFolderPath(name + ".rtf"));
    return platform::FindPathCaseInsensitive(path);
}

std::string StyleColour(int colour) {
    return QString("#%1").arg(core::DelphiColorToRgb(colour), 6, 16, QChar('0')).toStdString();
}

}  // namespace

void SetInserTestDriver(InserTestDriver driver) { g_driver = std::move(driver); }
void SetColourDialogHook(ColourDialogHook hook) { g_colourDialog = std::move(hook); }
void SetFieldHelpEditorHook(FieldHelpEditorHook hook) { g_fieldHelpEditor = std::move(hook); }

TFormInser* FormInser() {
    if (!g_window) g_window = new TFormInser;
    return g_window;
}

void FreeElementEditorWindow() {
    delete g_window;
    g_window = nullptr;
    g_driver = nullptr;
    g_colourDialog = nullptr;
    g_fieldHelpEditor = nullptr;
}

TFormInser::TFormInser(QWidget* parent) : QDialog(parent) {
    setObjectName("TFormInser");
    setWindowTitle("Inserisci");

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    StringGridk2 = MakeGrid(this, "StringGridk2", 3);
    PageControl1->addTab(StringGridk2, "Anagrafica");
    for (int k = 1; k <= 5; ++k) {
        const std::string name = "StringGrid_pg" + std::to_string(k);
        StringGrid_pg[size_t(k)] = MakeGrid(this, name.c_str(), 3);
        StringGrid_pg[size_t(k)]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        StringGrid_pg[size_t(k)]->hide();
    }
    StringGridk1 = MakeGrid(this, "StringGridk1", 1);
    StringGridk1->hide();
    StringGrid_Tab = MakeGrid(this, "StringGrid_Tab", 2);
    StringGrid_Tab->hide();

    PageControl_help = new QTabWidget(this);
    PageControl_help->setObjectName("PageControl_help");
    PageControl_help->tabBar()->hide();
    RichEdit_help = new QTextEdit(this);
    RichEdit_help->setObjectName("RichEdit_help");
    RichEdit_help->setReadOnly(true);
    PageControl_help->addTab(RichEdit_help, "Dato");
    ComboBox_Vis = new QComboBox(this);
    ComboBox_Vis->setObjectName("ComboBox_Vis");
    ComboBox_Vis->addItems({"dato", "help", "info", "note"});
    Label_Vis = new QLabel(platform::ToQt("  Visualizza: "), this);
    Label_Vis->setObjectName("Label_Vis");

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label2_help = new QLabel(this);
    Label2_help->setObjectName("Label2_help");
    Label2_help->setWordWrap(true);
    Label2_Tab = new QLabel(this);
    Label2_Tab->setObjectName("Label2_Tab");
    Label3 = new QLabel(this);
    Label3->setObjectName("Label3");

    BitBtn1 = core::MakeNonDefaultButton(this, "BitBtn1", "&Salva", "Salva le modifiche. Tasto rapido F2");
    BitBtn_SalvaCont = core::MakeNonDefaultButton(this, "BitBtn_SalvaCont", "Salva e continua");
    BitBtn_Chiudi = core::MakeNonDefaultButton(this, "BitBtn_Chiudi", "Chiudi");
    BitBtn_Esci = core::MakeNonDefaultButton(this, "BitBtn_Esci", "Esci");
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
    Panel_ColoreArt = new QFrame(this);
    Panel_ColoreArt->setObjectName("Panel_ColoreArt");
    Panel_ColoreArt->setFixedSize(40, 20);
    Panel_ColoreArt->setFrameShape(QFrame::Box);
    CheckBox_Segnala = core::MakeCheck(this, "CheckBox_Segnala", "Segnala salvataggio");
    CheckBox_Azzera = core::MakeCheck(this, "CheckBox_Azzera", "Azzera dopo l'inserimento");
    CheckBox_Succ = core::MakeCheck(this, "CheckBox_Succ", "Inserisci in successione");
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
    BitBtn_Continua->setEnabled(false);
    BitBtn_Help = core::MakeNonDefaultButton(this, "BitBtn_Help", "Help", "Visualizza Help");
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
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(Splitter1, 1);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    resize(780, 560);

    StringGridk2->installEventFilter(this);
    Panel_ColoreArt->installEventFilter(this);
    StringGridk2->setItemDelegate(new ValueDelegate(this));
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { SizeColumns(); });
    connect(CheckBox_Commenti, &QCheckBox::toggled, this, [this] { StringGridk2->viewport()->update(); });
    connect(BitBtn_Help, &QPushButton::clicked, this, [this] { core::ShowContextHelp(helpTopic); });
    connect(BitBtn_InfoCampo, &QPushButton::clicked, this, &TFormInser::OpenFieldHelp);
    connect(BitBtn_ColoreSfondo, &QPushButton::clicked, this, &TFormInser::ChooseBackgroundColour);
    connect(StringGridk2, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != 2) return;
        const int row = item->row();
        if (CheckInsertTimeRule(*archive, FieldOfRow(row), mode, CheckBox6->isChecked(), RowValue(row))) {
            SetRowValue(row, "");
            return;
        }
        ConfirmRow(row, true, false);
    });
    connect(StringGridk2, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (m_filling) return;
        RunModificationRules(row);
        RefreshHelpPane();
        RefreshLengthLabel();
        const int field = FieldOfRow(row);
        Button_tab->setVisible(field > 0 && archive->DatiCampi[size_t(field)].EsisteTabOk);
        if (!Button_tab->isHidden()) {
            const QRect cell = StringGridk2->visualItemRect(StringGridk2->item(row, 2));
            Button_tab->setGeometry(cell.right() - cell.height(), cell.top(), cell.height(), cell.height());
            Button_tab->setToolTip(platform::ToQt("Visualizza tabella associata al campo \"" +
                                                  archive->DatiCampi[size_t(field)].NomeCampo + "\""));
        }
    });
    connect(StringGridk2, &QTableWidget::cellDoubleClicked, this, [this](int, int) { OpenTable(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (!BitBtn1->isEnabled() || BitBtn1->isHidden()) return;
        if (SaveButton()) accept();
    });
    connect(BitBtn_SalvaCont, &QPushButton::clicked, this, [this] {
        if (mode != EditorModify || !SaveElement()) return;
        confirmed = true;
        BitBtn_Chiudi->setEnabled(false);
        BitBtn_Esci->setEnabled(false);
    });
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
    connect(ComboBox_Ric, &QComboBox::editTextChanged, this, [this] { FindInGrid(true); });
    connect(ComboBox_Vis, &QComboBox::currentIndexChanged, this, [this] { RefreshHelpPane(); });
    connect(CheckBox_Proteggi, &QCheckBox::toggled, this, [this](bool on) {
        BitBtn1->setEnabled(!on);
        BitBtn_SalvaCont->setEnabled(!on);
    });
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

int TFormInser::FieldOfRow(int row) const {
    if (!archive || row < 0 || row >= StringGridk2->rowCount()) return 0;
    const int n = archive->DatiCampi[size_t(row + 1)].CorrDaAttANum21_0Ana1Ric[0];
    return n >= 1 && n <= archive->Arita ? n : 0;
}

int TFormInser::RowOfField(int field) const {
    if (!archive || field < 1 || field > archive->Arita) return -1;
    const int position = archive->DatiCampi[size_t(field)].CorrDaNumAAtt12_0Ana1Ric[0];
    return position >= 1 && position <= StringGridk2->rowCount() ? position - 1 : -1;
}

std::string TFormInser::RowValue(int row) const { return core::GridCell(StringGridk2, row, 2); }

void TFormInser::SetRowValue(int row, const std::string& value) {
    const bool was = m_filling;
    m_filling = true;
    core::SetGridCell(StringGridk2, row, 2, value);
    const int field = FieldOfRow(row);
    if (field > 0) core::SetGridCell(StringGridk1, field - 1, 0, value);
    m_filling = was;
}

FieldValues TFormInser::CurrentValues() {
    FieldValues values(size_t(archive->Arita + 1));
    for (int row = 0; row < StringGridk2->rowCount(); ++row) {
        const int field = FieldOfRow(row);
        if (field > 0) core::SetGridCell(StringGridk1, field - 1, 0, RowValue(row));
    }
    for (int n = 1; n <= archive->Arita; ++n) values[size_t(n)] = core::GridCell(StringGridk1, n - 1, 0);
    return values;
}

void TFormInser::ShowValues(const FieldValues& values) {
    const bool was = m_filling;
    m_filling = true;
    for (int n = 1; n <= archive->Arita && size_t(n) < values.size(); ++n) {
        core::SetGridCell(StringGridk1, n - 1, 0, values[size_t(n)]);
        const int row = RowOfField(n);
        if (row >= 0) core::SetGridCell(StringGridk2, row, 2, values[size_t(n)]);
    }
    m_filling = was;
    RefreshLengthLabel();
}

void TFormInser::SetUpForMode(int newMode) {
    mode = newMode;
    const bool editing = mode == EditorInsert || mode == EditorModify;
    CheckBox_Segnala->setChecked(core::ArchiveSaveNotice);
    CheckBox_Azzera->setChecked(core::ClearAfterInsert);
    CheckBox_Succ->setChecked(core::InsertInSuccession);
    ComboBox_Vis->setVisible(mode != EditorInsert);
    Label_Vis->setVisible(mode != EditorInsert);
    const int visMax = mode == EditorInsert ? 1 : 3;
    ComboBox_Vis->setCurrentIndex(std::clamp(archive->DAT.TpVisHelpIns, 0, visMax));

    // Grids.
    m_filling = true;
    const int rows = std::clamp(archive->AritaAtt2_0Ana1Ric[0], 0, MaxArchiveFields);
    StringGridk2->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const int n = FieldOfRow(row);
        const INF_CAMPI& f = archive->DatiCampi[size_t(std::max(n, 0))];
        std::string number = core::IntToTextBlankZero(row + 1);
        if (n > 0 && f.EsisteTabOk) number += " #";
        core::SetGridCell(StringGridk2, row, 0, number);
        core::SetGridCell(StringGridk2, row, 1, (n > 0 && n == archive->DAT.CAMPO_EL_CONTR ? "* " : "") + f.NomeCampo);
        core::SetGridCell(StringGridk2, row, 2, "");
    }
    StringGridk1->setRowCount(archive->Arita);
    StringGrid_Tab->setRowCount(rows);
    core::RefreshGridFixedCells(StringGridk2);
    m_filling = false;
    const std::string colour = StyleColour(GetArchiveKindColour(archive->TipoArc7, true));
    StringGridk2->setStyleSheet(QString::fromStdString("QTableWidget { background-color: " + colour + "; }"));

    // Visibility by mode.
    BitBtn_SalvaCont->setVisible(mode == EditorModify);
    CheckBox_Segnala->setVisible(editing);
    CheckBox6->setVisible(editing);
    CheckBox_Succ->setVisible(mode == EditorInsert && allowSuccession);
    if (!CheckBox_Succ->isVisibleTo(this)) CheckBox_Succ->setChecked(false);
    CheckBox_Azzera->setVisible(mode == EditorInsert);
    CheckBox_Proteggi->setVisible(mode == EditorModify);
    CheckBox_Proteggi->setChecked(false);
    BitBtn_AzzeraDati->setVisible(editing);
    BitBtn_Note->setVisible(mode != EditorInsert);
    BitBtn_Cartella->setVisible(mode != EditorInsert);
    CheckBox_CancTutti->setVisible(mode == EditorDelete && remaining > 1);
    CheckBox_CancTutti->setText(platform::ToQt("Cancella tutti (" + core::IntToText(remaining) + ")"));
    Label3->setVisible(mode != EditorDelete);
    Panel_ColoreArt->setVisible(archive->DAT.TipoArchArticoliOk && core::ArticleColorMode > 0 &&
                                archive->DAT.iNcColArt >= 1 && archive->DAT.iNcColArt <= archive->Arita);
    BitBtn_ColoreSfondo->setVisible(editing && archive->DAT.GestColoreOk && archive->DAT.iNcColSfo >= 1 &&
                                    archive->DAT.iNcColSfo <= archive->Arita);
    BitBtn_Gruppi->setVisible(editing && archive->DAT.iNcCatRic >= 1 && archive->DAT.iNcCatRic <= archive->Arita);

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
    BitBtn1->setVisible(mode != EditorView || remaining > 1);
    BitBtn1->setEnabled(true);
    Label1->setVisible(remaining > 1 || mode == EditorInsert);
    Label1->setText(platform::ToQt("Restano " + core::IntToText(remaining - 1)));
    if (archive->DAT.TipoArchArticoliOk) {
        BitBtn_CodFis->setToolTip(platform::ToQt("Consente di calcolare un nuovo codice a barre interno"));
        BitBtn_CodFis->setText(platform::ToQt("Crea Nuovo Codice a Barre"));
    } else {
        BitBtn_CodFis->setToolTip(platform::ToQt("Consente di calcolare il codice fiscale"));
        BitBtn_CodFis->setText(platform::ToQt("Calcolo Codice Fiscale"));
    }
    RefreshMenuCaptions();
    roles = GetEditorCheckRoles(*archive, mode);
    SizeColumns();
    StringGridk2->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                QAbstractItemView::AnyKeyPressed
                                          : QAbstractItemView::NoEditTriggers);
    RefreshPages();
}

void TFormInser::LoadGridsFromRecord() {
    ShowValues(ValuesFromRecord(*archive, editRecord));
    if (mode == EditorInsert) Label1->setText(platform::ToQt("Ins.pos. " + core::IntToText(CountElements(archive->PE) + 1)));
    for (int row = 0; row < StringGrid_Tab->rowCount(); ++row) {
        core::SetGridCell(StringGrid_Tab, row, 0, "");
        core::SetGridCell(StringGrid_Tab, row, 1, "");
    }
    CheckBox_Commenti->setVisible(archive->DAT.VisCommTabAnaOk);
    ApplyElementColours();
}

void TFormInser::StartEditing(bool applyPresets) {
    if (applyPresets) {
        FieldValues values = CurrentValues();
        if (ApplyPresetFieldValues(*archive, values)) {
            ShowValues(values);
            changed = true;
        }
    }
    BitBtn_Chiudi->setEnabled(true);
    BitBtn_Esci->setEnabled(true);
    PageControl1->setCurrentWidget(StringGridk2);
    m_filling = true;
    if (StringGridk2->rowCount() > 0) StringGridk2->setCurrentCell(0, 2);
    m_filling = false;
    lastRow = StringGridk2->rowCount() > 0 ? 0 : -1;
    lastRowValue = lastRow >= 0 ? RowValue(0) : std::string();
    RefreshHelpPane();
    if (lastRow >= 0 && (mode == EditorInsert || mode == EditorModify)) {
        ConfirmRow(0, false, false);
        lastRowValue = RowValue(0);
    }
    BitBtn1->setEnabled(!CheckBox_Proteggi->isChecked());
    RefreshLengthLabel();
}

void TFormInser::ConfirmRow(int row, bool byUser, bool moveNext) {
    if (mode != EditorInsert && mode != EditorModify) return;
    const int field = FieldOfRow(row);
    if (field <= 0) return;
    FieldValues values = CurrentValues();
    const std::string above = row > 0 ? RowValue(row - 1) : std::string();
    const std::string before = values[size_t(field)];
    const bool others = ConfirmFieldValue(*archive, roles, mode, field, row > 0 ? &above : nullptr, values,
                                          [](const std::string& name) { return LookUpMunicipality(name, true, false); });
    if (byUser || others) changed = true;
    ShowValues(values);
    if (field == roles.articleColour) ApplyElementColours();
    if (moveNext && row + 1 < StringGridk2->rowCount()) StringGridk2->setCurrentCell(row + 1, 2);
    if (ComboBox_Vis->currentIndex() == 2) RefreshHelpPane();
    (void)before;
}

void TFormInser::RunModificationRules(int newRow) {
    if (mode != EditorInsert && mode != EditorModify) return;
    if (lastRow >= 0 && lastRow < StringGridk2->rowCount()) {
        const int field = FieldOfRow(lastRow);
        if (CheckModificationRule(*archive, field, mode, CheckBox6->isChecked(), lastRowValue, RowValue(lastRow),
                                  lastRow == newRow)) {
            SetRowValue(lastRow, lastRowValue);
        }
    }
    lastRow = newRow;
    lastRowValue = newRow >= 0 ? RowValue(newRow) : std::string();
}

bool TFormInser::SaveElement() {
    // The text still in an open cell editor is part of the element; the save counts as leaving the row.
    core::FinishGridEdit(StringGridk2);
    const int row = StringGridk2->currentRow();
    if (row >= 0) {
        ConfirmRow(row, false, false);
        RunModificationRules(row);
    }
    changed = false;
    const std::string newRecord = RecordFromValues(*archive, CurrentValues());
    if (mode == EditorModify) {
        if (!SaveModifiedElement(*archive, element, editRecord, newRecord, Caption(), CheckBox_Segnala->isChecked())) {
            changed = true;
            return false;
        }
        editRecord = element->STR_ELEM.s;
    } else if (mode == EditorInsert) {
        PuntElem inserted = InsertNewElement(*archive, newRecord, Caption());
        if (!inserted) {
            changed = true;
            return false;
        }
        editRecord.clear();
        Label1->setText(platform::ToQt("Ins.pos. " + core::IntToText(CountElements(archive->PE) + 1)));
        if (CheckBox_Segnala->isChecked()) {
            core::GetMessageBackend()->Beep();
            if (core::NotifyArchiveInsert) core::ShowInfo("Inserimento effettuato");
        }
        if (CheckBox_Azzera->isChecked()) ClearValues();
    }
    if (archive->DAT.UltimoCodBar != archive->DAT.PrecCodBar) {
        SaveSharedArchiveOptions(*archive);
        archive->DAT.PrecCodBar = archive->DAT.UltimoCodBar;
    }
    return true;
}

void TFormInser::DeleteElement() {
    if (DeleteEditedElement(*archive, element, Caption(), !skipElementLogs)) element = nullptr;
}

bool TFormInser::SaveButton() {
    confirmed = true;
    if (mode == EditorInsert || mode == EditorModify) {
        if (!SaveElement()) {
            confirmed = false;
            return false;
        }
        if (mode == EditorInsert && !CheckBox_Succ->isHidden() && CheckBox_Succ->isChecked()) {
            element = nullptr;
            FieldValues values = CurrentValues();
            FillAutomaticCodes(*archive, values);
            ShowValues(values);
            StartEditing(false);
            return false;
        }
    } else if (mode == EditorDelete) {
        DeleteElement();
    }
    return true;
}

void TFormInser::ClearValues() {
    FieldValues values(size_t(archive->Arita + 1));
    ShowValues(values);
    for (int row = 0; row < StringGrid_Tab->rowCount(); ++row) {
        core::SetGridCell(StringGrid_Tab, row, 0, "");
        core::SetGridCell(StringGrid_Tab, row, 1, "");
    }
    changed = false;
    lastRowValue = lastRow >= 0 ? RowValue(lastRow) : std::string();
}

void TFormInser::RefreshLengthLabel() {
    const int row = StringGridk2->currentRow();
    const int field = FieldOfRow(row);
    if (field <= 0) {
        Label3->clear();
        return;
    }
    const int length = int(RowValue(row).size());
    const int width = archive->DatiCampi[size_t(field)].LunghCampo;
    Label3->setText(platform::ToQt("Lung. " + core::IntToText(length) + "/" + core::IntToText(width)));
    Label3->setStyleSheet(length > width ? "background-color: #00FFFF" : "");
}

void TFormInser::RefreshHelpPane() {
    const int row = StringGridk2->currentRow();
    const int field = FieldOfRow(row);
    const int kind = ComboBox_Vis->currentIndex();
    static const char* const kTabs[] = {"Dato", "Help", "Info", "Note"};
    PageControl_help->setTabText(0, kTabs[std::clamp(kind, 0, 3)]);
    if (field > 0) {
        const INF_CAMPI& f = archive->DatiCampi[size_t(field)];
        Label2_help->setText(platform::ToQt(core::ReplaceChar(f.LHELP, '#', ' ') + " [" + core::IntToText(field) + "]"));
        Label2_Tab->setText(platform::ToQt(f.EsisteTabOk ? TableCommentOfRow(row) : core::TrimBlanks(f.LFORM)));
    }
    std::string text;
    QFont font = RichEdit_help->font();
    if (kind == 0) {
        text = core::InsertAfterEachChar(RowValue(row), "\xA0");
        font.setPointSize(14);
    } else if (kind == 1) {
        font.setPointSize(10);
        RichEdit_help->clear();
        RichEdit_help->setFont(font);
        const std::string help = FieldHelpPath(*archive, field);
        if (!help.empty() && core::FileExistsAt(help)) core::LoadRichTextFile(RichEdit_help, help);
        return;
    } else if (kind == 2) {
        font.setPointSize(10);
        const FieldValues values = CurrentValues();
        for (int n = 1; n <= archive->Arita; ++n) {
            const INF_CAMPI& f = archive->DatiCampi[size_t(n)];
            if (f.TpInfo <= 0) continue;
            if (f.TpInfo == 3 || f.TpInfo == 7) text += f.NomeCampo + ": \n" + values[size_t(n)] + "\n";
            else text += f.NomeCampo + ": " + values[size_t(n)] + "\n";
            if (f.TpInfo == 5 || f.TpInfo == 7) text += "\n";
        }
    } else if (kind == 3 && element && mode != EditorInsert) {
        font.setPointSize(8);
        std::vector<std::string> lines;
        LoadNoteLines(*archive, element->CodiceInt, lines, false);
        for (const std::string& l : lines) text += l + "\n";
    }
    RichEdit_help->setFont(font);
    RichEdit_help->setPlainText(platform::ToQt(text));
}

void TFormInser::OpenFieldHelp() {
    const int field = FieldOfRow(StringGridk2->currentRow());
    std::string path = FieldHelpPath(*archive, field);
    if (path.empty()) return;
    if (!core::FileExistsAt(path)) {
        // A new help file starts with one line; the program folder may be read-only, so it is created
        // where the user's copies of program files live.
        path = core::WritableProgramFilePath(path);
        core::EnsureFolder(path.substr(0, path.rfind('/') + 1));
        if (!platform::WriteTextLines(path, {"Help"})) {
            core::ReportError("Impossibile creare il file " + path);
            return;
        }
    }
    const std::string caption = "Help campo: " + archive->DatiCampi[size_t(field)].NomeCampo;
    if (g_fieldHelpEditor) g_fieldHelpEditor(caption, path, true);
    else EditRichTextFile(this, caption, path, true);
    RefreshHelpPane();
}

std::string TFormInser::TableCommentOfRow(int row) {
    const int field = FieldOfRow(row);
    if (field <= 0 || !archive->DatiCampi[size_t(field)].EsisteTabOk) return {};
    const std::string value = RowValue(row);
    if (value.find(kCommentArrow) != std::string::npos) return {};
    // The cache holds "=" + value, so that an emptied cache never matches an empty value.
    if (core::GridCell(StringGrid_Tab, row, 0) != "=" + value) {
        std::string comment;
        const std::string table = core::TrimBlanks(archive->DatiCampi[size_t(field)].NFTAB);
        std::vector<core::TableRow> rows;
        if (!table.empty() && !core::TrimBlanks(value).empty() &&
            core::ReadTableFile(platform::FindPathCaseInsensitive(core::TableFilePath(table + ".tab")), rows)) {
            comment = core::FindTableComment(rows, value);
        }
        core::SetGridCell(StringGrid_Tab, row, 0, "=" + value);
        core::SetGridCell(StringGrid_Tab, row, 1, comment);
    }
    return core::GridCell(StringGrid_Tab, row, 1);
}

std::string TFormInser::CellDisplayText(int row) {
    const std::string value = RowValue(row);
    if (!CheckBox_Commenti->isChecked() || !CheckBox_Commenti->isVisibleTo(this)) return value;
    if (value.find(kCommentArrow) != std::string::npos) return value;
    const std::string comment = TableCommentOfRow(row);
    return comment.empty() ? value : value + kCommentArrow + comment;
}

void TFormInser::ChooseBackgroundColour() {
    const int field = archive->DAT.iNcColSfo;
    if ((mode != EditorInsert && mode != EditorModify) || field < 1 || field > archive->Arita) return;
    int chosen = 0;
    if (!RunColourDialog(this, backColour > 100 ? backColour : 0xFFFFFF, chosen)) return;
    FieldValues values = CurrentValues();
    const std::string text = core::SetHashSuffixNumber(values[size_t(field)], chosen);
    // A text cut to the field would store another colour: it is refused instead.
    if (chosen < 0 || int(text.size()) > archive->DatiCampi[size_t(field)].LunghCampo) {
        core::ReportError("Colore selezionato errato");
        return;
    }
    values[size_t(field)] = text;
    ShowValues(values);
    changed = true;
    ApplyElementColours();
}

void TFormInser::ChooseArticleColour() {
    const int field = archive->DAT.iNcColArt;
    if ((mode != EditorInsert && mode != EditorModify) || field < 1 || field > archive->Arita) return;
    FieldValues values = CurrentValues();
    const int current = core::TextToIntDef(core::GetHashSuffixNumber(values[size_t(field)]));
    int chosen = 0;
    if (!RunColourDialog(this, current > 100 ? current : 0xFFFFFF, chosen)) return;
    const std::string text = core::SetHashSuffixNumber(values[size_t(field)], chosen);
    if (chosen < 0 || int(text.size()) > archive->DatiCampi[size_t(field)].LunghCampo) {
        core::ReportError("Colore selezionato errato");
        return;
    }
    values[size_t(field)] = text;
    ShowValues(values);
    changed = true;
    ApplyElementColours();
}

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
    if (StringGridk2->showGrid()) ++painted0;
    const int client = StringGridk2->isVisible() ? StringGridk2->viewport()->width()
                                                 : std::max(0, StringGridk2->width() - 2 * StringGridk2->frameWidth());
    const int w0 = std::max({9, widest0 + 7, painted0});
    int w1 = std::max(int(client * 0.27), widest1 + 7);
    const int cap = int(client * 0.45);
    if (w0 + w1 > cap) w1 = std::max(0, cap - w0);
    const int w2 = std::max(0, client - w0 - w1 - 4);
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
    m_loadedW = width;
    m_loadedH = height;
    m_loadedT = top;
    m_loadedL = left;
    m_loadedExtra = panel;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (!stored || width <= 0 || height <= 0) {
        width = std::clamp(int(avail.width() * 0.93), 639, 799);
        const int rowHeight = StringGridk2->verticalHeader()->defaultSectionSize();
        const int wanted = std::min(StringGridk2->rowCount() * (rowHeight + 1) + 73, int(avail.height() * 0.9));
        const int lowest = archive && archive->DAT.TpVisHelpIns == 0 && !archive->DAT.GestFotoOk ? 392 : 504;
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
    if (panel < kMinPanelWidth) panel = int(width * 0.3625);
    setGeometry(left, top, width, height);
    // The splitter takes sizes in proportion to its width: it is laid out first so the panel keeps its pixels.
    if (layout()) layout()->activate();
    Splitter1->setSizes({panel, std::max(0, Splitter1->width() - panel - Splitter1->handleWidth())});
    m_placementLoaded = true;
}

void TFormInser::StorePlacement() {
    if (!m_placementLoaded) return;
    m_placementLoaded = false;
    const QRect now = geometry();
    core::SaveFormPlacementWithExtra("TFormInser", now.width(), now.height(), now.top(), now.left(), m_loadedW,
                                     m_loadedH, m_loadedT, m_loadedL, m_loadedExtra, Panel_Sx->width());
}

void TFormInser::RefreshPages() {
    if (!archive) return;
    std::array<int, 6> counts{};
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
    const FieldValues values = CurrentValues();
    const int art = archive->DAT.iNcColArt;
    if (art >= 1 && art <= archive->Arita) {
        const int colour = core::TextToIntDef(core::GetHashSuffixNumber(values[size_t(art)]));
        Panel_ColoreArt->setStyleSheet(colour > 100 ? QString::fromStdString("background-color: " + StyleColour(colour))
                                                    : QString());
    }
    int colour = 0;
    const int back = archive->DAT.iNcColSfo;
    if (archive->DAT.GestColoreOk && back >= 1 && back <= archive->Arita)
        colour = core::TextToIntDef(core::KeepDigits(core::GetHashSuffixNumber(values[size_t(back)])));
    backColour = colour > 100 ? colour : 0;
    const int due = archive->DAT.iNcScadenza;
    if (archive->DAT.GestScadenzaOk && due >= 1 && due <= archive->Arita) {
        const int key = core::DateTextToKey35(values[size_t(due)]);
        const int today = core::DateTextToKey35(core::FormatTodayDate());
        if (key > 0 && key <= today + archive->DAT.ggAvvisoScadenza && colour <= 100) colour = 0x00CCCEFF;
    }
    const int gridColour = colour > 100 ? colour : GetArchiveKindColour(archive->TipoArc7, true);
    StringGridk2->setStyleSheet(QString::fromStdString("QTableWidget { background-color: " + StyleColour(gridColour) + "; }"));
}

void TFormInser::OpenTable() {
    const int row = StringGridk2->currentRow();
    const int field = FieldOfRow(row);
    if (field <= 0) return;
    const bool editing = mode == EditorInsert || mode == EditorModify;
    const int groupsRole = archive->DAT.TipoArchArticoliOk ? 58 : 36;
    const INF_CAMPI& f = archive->DatiCampi[size_t(field)];
    if (field == MapPredefinedField(*archive, groupsRole)) {
        std::string groups;
        if (archives::AssignSearchGroup(archive->NUMARCH, groups) && editing) {
            SetRowValue(row, groups);
            changed = true;
        }
        return;
    }
    const int d1 = MapPredefinedField(*archive, 25), d2 = MapPredefinedField(*archive, 26),
              d3 = MapPredefinedField(*archive, 27);
    if (archive == ClientsArchive && field > 0 && (field == d1 || field == d2 || field == d3)) {
        if (mode != EditorModify || !element) {
            core::ReportError("La tabella delle \"Destinazioni Merce\" \xE8 visualizzabile solo in fase di modifica del Cliente.");
            return;
        }
        const std::string table = MakeDestinationTableName(element->CodiceInt, archive->TipoArc7);
        FieldValues values = CurrentValues();
        const std::string current = core::EncodeBarField(values[size_t(d1)]) + core::EncodeBarField(d2 > 0 ? values[size_t(d2)] : "") +
                                    core::EncodeBarField(d3 > 0 ? values[size_t(d3)] : "");
        std::string result;
        ChooseDestination("Tabella delle Destinazioni Merce", table, current, result);
        if (DestinationPickConfirmed) {
            for (int n : {d1, d2, d3}) {
                const std::string part = core::PopBarField(result);
                if (n >= 1 && n <= archive->Arita) values[size_t(n)] = part.substr(0, size_t(archive->DatiCampi[size_t(n)].LunghCampo));
            }
            ShowValues(values);
            changed = true;
        }
        const std::string path = DestinationTablePath(table);
        if (core::FileExistsAt(path)) {
            for (int n : {d1, d2, d3}) {
                if (n < 1 || n > archive->Arita || core::TrimBlanks(archive->DatiCampi[size_t(n)].NFTAB).empty()) continue;
                core::CopyTextFile(path, core::TableFilePath(archive->DatiCampi[size_t(n)].NFTAB));
            }
        }
        return;
    }
    std::string table = core::TrimBlanks(f.NFTAB);
    if (core::AppendCategoryNumber && archive->DAT.TipoArchArticoliOk && IsSizeOrColourField(*archive, field)) {
        const int category = MapPredefinedField(*archive, 16);
        if (category >= 1) table += core::ReformatNumberTextBlankZero(CurrentValues()[size_t(category)], 0);
    }
    std::string picked;
    core::PickValueFromTable(f.NomeCampo, "", table + ".tab", RowValue(row), IsDueDateCodeField(*archive, field),
                             editing, true, GetCategoryKindOfField(*archive, field, true), picked);
    if (core::TablePickConfirmed && editing) {
        SetRowValue(row, picked.substr(0, size_t(std::max(0, f.LunghCampo))));
        changed = true;
        ConfirmRow(row, false, false);
        if (IsDueDateCodeField(*archive, field)) {
            const int pay = archive->DAT.iNcCondPag;
            if (pay >= 1 && pay <= archive->Arita) {
                FieldValues values = CurrentValues();
                values[size_t(pay)] = core::TrimBlanks(picked) == "300" ? std::string() : core::TablePickValue;
                ShowValues(values);
            }
        }
    }
    // The table may have been edited in the table window: its comments are looked up again.
    for (int r = 0; r < StringGrid_Tab->rowCount(); ++r) core::SetGridCell(StringGrid_Tab, r, 0, "");
    StringGridk2->viewport()->update();
    RefreshHelpPane();
}

void TFormInser::AssignSearchGroup() {
    const int field = archive ? archive->DAT.iNcCatRic : 0;
    if (!archive || field < 1 || field > archive->Arita || (mode != EditorInsert && mode != EditorModify)) return;
    std::string groups;
    if (!archives::AssignSearchGroup(archive->NUMARCH, groups)) return;
    FieldValues values = CurrentValues();
    values[size_t(field)] = groups.substr(0, size_t(std::max(0, archive->DatiCampi[size_t(field)].LunghCampo)));
    ShowValues(values);
    changed = true;
}

void TFormInser::OpenNotes(bool warning) {
    if (!element) return;
    const int notesField = MapPredefinedField(*archive, archive->DAT.NcNote);
    const FieldValues values = CurrentValues();
    const std::string title = RowValue(archive->DAT.TipoArchArticoliOk ? 2 : 0);
    const std::string notes = notesField >= 1 && notesField <= archive->Arita ? values[size_t(notesField)] : "";
    std::string result;
    // Viewing an element shows its notes but does not change them; saving needs the modify right.
    const bool readOnly = mode == EditorView || mode == EditorDelete;
    ShowRecordNotes(title, notes, *archive, element->CodiceInt, warning, result, readOnly);
    if (notesField >= 1 && notesField <= archive->Arita && result != notes) {
        const int row = RowOfField(notesField);
        FieldValues fresh = CurrentValues();
        fresh[size_t(notesField)] = result.substr(0, size_t(archive->DatiCampi[size_t(notesField)].LunghCampo));
        ShowValues(fresh);
        if (row >= 0 && mode == EditorModify) changed = true;
    }
    RefreshPages();
    RefreshHelpPane();
}

void TFormInser::OpenFolder() {
    if (mode == EditorInsert) return;
    FieldValues values = CurrentValues();
    std::string folder;
    if (archive->DAT.TpGestCartInCampo == 1) {
        const int n = MapPredefinedField(*archive, archive->DAT.NcPrcCrt);
        if (n < 1 || n > archive->Arita) {
            core::ReportError("Campo \"Percorso cartella\" non definito");
            return;
        }
        folder = core::TrimBlanks(values[size_t(n)]);
        if (folder.empty()) {
            core::ChooseFolder("", "Cartella da associare", folder);
            if (!folder.empty() && (mode == EditorModify)) {
                values[size_t(n)] = folder;
                ShowValues(values);
                changed = true;
            }
        }
    } else {
        folder = GetElementFolderPath(*archive, values, element ? element->CodiceInt : 0);
    }
    if (folder.empty()) return;
    // Only folders inside the archive folder are opened: a stored path cannot open anything else.
    if (!IsFolderInsideArchives(folder)) {
        core::ReportError("Cartella non valida: " + folder);
        return;
    }
    core::ExploreFolder(folder);
}

void TFormInser::FiscalCodeButton() {
    const bool editing = mode == EditorInsert || mode == EditorModify;
    FieldValues values = CurrentValues();
    if (archive->DAT.TipoArchArticoliOk) {
        if (!editing) return;
        const int b = archive->DAT.NumCCodBarAuto;
        if (ComputeNextBarcode(*archive, archive->DAT.UltimoCodBar) && b >= 1 && b <= archive->Arita) {
            values[size_t(b)] = std::to_string(static_cast<long long>(archive->DAT.UltimoCodBar));
            ShowValues(values);
            changed = true;
        }
        SaveSharedArchiveOptions(*archive);
        archive->DAT.PrecCodBar = archive->DAT.UltimoCodBar;
        return;
    }
    auto value = [&](int p) {
        const int n = MapPredefinedField(*archive, p);
        return n >= 1 && n <= archive->Arita ? values[size_t(n)] : std::string();
    };
    std::string result;
    OpenFiscalCodeCalculator(value(1), value(4), value(10), editing, result);
    const int n = MapPredefinedField(*archive, 10);
    if (editing && n >= 1 && n <= archive->Arita && result != values[size_t(n)]) {
        values[size_t(n)] = result;
        ShowValues(values);
        changed = true;
    }
}

void TFormInser::CopyToClipboard() {
    if (WriteElementClipboard(*archive, CurrentValues())) BitBtn_Incolla->setEnabled(true);
}

void TFormInser::PasteFromClipboard() {
    FieldValues values = CurrentValues();
    if (!ReadElementClipboard(*archive, values)) return;
    ShowValues(values);
    changed = true;
}

void TFormInser::FindInGrid(bool fromStart) {
    if (!fromStart) core::RememberComboText(ComboBox_Ric);
    BitBtn_Trova->setEnabled(!ComboBox_Ric->currentText().isEmpty());
    int foundCol = 0;
    const int start = fromStart ? 0 : StringGridk2->currentRow() + 1;
    const bool found = core::FindComboTextInGrid(0, 0, start, 0, foundCol, StringGridk2, ComboBox_Ric);
    BitBtn_Continua->setEnabled(found);
}

void TFormInser::StoreOptions() {
    core::ArchiveSaveNotice = CheckBox_Segnala->isChecked();
    core::ClearAfterInsert = CheckBox_Azzera->isChecked();
    if (CheckBox_Succ->isVisibleTo(this)) core::InsertInSuccession = CheckBox_Succ->isChecked();
}

bool TFormInser::MayClose() {
    core::FinishGridEdit(StringGridk2);
    if (!BitBtn1->isEnabled() || !changed || mode == EditorView || mode == EditorDelete) return true;
    const int answer = core::AskSaveChanges();
    if (answer == core::AnswerYes) {
        if (!SaveElement()) return false;
        confirmed = true;
        return true;
    }
    return answer == core::AnswerNo;
}

void TFormInser::reject() {
    if (MayClose()) QDialog::reject();
}

void TFormInser::closeEvent(QCloseEvent* event) {
    if (MayClose()) {
        StorePlacement();
        event->accept();
    } else {
        event->ignore();
    }
}

void TFormInser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RestorePlacement();
    core::ApplyColorScheme(this);
    core::ApplyGridStyle(StringGridk2);
    SizeColumns();
}

void TFormInser::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    SizeColumns();
}

void TFormInser::done(int result) {
    StorePlacement();
    QDialog::done(result);
}

bool TFormInser::eventFilter(QObject* watched, QEvent* event) {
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
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ConfirmRow(row, true, true);
            return true;
        case Qt::Key_Tab:
            ConfirmRow(row, true, false);
            return false;
        case Qt::Key_F2:
            BitBtn1->click();
            return true;
        case Qt::Key_F3:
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
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Entries

namespace {

bool CheckRight(const RecArchivio& archive, int mode) {
    return core::CheckModuleAccess(core::GetArchiveAccessModule(archive.TipoArc7), mode != EditorView, true);
}

int ShowWindow(TFormInser& w) {
    const int result = g_driver ? g_driver(w) : w.exec();
    w.StoreOptions();
    return result;
}

// Shows one element (modify, view, delete) under its lock; the result is the confirmed flag.
bool ShowElement(TFormInser& w, int mode) {
    w.confirmed = false;
    w.changed = false;
    std::string lockName;
    const bool locked = (mode == EditorModify || mode == EditorDelete) && w.element && w.element->CodiceInt >= 1;
    if (locked) {
        MakeElementLockName("RecArc", w.archive->TipoArc7, w.element->CodiceInt, lockName);
        if (!core::AcquireNamedLockWithRetry(lockName, "Anagrafica")) return false;
    }
    w.SetUpForMode(mode);
    w.LoadGridsFromRecord();
    w.StartEditing(false);
    std::string notes;
    const int notesField = MapPredefinedField(*w.archive, w.archive->DAT.NcNote);
    if (notesField >= 1 && notesField <= w.archive->Arita) {
        GetFieldText(*w.archive, w.editRecord, notesField, notes);
        if (HasNoteMarker('A', notes)) w.OpenNotes(true);
    }
    ShowWindow(w);
    if (locked) core::ReleaseNamedLock(lockName);
    return w.confirmed;
}

void PrepareEntry(TFormInser& w, RecArchivio* archive, int mode) {
    w.archive = archive;
    w.CheckBox_CancTutti->setChecked(false);
    if (mode >= 0 && mode <= 2) w.helpTopic = EditorHelpTopic(*archive, mode);
    w.mode = mode;
}

}  // namespace

bool InsertArchiveElement(RecArchivio* archive, bool applyPresets, bool allowSuccession, bool directSave) {
    if (!archive || !CheckRight(*archive, EditorInsert) || !EnsureArchiveLoaded(archive->TipoArc7)) return false;
    TFormInser& w = *FormInser();
    w.confirmed = false;
    w.changed = false;
    w.mode = EditorInsert;
    w.CheckBox_CancTutti->setChecked(false);
    w.archive = archive;
    w.element = nullptr;
    w.remaining = 0;
    w.batchMode = false;
    w.allowSuccession = allowSuccession;
    std::string lockName;
    MakeElementLockName("RecArc", archive->TipoArc7, 0, lockName);
    if (!core::AcquireNamedLockWithRetry(lockName, "Anagrafica")) return false;
    w.SetUpForMode(EditorInsert);
    w.editRecord.clear();
    w.LoadGridsFromRecord();
    FieldValues values = w.CurrentValues();
    FillAutomaticCodes(*archive, values);
    w.ShowValues(values);
    w.helpTopic = EditorHelpTopic(*archive, EditorInsert);
    w.BitBtn_Incolla->setEnabled(core::FileExistsAt(GetElementClipboardPath()));
    w.StartEditing(applyPresets);
    bool saved = false;
    if (directSave) {
        w.confirmed = true;
        saved = w.SaveElement();
    } else {
        ShowWindow(w);
        saved = w.confirmed;
    }
    core::ReleaseNamedLock(lockName);
    return saved;
}

bool EditArchiveElement(RecArchivio* archive, PuntElem element, int mode) {
    if (!archive || !element || !CheckRight(*archive, mode)) return false;
    TFormInser& w = *FormInser();
    PrepareEntry(w, archive, mode);
    w.element = element;
    w.remaining = 1;
    w.batchMode = false;
    w.allowSuccession = false;
    w.skipElementLogs = false;
    ReadElementRecordText(*archive, element, w.editRecord);
    return ShowElement(w, mode);
}

void EditArchiveElements(RecArchivio* archive, int mode) {
    if (!archive) return;
    TFormInser& w = *FormInser();
    w.batchMode = false;
    if (mode == 3) {
        w.batchMode = archive->DAT.TipoArchArticoliOk;
        mode = EditorModify;
    }
    if (!CheckRight(*archive, mode)) return;
    PrepareEntry(w, archive, mode);
    w.allowSuccession = false;
    static const char* const kVerbs[] = {"Modificare", "Visualizzare", "Cancella"};
    const std::string title = w.batchMode ? "Articolo precedente lotto"
                                          : GetArchiveElementsName(*archive) + " da " + kVerbs[mode];
    if (!SearchArchive(*archive, title, w.batchMode, true, false)) return;
    const int chosen = CountSelectedElements(archive->PE);
    w.skipElementLogs = chosen > MaxLoggedDeletions;
    if (w.skipElementLogs) {
        static const char* const kCaptions[] = {"Modifica", "Visualizza", "Cancella"};
        core::WriteActivityLog(ArchiveActivityLogArea, std::string(kCaptions[mode]) + " " +
                                                           GetArchiveKindSingularName(archive->TipoArc7) + ": " +
                                                           core::IntToText(chosen) + " elementi");
    }
    int left = chosen;
    bool deleteAll = false;
    for (PuntElem e = archive->PE; e;) {
        PuntElem next = e->Psucc;  // a deleted element is freed
        if (!e->ValidoSel) {
            e = next;
            continue;
        }
        w.element = e;
        w.remaining = left--;
        ReadElementRecordText(*archive, e, w.editRecord);
        if (mode == EditorDelete && deleteAll) {
            std::string lockName;
            const int code = e->CodiceInt;  // e is freed by the deletion
            MakeElementLockName("RecArc", archive->TipoArc7, code, lockName);
            if (code < 1 || core::AcquireNamedLockWithRetry(lockName, "Anagrafica")) {
                w.DeleteElement();
                if (code >= 1) core::ReleaseNamedLock(lockName);
            }
            e = next;
            continue;
        }
        const bool ok = ShowElement(w, mode);
        if (mode == EditorDelete && ok && w.CheckBox_CancTutti->isChecked()) deleteAll = true;
        if (!ok || w.batchMode) break;
        e = next;
    }
}

}  // namespace archives
