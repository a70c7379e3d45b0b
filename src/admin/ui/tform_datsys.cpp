/*
 * Builds and runs the "Dati di Sistema" settings window: seven tabs of controls, filled from the
 * program's global settings and written back to them. ShowSystemSettings is the entry point. It
 * saves the active account, reloads the settings, fills the window, chooses which tabs show and
 * runs the window; unless the window is confirmed, it discards the changes using the values it
 * kept. While the window is open, rounding codes and grid colours live in its own members, and
 * UpdateVisibility recomputes which controls show whenever a box changes. CheckServerFolder
 * refuses an unusable data folder or workstation setup, and StoreSystemSettings assigns every
 * global and saves the settings files.
 */
#include "admin/ui/tform_datsys.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDate>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "admin/settings_rules.h"
#include "admin/ui/admin_entries.h"
#include "admin/ui/settings_controls.h"
#include "core/settings_save.h"
#include "core/command_failure.h"
#include "core/ui/date_fields.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/rounding_codes.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/help_window.h"
#include "core/ui/info_windows.h"
#include "core/ui/radio_group.h"
#include "core/ui/rounding_editor.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "core/window_globals.h"
#include "documents/ledgers.h"
#include "documents/line_articles.h"

namespace admin {

namespace {

// Test hook set by SetDatSysTestDriver. When it is non-empty, ShowSystemSettings passes
// RunSettingsWindow a callable that calls the hook with the open window.
DatSysTestDriver g_datsysDriver;

// The two grid-row colours that "Ripristina il colore di Default" puts back into m_clientColor,
// m_supplierColor and their swatches.
constexpr int kDefaultClientColor = 0x00E8FFFF;
constexpr int kDefaultSupplierColor = 0x00FBEFE6;
// StoreSystemSettings falls back to this scale whenever the parsed "Fattore di scala" is below
// 0.01, for example 0 or a negative number.
constexpr double kDefaultPdfScale = 1.332;

// The format codes of the rounding tab, in the order of its fields.
std::array<int*, TFormDatSys::kRoundingFields> RoundingCodes() {
    using namespace core;
    // Index i here is index i of m_codes, Edit_Arr, Label_Arr and the labels in
    // BuildArrotondamenti. Reordering one list alone would load and save a code into the wrong
    // field. Returning pointers lets FillFromSettings read, and StoreSystemSettings write, all
    // seven globals in one loop.
    return {&SalePriceFormatCode, &AmountFormatCode,          &DocumentTotalsFormatCode, &EuroAmountFormatCode,
            &QuantityFormatCode,  &PositivePercentFormatCode, &NegativePercentFormatCode};
}

// Parallel accessors for the three backup folders: index i is folder i+1, matching
// CheckBox_Cart[i], Edit_Cart[i], SpinEdit_Giorni[i] and DateEdit_Ultimo[i]. FillFromSettings
// reads through them and StoreSystemSettings writes through them.
std::array<std::string*, 3> BackupPaths() {
    return {&core::BackupFolder1Path, &core::BackupFolder2Path, &core::BackupFolder3Path};
}
std::array<bool*, 3> BackupEnabled() {
    return {&core::BackupFolder1Enabled, &core::BackupFolder2Enabled, &core::BackupFolder3Enabled};
}
std::array<int*, 3> BackupIntervals() {
    return {&core::BackupFolder1IntervalDays, &core::BackupFolder2IntervalDays, &core::BackupFolder3IntervalDays};
}
// UpdateVisibility also reads these keys to decide whether a folder's last-backup date is shown at
// all.
std::array<int*, 3> BackupLastDates() {
    return {&core::BackupFolder1LastDate, &core::BackupFolder2LastDate, &core::BackupFolder3LastDate};
}
// Index i is the global behind Edit_Firma[i].
std::array<std::string*, 3> SignatureLines() {
    return {&core::SignatureLine1, &core::SignatureLine2, &core::SignatureLine3};
}

// Turns a stored last-backup key into a value for the date field. When the split parts do not form
// a real date, for example day 31 of month 2, the field shows today instead.
QDate DateOfKey35(int key) {
    int32_t day = 0, month = 0, year = 0;
    core::SplitDateKey35(key, day, month, year);
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate::currentDate();
}

// Places one row in a four-column grid: the label in column 0, the field in column 1, and up to
// two buttons in columns 2 and 3. A null label leaves column 0 empty.
void AddRow(QGridLayout* grid, int row, QWidget* label, QWidget* field, QWidget* b1 = nullptr, QWidget* b2 = nullptr) {
    if (label) grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    if (b1) grid->addWidget(b1, row, 2);
    if (b2) grid->addWidget(b2, row, 3);
}

}  // namespace

// Replaces the hook for every later ShowSystemSettings call; passing an empty driver turns the
// hook off.
void SetDatSysTestDriver(DatSysTestDriver driver) { g_datsysDriver = std::move(driver); }

// The frame's Help action and the Guida button both open ShowHelpPage.
TFormDatSys::TFormDatSys(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().NoColours().Help([this] { ShowHelpPage(); })) {
    setObjectName("TFormDatSys");
    setWindowTitle("Dati di Sistema");
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    // Tabs appear in the order they are built here. TagInfoPages must run after every Build call,
    // because it touches controls on all tabs as well as RichEdit1 and CheckBox_VisHelp, which
    // only BuildBottom creates.
    BuildPredefiniti();
    BuildArrotondamenti();
    BuildVari();
    BuildMultiutenza();
    BuildSalvataggi();
    BuildIntestatario();
    BuildPersonalizza();
    BuildBottom();
    TagInfoPages();
    resize(820, 600);
}

void TFormDatSys::TagInfoPages() {
    // Each tab has its information page, a few controls one of their own; the others show their tab's.
    const std::pair<QWidget*, int> tags[] = {{TabSheet_Predefiniti, 611},  {TabSheet_Arrotondamenti, 612},
                                             {TabSheet_Vari, 613},         {TabSheet_Multiutenza, 614},
                                             {TabSheet_Salvataggi, 615},   {TabSheet_Intestatario, 601},
                                             {TabSheet_Personalizza, 617}, {CheckBox_IvaComp, 101},
                                             {RadioGroup_Migliaia, 621},   {RadioGroup_Menu, 622},
                                             {StringGrid_Col, 623},        {CheckBox_ColPers, 623},
                                             {StringGrid_Extra, 624},      {Edit_Server, 625},
                                             {SpinEdit_Utente, 626},       {CheckBox_Multi, 626},
                                             {CheckBox_Integrita, 627},    {GroupBox_AltreCart, 628},
                                             {CheckBox_AltreCart, 628},    {GroupBox_Cartelle, 629},
                                             {CheckBox_Riservati, 630},    {RadioGroup_Finestre, 631},
                                             {CheckBox_Modifica, 632}};
    // Each tag is stored as the Qt dynamic property "tag". Some controls share a number, for
    // example StringGrid_Col and CheckBox_ColPers, so they open the same page.
    for (const auto& [control, tag] : tags) control->setProperty("tag", tag);
    // The help box is passed as a callable, so its state is read at each change rather than once,
    // here.
    core::WatchInfoPages(
        PageControl1, this, RichEdit1, [this] { return CheckBox_VisHelp->isChecked(); }, "FormDatSys");
    // Changing tab shows the page tagged on the newly current tab.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { ShowInfoPageOf(PageControl1->currentWidget()); });
}

// Shows the page for the given control according to the Aiuto box's current state. ShowTabs also
// calls this after choosing the opening tab.
void TFormDatSys::ShowInfoPageOf(const QObject* control) {
    core::ShowInfoPageOf(control, this, RichEdit1, CheckBox_VisHelp->isChecked(), "FormDatSys");
}

// In UpdateVisibility, CheckBox_IvaComp, CheckBox_Tronca, CheckBox_SomSconti and CheckBox_Omaggi
// are enabled only while Modifica is ticked, and CheckBox_Anno2 shows only where dates are written
// day first.
void TFormDatSys::BuildPredefiniti() {
    TabSheet_Predefiniti = new QWidget;
    TabSheet_Predefiniti->setObjectName("TabSheet_Predefiniti");
    QWidget* t = TabSheet_Predefiniti;
    CheckBox_IvaComp = MakeCheck(t, "CheckBox_IvaComp", "Prezzi di vendita IVA compresa");
    CheckBox_Tronca = MakeCheck(t, "CheckBox_Tronca", "Troncare la parte non visualizzata dei decimali");
    CheckBox_SomSconti = MakeCheck(t, "CheckBox_SomSconti", "Sommare gli sconti testata a quelli dettaglio doc.");
    CheckBox_DataOggi = MakeCheck(t, "CheckBox_DataOggi", "Stampare la data odierna nelle stampe");
    // The index of the chosen item, 0 to 2, is what StartPageChoice holds.
    RadioGroup_Menu = MakeRadio(t, "RadioGroup_Menu", " Menu icone iniziale ", {"Ultimo", "Clienti", "Fatture PA"});
    CheckBox_Esente =
        MakeCheck(t, "CheckBox_Esente", "Sommare il totale IVA esente nell'imponibile dei documenti");
    CheckBox_Anno2 = MakeCheck(t, "CheckBox_Anno2", "Anno a due cifre (Es. 04/10/08)");
    auto* notify = MakeGroup(t, "GroupBox_Segnala", " Segnalare con un messaggio ... ");
    CheckBox_Notifica = MakeCheck(notify, "CheckBox_Notifica", "L'inserimento dell'anagrafica");
    (new QVBoxLayout(notify))->addWidget(CheckBox_Notifica);
    auto* manage = MakeGroup(t, "GroupBox_Gestire", " Gestire: ");
    CheckBox_FileDlg = MakeCheck(manage, "CheckBox_FileDlg", "Le finestre di dialogo per i file");
    CheckBox_Omaggi = MakeCheck(manage, "CheckBox_Omaggi", "L'IVA per i prodotti omaggio");
    {
        auto* l = new QVBoxLayout(manage);
        l->addWidget(CheckBox_FileDlg);
        l->addWidget(CheckBox_Omaggi);
    }
    // The index of the chosen item, 0 to 2, is what ThousandsSeparatorMode holds.
    RadioGroup_Migliaia =
        MakeRadio(t, "RadioGroup_Migliaia", " Separatore delle migliaia ", {"punto", "spazio", "niente"});
    auto* l = new QVBoxLayout(t);
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox_IvaComp, CheckBox_Tronca, CheckBox_SomSconti,
                                                      CheckBox_DataOggi, RadioGroup_Menu, CheckBox_Esente,
                                                      CheckBox_Anno2, notify, manage, RadioGroup_Migliaia})
        l->addWidget(w);
    l->addStretch();
    PageControl1->addTab(t, "Predefiniti");
}

// Each rounding row is a read-only text plus a "..." button. The text changes only through
// EditRounding, which edits m_codes, so nothing can be typed into a code directly.
void TFormDatSys::BuildArrotondamenti() {
    TabSheet_Arrotondamenti = new QWidget;
    TabSheet_Arrotondamenti->setObjectName("TabSheet_Arrotondamenti");
    QWidget* t = TabSheet_Arrotondamenti;
    static const char* const kLabels[kRoundingFields] = {"Prezzi di Vendita", "Importi",       "Totali Documenti",
                                                         "Importi in Euro",   "Quantit\xE0 ", "Percentuali +",
                                                         "Percentuali -"};
    auto* grid = new QGridLayout;
    for (int i = 0; i < kRoundingFields; ++i) {
        const std::string n = std::to_string(i + 1);
        Label_Arr[size_t(i)] = MakeLabel(t, ("Label_Arr" + n).c_str(), kLabels[i]);
        Edit_Arr[size_t(i)] = MakeEdit(t, ("Edit_Arr" + n).c_str());
        Edit_Arr[size_t(i)]->setReadOnly(true);
        Edit_Arr[size_t(i)]->installEventFilter(this);
        Button_Arr[size_t(i)] = MakeButton(t, ("Button_Arr" + n).c_str(), "...",
                                           "Consente la modifica del tipo di arrotondamento");
        AddRow(grid, i, Label_Arr[size_t(i)], Edit_Arr[size_t(i)], Button_Arr[size_t(i)]);
        // i is captured by value, so each button edits its own field.
        connect(Button_Arr[size_t(i)], &QPushButton::clicked, this, [this, i] { EditRounding(i); });
    }
    CheckBox_ArrCent = MakeCheck(t, "CheckBox_ArrCent", "Riportare eventuale arrotondamento di un centesimo nell'imposta");
    auto* l = new QVBoxLayout(t);
    l->addLayout(grid);
    l->addWidget(CheckBox_ArrCent);
    l->addStretch();
    PageControl1->addTab(t, "Arrotondamenti");
}

void TFormDatSys::BuildVari() {
    TabSheet_Vari = new QWidget;
    TabSheet_Vari->setObjectName("TabSheet_Vari");
    QWidget* t = TabSheet_Vari;
    // The rate is whole percent from 0 to 100; FillFromSettings rounds the stored rate to the
    // nearest integer, and StoreSystemSettings stores the spin value back.
    SpinEdit_Iva = MakeSpin(t, "SpinEdit_Iva", 0, 100);
    SpinEdit_Font = MakeSpin(t, "SpinEdit_Font", 4, 30);
    CheckBox_Pdf = MakeCheck(t, "CheckBox_Pdf", "Visualizzare i documenti in Pdf dopo la loro creazione");
    CheckBox_Conv = MakeCheck(t, "CheckBox_Conv", "Vis. comandi di conversione monetarea");

    auto* order = MakeGroup(t, "GroupBox_Ordine", " Ordine delle colonne ");
    StringGrid_Col = new QTableWidget(order);
    StringGrid_Col->setObjectName("StringGrid_Col");
    // Row 0 is the header that FillColumnGrid writes, and rows 1 to kOrderableColumns hold one
    // orderable column each. Column 0 keeps the column's letter and column 1 its caption.
    core::InitStringGrid(StringGrid_Col, kOrderableColumns + 1, 2, 1, 0);
    StringGrid_Col->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid_Col->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Column 0 is squeezed to 1 pixel. Its letters are data only, read back by StoreSystemSettings
    // to compose the order.
    StringGrid_Col->setColumnWidth(0, 1);
    StringGrid_Col->setColumnWidth(1, 200);
    CheckBox_ColPers = MakeCheck(order, "CheckBox_ColPers", "Personalizzate");
    Panel_ColBottoni = new QFrame(order);
    Panel_ColBottoni->setObjectName("Panel_ColBottoni");
    Button_Su = MakeButton(Panel_ColBottoni, "Button_Su", "Su", "Sposta verso sopra la colonna selezionata");
    Button_Giu = MakeButton(Panel_ColBottoni, "Button_Giu", "Gi\xF9", "Sposta verso il basso la colonna selezionata");
    Button_ColDef = MakeButton(Panel_ColBottoni, "Button_ColDef", "Default",
                               "Ripristina l\x92ordine delle colonne iniziale (default)");
    {
        auto* b = new QVBoxLayout(Panel_ColBottoni);
        b->addWidget(Button_Su);
        b->addWidget(Button_Giu);
        b->addWidget(Button_ColDef);
        b->addStretch();
        auto* g = new QGridLayout(order);
        g->addWidget(StringGrid_Col, 0, 0, 2, 1);
        g->addWidget(CheckBox_ColPers, 0, 1);
        g->addWidget(Panel_ColBottoni, 1, 1);
    }
    connect(Button_Su, &QPushButton::clicked, this, [this] { MoveColumn(false); });
    connect(Button_Giu, &QPushButton::clicked, this, [this] { MoveColumn(true); });
    // Default only refills the grid; CustomColumnOrder changes only when StoreSystemSettings runs.
    connect(Button_ColDef, &QPushButton::clicked, this, [this] { FillColumnGrid(kDefaultColumnOrder); });
    connect(StringGrid_Col, &QTableWidget::currentCellChanged, this, [this] { UpdateColumnButtons(); });
    // The Su/Giu/Default panel is shown only while Personalizzate is ticked.
    connect(CheckBox_ColPers, &QCheckBox::toggled, this, [this] { UpdateVisibility(); });

    auto* extra = MakeGroup(t, "GroupBox_Extra", " Nome colonne aggiuntive del dettaglio ");
    StringGrid_Extra = new QTableWidget(extra);
    StringGrid_Extra->setObjectName("StringGrid_Extra");
    // Six single-column rows, one per extra line-column name. Row i maps to ExtraLineColumnNames[i
    // + 1] both when filling and when storing.
    core::InitStringGrid(StringGrid_Extra, 6, 1, 0, 0);
    StringGrid_Extra->setColumnWidth(0, 180);
    (new QVBoxLayout(extra))->addWidget(StringGrid_Extra);

    auto* form = new QFormLayout;
    form->addRow("IVA default da utilizzare in %", SpinEdit_Iva);
    form->addRow("Dimensioni carattere di stampa", SpinEdit_Font);
    auto* l = new QGridLayout(t);
    l->addLayout(form, 0, 0, 1, 2);
    l->addWidget(CheckBox_Pdf, 1, 0, 1, 2);
    l->addWidget(CheckBox_Conv, 2, 0, 1, 2);
    l->addWidget(order, 3, 0);
    l->addWidget(extra, 3, 1);
    l->setRowStretch(3, 1);
    PageControl1->addTab(t, "    Vari    ");
}

void TFormDatSys::BuildMultiutenza() {
    TabSheet_Multiutenza = new QWidget;
    TabSheet_Multiutenza->setObjectName("TabSheet_Multiutenza");
    QWidget* t = TabSheet_Multiutenza;
    auto* note = MakeLabel(t, "Label_Multi", "Utilizzabili solo nella versione multiutente");
    Label_Server = MakeLabel(t, "Label_Server", "Cartella Server");
    Edit_Server = MakeEdit(t, "Edit_Server");
    Button_SelServer = MakeButton(t, "Button_SelServer", "...");
    Button_DefServer = MakeButton(t, "Button_DefServer", "Default", "Riporta il percorso di Default");
    CheckBox_Multi = MakeCheck(t, "CheckBox_Multi", "Versione multiutente: pi\xF9 postazioni sugli stessi archivi");
    // The 1 to 10 range matches the clamp in FillFromSettings. The user-number spin below allows 0
    // to 99, but every read of it is clamped to 1..max(1, workstations).
    SpinEdit_MaxPost = MakeSpin(t, "SpinEdit_MaxPost", 1, 10);
    SpinEdit_Utente = MakeSpin(t, "SpinEdit_Utente", 0, 99);
    Edit_Nome = MakeEdit(t, "Edit_Nome");
    auto* unique = MakeLabel(t, "Label_Univoco",
                             "Il codice identificativo utente deve essere univoco per ogni utente collegato al Server");
    Label_Collegati = MakeLabel(t, "Label_Collegati", "Codici Utenti collegati: ");
    CheckBox_Integrita = MakeCheck(t, "CheckBox_Integrita", "Controllare l'integrit\xE0 degli archivi");
    // Number of days between archive integrity checks, from 1 to 999.
    SpinEdit_Integrita = MakeSpin(t, "SpinEdit_Integrita", 1, 999);
    Label_Giorni = MakeLabel(t, "Label_Giorni", "giorni");
    CheckBox_AltreCart = MakeCheck(t, "CheckBox_AltreCart", "Altre cartelle ...");
    GroupBox_AltreCart = MakeGroup(t, "GroupBox_AltreCart", "");
    QWidget* g = GroupBox_AltreCart;
    Edit_DocPdf = MakeEdit(g, "Edit_DocPdf");
    Edit_Scambio = MakeEdit(g, "Edit_Scambio");
    Edit_FattPA = MakeEdit(g, "Edit_FattPA");
    Button_SelDocPdf = MakeButton(g, "Button_SelDocPdf", "...");
    Button_SelScambio = MakeButton(g, "Button_SelScambio", "...");
    Button_SelFattPA = MakeButton(g, "Button_SelFattPA", "...");
    const std::string sameHint = "Uguale alla cartella del Server";
    Button_ComeServerDocPdf = MakeButton(g, "Button_ComeServerDocPdf", "=", sameHint);
    Button_ComeServerScambio = MakeButton(g, "Button_ComeServerScambio", "=", sameHint);
    Button_ComeServerFattPA = MakeButton(g, "Button_ComeServerFattPA", "=", sameHint);
    auto* labelDocPdf = MakeLabel(g, "Label_DocPdf", "Cartella doc. in Pdf");
    auto* labelScambio = MakeLabel(g, "Label_Scambio", "Cartella di scambio");
    auto* labelFattPA = MakeLabel(g, "Label_FattPA", "Cartella Fatture PA");
    {
        auto* gl = new QGridLayout(g);
        AddRow(gl, 0, labelDocPdf, Edit_DocPdf, Button_SelDocPdf, Button_ComeServerDocPdf);
        AddRow(gl, 1, labelScambio, Edit_Scambio, Button_SelScambio, Button_ComeServerScambio);
        AddRow(gl, 2, labelFattPA, Edit_FattPA, Button_SelFattPA, Button_ComeServerFattPA);
    }
    CheckBox_IntPerc = MakeCheck(t, "CheckBox_IntPerc", "Riporta intero percorso");
    CheckBox_ScambioCopie = MakeCheck(t, "CheckBox_ScambioCopie", "Cartella di scambio per la copia dei documenti");
    CheckBox_AttCampi = MakeCheck(t, "CheckBox_AttCampi", "Attivazione campi anagrafica diversi per Utente");
    Label_Origine = MakeLabel(t, "Label_Origine", "");
    Label_Programma = MakeLabel(t, "Label_Programma", "");
    Label_Origine->installEventFilter(this);
    Label_Programma->installEventFilter(this);

    auto* l = new QGridLayout(t);
    int row = 0;
    l->addWidget(note, row++, 0, 1, 4);
    AddRow(l, row++, Label_Server, Edit_Server, Button_SelServer, Button_DefServer);
    l->addWidget(CheckBox_Multi, row++, 0, 1, 4);
    AddRow(l, row++, MakeLabel(t, "Label_MaxPost", "Numero di postazioni"), SpinEdit_MaxPost);
    AddRow(l, row++, MakeLabel(t, "Label_Utente", "Codice identificativo utente"), SpinEdit_Utente);
    l->addWidget(unique, row++, 0, 1, 4);
    AddRow(l, row++, MakeLabel(t, "Label_Nome", "Nome"), Edit_Nome);
    l->addWidget(Label_Collegati, row++, 0, 1, 4);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(CheckBox_Integrita);
        Label_Ogni = MakeLabel(t, "Label_Ogni", "ogni");
        h->addWidget(Label_Ogni);
        h->addWidget(SpinEdit_Integrita);
        h->addWidget(Label_Giorni);
        h->addStretch();
        l->addLayout(h, row++, 0, 1, 4);
    }
    l->addWidget(CheckBox_AltreCart, row++, 0, 1, 4);
    l->addWidget(GroupBox_AltreCart, row++, 0, 1, 4);
    l->addWidget(CheckBox_IntPerc, row++, 0, 1, 4);
    l->addWidget(CheckBox_ScambioCopie, row++, 0, 1, 4);
    l->addWidget(CheckBox_AttCampi, row++, 0, 1, 4);
    l->addWidget(Label_Origine, row++, 0, 1, 4);
    l->addWidget(Label_Programma, row++, 0, 1, 4);
    l->setRowStretch(row, 1);

    connect(Button_SelServer, &QPushButton::clicked, this, &TFormDatSys::ChooseServerFolder);
    // Default puts back the relative ".Archivi". When "Altre cartelle" is unticked, whose fields
    // are then hidden, the three other folders are set to follow the server too.
    connect(Button_DefServer, &QPushButton::clicked, this, [this] {
        Edit_Server->setText(".Archivi");
        if (!CheckBox_AltreCart->isChecked()) SetOtherFoldersAsServer();
    });
    connect(Button_SelDocPdf, &QPushButton::clicked, this, [this, labelDocPdf] { ChooseFolderInto(Edit_DocPdf, labelDocPdf); });
    connect(Button_SelScambio, &QPushButton::clicked, this,
            [this, labelScambio] { ChooseFolderInto(Edit_Scambio, labelScambio); });
    connect(Button_SelFattPA, &QPushButton::clicked, this, [this, labelFattPA] { ChooseFolderInto(Edit_FattPA, labelFattPA); });
    // The index tells SetFolderAsServer which folder to set: 0 for the PDF folder, 1 for the
    // exchange folder, 2 for the e-invoice folder.
    connect(Button_ComeServerDocPdf, &QPushButton::clicked, this, [this] { SetFolderAsServer(Edit_DocPdf, 0); });
    connect(Button_ComeServerScambio, &QPushButton::clicked, this, [this] { SetFolderAsServer(Edit_Scambio, 1); });
    connect(Button_ComeServerFattPA, &QPushButton::clicked, this, [this] { SetFolderAsServer(Edit_FattPA, 2); });
    // These inputs change what UpdateVisibility shows. In multi mode only user 1 gets the
    // integrity check, and the extra folders show only while their box is ticked.
    for (QCheckBox* c : {CheckBox_Multi, CheckBox_Integrita, CheckBox_AltreCart})
        connect(c, &QCheckBox::toggled, this, [this] { UpdateVisibility(); });
    connect(SpinEdit_Utente, &QSpinBox::valueChanged, this, [this] { UpdateVisibility(); });
    connect(SpinEdit_MaxPost, &QSpinBox::valueChanged, this, [this] { UpdateVisibility(); });
    PageControl1->addTab(t, "Multiutenza");
}

void TFormDatSys::BuildSalvataggi() {
    TabSheet_Salvataggi = new QWidget;
    TabSheet_Salvataggi->setObjectName("TabSheet_Salvataggi");
    QWidget* t = TabSheet_Salvataggi;
    auto* title = MakeLabel(t, "Label_Salvataggi",
                            "Parametri per le copie periodiche di salvataggio (backup) degli archivi del programma");
    CheckBox_Salva = MakeCheck(t, "CheckBox_Salva", "Effettuare il salvataggio dei dati");
    GroupBox_Salvare = MakeGroup(t, "GroupBox_Salvare", " Salvare ");
    QWidget* s = GroupBox_Salvare;
    CheckBox_Avvio = MakeCheck(s, "CheckBox_Avvio", "All'avvio del programma");
    CheckBox_Uscita = MakeCheck(s, "CheckBox_Uscita", "All'uscita del programma");
    CheckBox_Ora = MakeCheck(s, "CheckBox_Ora", "Ad una determinata ora della giornata");
    SpinEdit_Ore = MakeSpin(s, "SpinEdit_Ore", 0, 23);
    SpinEdit_Min = MakeSpin(s, "SpinEdit_Min", 0, 59);
    CheckBox_Conferma = MakeCheck(s, "CheckBox_Conferma", "Chiedere conferma prima di effettuare il salvataggio ");
    CheckBox_Ottimizza = MakeCheck(s, "CheckBox_Ottimizza", "Ottimizzare controllando la data di archiviazione");
    auto* labelOre = MakeLabel(s, "Label_Ore", "Alle:   ore");
    auto* labelMin = MakeLabel(s, "Label_Min", "minuti");
    {
        auto* l = new QGridLayout(s);
        l->addWidget(CheckBox_Avvio, 0, 0, 1, 5);
        l->addWidget(CheckBox_Uscita, 1, 0, 1, 5);
        l->addWidget(CheckBox_Ora, 2, 0);
        l->addWidget(labelOre, 2, 1);
        l->addWidget(SpinEdit_Ore, 2, 2);
        l->addWidget(labelMin, 2, 3);
        l->addWidget(SpinEdit_Min, 2, 4);
        l->addWidget(CheckBox_Conferma, 3, 0, 1, 5);
        l->addWidget(CheckBox_Ottimizza, 4, 0, 1, 5);
    }
    // The time spins follow the timed box: their labels go with them.
    SpinEdit_Ore->setProperty("companion", QVariant::fromValue<QObject*>(labelOre));
    SpinEdit_Min->setProperty("companion", QVariant::fromValue<QObject*>(labelMin));

    GroupBox_Cartelle = MakeGroup(t, "GroupBox_Cartelle", " Attiva / Disattiva cartelle di salvataggio ");
    QWidget* c = GroupBox_Cartelle;
    static const char* const kTitles[3] = {"Prima directory di salvataggio", "Seconda directory di salvataggio",
                                           "Terza directory di salvataggio"};
    static const char* const kDefaults[3] = {".Salva1", ".Salva2", ".Salva3"};
    // Row 0 holds only the days header, in column 4. Folder i takes row 1+2i (box, path, buttons,
    // days) and row 2+2i (last-backup label and date). Folders 1 to 3 therefore use rows 1 to 6,
    // and the monthly box uses row 7.
    auto* l = new QGridLayout(c);
    Label_OgniGiorni = MakeLabel(c, "Label_OgniGiorni", "ogni quanti giorni salvare");
    l->addWidget(Label_OgniGiorni, 0, 4);
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        const size_t k = size_t(i);
        CheckBox_Cart[k] = MakeCheck(c, ("CheckBox_Cart" + n).c_str(), "Cartella " + n);
        Edit_Cart[k] = MakeEdit(c, ("Edit_Cart" + n).c_str());
        Button_SelCart[k] = MakeButton(c, ("Button_SelCart" + n).c_str(), "...");
        Button_DefCart[k] = MakeButton(c, ("Button_DefCart" + n).c_str(), "Default", "Riporta il percorso di Default");
        // Days between backups into this folder, from 0 to 999.
        SpinEdit_Giorni[k] = MakeSpin(c, ("SpinEdit_Giorni" + n).c_str(), 0, 999);
        Label_Ultimo[k] = MakeLabel(c, ("Label_Ultimo" + n).c_str(), "Ultimo salvataggio");
        DateEdit_Ultimo[k] =
            core::MakeDateEdit(c, ("DateEdit_Ultimo" + n).c_str(), "Ultimo salvataggio della cartella " + n);
        const int row = 1 + 2 * i;
        l->addWidget(CheckBox_Cart[k], row, 0);
        l->addWidget(Edit_Cart[k], row, 1);
        l->addWidget(Button_SelCart[k], row, 2);
        l->addWidget(Button_DefCart[k], row, 3);
        l->addWidget(SpinEdit_Giorni[k], row, 4);
        l->addWidget(Label_Ultimo[k], row + 1, 1);
        l->addWidget(DateEdit_Ultimo[k], row + 1, 2, 1, 2);
        connect(CheckBox_Cart[k], &QCheckBox::toggled, this, [this] { UpdateVisibility(); });
        const char* title = kTitles[i];
        // title points into a static array, so it outlives the lambda. The chooser starts from
        // whatever folder is currently typed.
        connect(Button_SelCart[k], &QPushButton::clicked, this, [this, k, title] {
            std::string folder;
            core::ChooseFolder(S(Edit_Cart[k]->text()), title, folder);
            Edit_Cart[k]->setText(Q(folder));
        });
        const char* def = kDefaults[i];
        // Default writes the folder's relative default name, for example ".Salva2" for folder 2.
        connect(Button_DefCart[k], &QPushButton::clicked, this, [this, k, def] { Edit_Cart[k]->setText(def); });
    }
    // Shown only while folder 3 is ticked, in UpdateVisibility.
    CheckBox_Mensile = MakeCheck(c, "CheckBox_Mensile", "Cartella 3 mensile");
    CheckBox_Mensile->setToolTip("Viene creata una cartella differente per ogni mese");
    l->addWidget(CheckBox_Mensile, 7, 0, 1, 3);

    auto* v = new QVBoxLayout(t);
    v->addWidget(title);
    v->addWidget(CheckBox_Salva);
    v->addWidget(GroupBox_Salvare);
    v->addWidget(GroupBox_Cartelle);
    v->addStretch();
    for (QCheckBox* box : {CheckBox_Salva, CheckBox_Ora})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateVisibility(); });
    PageControl1->addTab(t, "Salvataggi");
}

void TFormDatSys::BuildIntestatario() {
    TabSheet_Intestatario = new QWidget;
    TabSheet_Intestatario->setObjectName("TabSheet_Intestatario");
    QWidget* t = TabSheet_Intestatario;
    auto* group = MakeGroup(t, "GroupBox_Intestatario", " Dati Utente (intestazione delle stampe dei documenti) ");
    auto* form = new QFormLayout(group);
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i + 1);
        // Edit_Riga[i] holds CompanyHeaderLines[i + 1]. StoreSystemSettings saves the company data
        // file only if at least one of the eight lines differs.
        Edit_Riga[size_t(i)] = MakeEdit(group, ("Edit_Riga" + n).c_str());
        form->addRow(Q("Riga " + n + "\xB0"), Edit_Riga[size_t(i)]);
    }
    auto* l = new QVBoxLayout(t);
    l->addWidget(group);
    l->addWidget(MakeLabel(t, "Label_Intestazione", core::kLetterheadRowsNote));
    l->addStretch();
    PageControl1->addTab(t, "Intestatario");
}

void TFormDatSys::BuildPersonalizza() {
    TabSheet_Personalizza = new QWidget;
    TabSheet_Personalizza->setObjectName("TabSheet_Personalizza");
    QWidget* t = TabSheet_Personalizza;
    CheckBox_Riservati = MakeCheck(t, "CheckBox_Riservati", "Attiva tutti i comandi riservati del programma");
    RadioGroup_Maiusc =
        MakeRadio(t, "RadioGroup_Maiusc", " Convertire le operazioni ", {"in maiuscolo", "no", "prima maiusc."});
    SpinEdit_Altezza = MakeSpin(t, "SpinEdit_Altezza", 0, 50);
    // The colour buttons act as swatches. ShowColour paints them from m_clientColor and
    // m_supplierColor, which ChooseColour updates; the globals change only in StoreSystemSettings.
    Panel_ColoreClienti = MakeButton(t, "Panel_ColoreClienti", "");
    Panel_ColoreFornitori = MakeButton(t, "Panel_ColoreFornitori", "");
    Button_ColoreDefault = MakeButton(t, "Button_ColoreDefault", "Ripristina il colore di Default");
    SpinEdit_FontGriglia = MakeSpin(t, "SpinEdit_FontGriglia", 0, 19);
    SpinEdit_Margine = MakeSpin(t, "SpinEdit_Margine", 0, 10);
    Label_ScalaPdf = MakeLabel(t, "Label_ScalaPdf", "Fattore di scala per i PDF");
    Edit_ScalaPdf = MakeEdit(t, "Edit_ScalaPdf");
    RadioGroup_Finestre = MakeRadio(t, "RadioGroup_Finestre", "Apertura delle finestre",
                                    {Q(" nello schermo principale "), Q(" nella finestra principale"), Q(" libera"),
                                     Q(" nel 2\xB0 schermo")});
    auto* signatures = MakeGroup(t, "GroupBox_Firme", " Dati per personalizzare ... ");
    auto* sf = new QFormLayout(signatures);
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        Edit_Firma[size_t(i)] = MakeEdit(signatures, ("Edit_Firma" + n).c_str());
        sf->addRow(Q("Firma " + n), Edit_Firma[size_t(i)]);
    }
    CheckBox_Alfanum =
        MakeCheck(t, "CheckBox_Alfanum", "Nell\x92ordinamento considerare solo i caratteri alfanumerici");
    CheckBox_Evidenzia = MakeCheck(t, "CheckBox_Evidenzia", "Evidenziare la riga attiva nelle tabelle");
    CheckBox_StesseTab = MakeCheck(t, "CheckBox_StesseTab",
                                   "Utilizzare le stesse tabelle per le domande aggiuntive nei documenti");

    auto* form = new QFormLayout;
    form->addRow("Altezza righe tabelle (15-30)", SpinEdit_Altezza);
    {
        auto* colours = new QHBoxLayout;
        colours->addWidget(Panel_ColoreClienti);
        colours->addWidget(Panel_ColoreFornitori);
        colours->addWidget(Button_ColoreDefault);
        form->addRow("Colore righe tabelle", colours);
    }
    form->addRow("Aumentare il carattere nelle tabelle di punti", SpinEdit_FontGriglia);
    form->addRow("Margine sinistro celle tabelle", SpinEdit_Margine);
    form->addRow(Label_ScalaPdf, Edit_ScalaPdf);
    auto* l = new QGridLayout(t);
    l->addWidget(CheckBox_Riservati, 0, 0, 1, 2);
    l->addWidget(RadioGroup_Maiusc, 1, 0);
    l->addWidget(RadioGroup_Finestre, 1, 1);
    l->addLayout(form, 2, 0, 1, 2);
    l->addWidget(signatures, 3, 0, 1, 2);
    l->addWidget(CheckBox_Alfanum, 4, 0, 1, 2);
    l->addWidget(CheckBox_Evidenzia, 5, 0, 1, 2);
    l->addWidget(CheckBox_StesseTab, 6, 0, 1, 2);
    l->setRowStretch(7, 1);

    connect(CheckBox_Riservati, &QCheckBox::toggled, this, [this] { UpdateVisibility(); });
    connect(Panel_ColoreClienti, &QPushButton::clicked, this,
            [this] { ChooseColour(Panel_ColoreClienti, m_clientColor); });
    connect(Panel_ColoreFornitori, &QPushButton::clicked, this,
            [this] { ChooseColour(Panel_ColoreFornitori, m_supplierColor); });
    // Resets both held colours and repaints both swatches at once.
    connect(Button_ColoreDefault, &QPushButton::clicked, this, [this] {
        m_clientColor = kDefaultClientColor;
        m_supplierColor = kDefaultSupplierColor;
        ShowColour(Panel_ColoreClienti, m_clientColor);
        ShowColour(Panel_ColoreFornitori, m_supplierColor);
    });
    PageControl1->addTab(t, "Personalizza");
}

void TFormDatSys::BuildBottom() {
    RichEdit1 = MakeInfoPane(this);
    CheckBox_VisHelp = MakeCheck(this, "CheckBox_VisHelp", "Aiuto");
    BitBtn_OK = MakeButton(this, "BitBtn_OK", "OK");
    BitBtn_Ripristina =
        MakeButton(this, "BitBtn_Ripristina", "Ripristina", "Ripristina tutti i parametri di default del programma");
    BitBtn_Help = MakeButton(this, "BitBtn_Help", "Guida");
    BitBtn_Annulla = MakeButton(this, "BitBtn_Annulla", "Annulla");
    Button_Ingrandisci = MakeButton(this, "Button_Ingrandisci", "+", "Ingrandisci l'aiuto");
    CheckBox_Modifica = MakeCheck(this, "CheckBox_Modifica", "Modifica");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox_VisHelp);
    buttons->addWidget(Button_Ingrandisci);
    buttons->addWidget(CheckBox_Modifica);
    buttons->addStretch();
    for (QPushButton* b : {BitBtn_OK, BitBtn_Ripristina, BitBtn_Help, BitBtn_Annulla}) buttons->addWidget(b);
    LayOutPagesAndPane(this, PageControl1, RichEdit1, buttons);

    // OK goes through ConfirmAndClose. Annulla rejects the dialog, which makes ShowSystemSettings
    // discard the changes.
    connect(BitBtn_OK, &QPushButton::clicked, this, &TFormDatSys::ConfirmAndClose);
    connect(BitBtn_Annulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn_Ripristina, &QPushButton::clicked, this, &TFormDatSys::RestoreDefaults);
    connect(BitBtn_Help, &QPushButton::clicked, this, &TFormDatSys::ShowHelpPage);
    connect(CheckBox_Modifica, &QCheckBox::toggled, this, [this] { UpdateVisibility(); });
    ConnectInfoPaneControls(CheckBox_VisHelp, Button_Ingrandisci, RichEdit1);
}

// ---- Filling

void TFormDatSys::FillFromSettings() {
    using namespace core;
    // Copies the globals into the controls and writes nothing back. Radio indexes pass through
    // ClampIndex, so a stored index is kept within the group's item count.
    CheckBox_IvaComp->setChecked(SalesPricesIncludeVat);
    CheckBox_Tronca->setChecked(TruncateHiddenDecimals);
    CheckBox_SomSconti->setChecked(AddHeaderDiscountsToLines);
    CheckBox_DataOggi->setChecked(PrintTodayDate);
    RadioGroup_Menu->SetItemIndex(ClampIndex(StartPageChoice, RadioGroup_Menu->Count()));
    CheckBox_Esente->setChecked(AddExemptVatToTaxable);
    CheckBox_Anno2->setChecked(TwoDigitYearDates);
    CheckBox_Notifica->setChecked(NotifyArchiveInsert);
    CheckBox_FileDlg->setChecked(FileDialogOption);
    CheckBox_Omaggi->setChecked(GiftVatEnabled);
    RadioGroup_Migliaia->SetItemIndex(ClampIndex(ThousandsSeparatorMode, RadioGroup_Migliaia->Count()));

    const auto codes = RoundingCodes();
    // The codes are copied into m_codes, so the rounding editor works on the copy until
    // StoreSystemSettings copies them back.
    for (size_t i = 0; i < codes.size(); ++i) m_codes[i] = *codes[i];
    // The label names the old currency once the window is filled, and the editor takes that name.
    Label_Arr[3]->setText("Importi in Lire");
    ShowRoundingCodes();
    CheckBox_ArrCent->setChecked(CarryVatRoundingCent);

    SpinEdit_Iva->setValue(static_cast<int>(std::lround(DefaultVatRate)));
    SpinEdit_Font->setValue(PrintFontSize);
    CheckBox_Pdf->setChecked(ShowPdfAfterCreation);
    CheckBox_Conv->setChecked(ShowCurrencyConversionCommands);
    CheckBox_ColPers->setChecked(CustomColumnOrderEnabled);
    // ShownColumnOrder supplies the letters, and the grid lists them in that order whether or not
    // custom order is ticked.
    FillColumnGrid(ShownColumnOrder());
    // Row i of the grid shows ExtraLineColumnNames[i + 1].
    for (int i = 0; i < 6; ++i) SetGridCell(StringGrid_Extra, i, 0, ExtraLineColumnNames[size_t(i + 1)]);

    // Folders are shown through ToDataRelativePath. CheckServerFolder and StoreSystemSettings
    // treat this form, as well as the stored form, as unchanged.
    Edit_Server->setText(Q(ToDataRelativePath(ServerFolder)));
    CheckBox_Multi->setChecked(MultiWorkstationEnabled);
    SpinEdit_MaxPost->setValue(std::clamp(MaxWorkstations, 1, 10));
    // Clamped to 1..max(1, MaxWorkstations). With 4 workstations a stored 7 shows as 4; with
    // MaxWorkstations 0 the range is 1..1, so the spin shows 1.
    SpinEdit_Utente->setValue(ClampInt(WorkstationNumber, 1, std::max(1, MaxWorkstations)));
    Edit_Nome->setText(Q(WorkstationUserName));
    // Connected users are listed only when multi mode is stored as on. The label's visibility also
    // follows the stored flag rather than the box.
    Label_Collegati->setText(Q("Codici Utenti collegati: " + (MultiWorkstationEnabled ? ListConnectedUsers() : "")));
    // The box shows ticked only when the integrity check and multi mode are both on, which is how
    // StoreSystemSettings stores it.
    CheckBox_Integrita->setChecked(IntegrityCheckEnabled && MultiWorkstationEnabled);
    SpinEdit_Integrita->setValue(IntegrityCheckIntervalDays);
    Edit_DocPdf->setText(Q(ToDataRelativePath(DocPdfFolder)));
    Edit_Scambio->setText(Q(ToDataRelativePath(ExchangeFolder)));
    Edit_FattPA->setText(Q(ToDataRelativePath(EInvoiceFolder)));
    CheckBox_ScambioCopie->setChecked(UseExchangeFolderForCopies);
    CheckBox_AttCampi->setChecked(PerUserFieldActivation);
    Label_Origine->setText(Q("Origine  :   " + DataFolder));
    Label_Programma->setText(Q("Programma:   " + ProgramFolder));

    CheckBox_Salva->setChecked(PeriodicBackupEnabled);
    CheckBox_Avvio->setChecked(BackupAtStart);
    CheckBox_Uscita->setChecked(BackupAtExit);
    CheckBox_Ora->setChecked(TimedBackupEnabled);
    SpinEdit_Ore->setValue(TimedBackupHour);
    SpinEdit_Min->setValue(TimedBackupMinute);
    CheckBox_Conferma->setChecked(ConfirmBeforeBackup);
    CheckBox_Ottimizza->setChecked(BackupNewerFilesOnly);
    const auto paths = BackupPaths();
    const auto enabled = BackupEnabled();
    const auto intervals = BackupIntervals();
    const auto lastDates = BackupLastDates();
    for (size_t i = 0; i < 3; ++i) {
        CheckBox_Cart[i]->setChecked(*enabled[i]);
        Edit_Cart[i]->setText(Q(*paths[i]));
        SpinEdit_Giorni[i]->setValue(*intervals[i]);
        // Dates are filled in even for folders whose date field stays hidden; StoreSystemSettings
        // writes back only the visible ones.
        DateEdit_Ultimo[i]->setDate(DateOfKey35(*lastDates[i]));
    }
    CheckBox_Mensile->setChecked(BackupFolder3Monthly);

    for (size_t i = 0; i < 8; ++i) Edit_Riga[i]->setText(Q(CompanyHeaderLines[i + 1]));

    CheckBox_Riservati->setChecked(ReservedCommandsEnabled);
    RadioGroup_Maiusc->SetItemIndex(ClampIndex(TextCaseConversion, RadioGroup_Maiusc->Count()));
    SpinEdit_Altezza->setValue(GridRowHeight);
    m_clientColor = ClientGridColor;
    m_supplierColor = SupplierGridColor;
    ShowColour(Panel_ColoreClienti, m_clientColor);
    ShowColour(Panel_ColoreFornitori, m_supplierColor);
    SpinEdit_FontGriglia->setValue(GridFontSizeIncrease);
    SpinEdit_Margine->setValue(GridCellLeftMargin);
    double scale = PdfScaleFactor;
    // Formatted with the same code 26 that StoreSystemSettings uses to parse the text back.
    Edit_ScalaPdf->setText(Q(RoundAndFormatNumber(scale, 26, false)));
    RadioGroup_Finestre->SetItemIndex(ClampIndex(WindowPlacementMode, RadioGroup_Finestre->Count()));
    const auto signatures = SignatureLines();
    for (size_t i = 0; i < 3; ++i) Edit_Firma[i]->setText(Q(*signatures[i]));
    CheckBox_Alfanum->setChecked(SortAlphanumericOnly);
    CheckBox_Evidenzia->setChecked(HighlightActiveGridRow);
    CheckBox_StesseTab->setChecked(SharedQuestionTables);

    CheckBox_VisHelp->setChecked(ShowHelpPane);
    RichEdit1->setVisible(ShowHelpPane);
    // setChecked emits toggled only when the value changes. This final call therefore brings every
    // dependent control in line even when no box changed.
    UpdateVisibility();
}

void TFormDatSys::ShowRoundingCodes() {
    // Each field shows DescribeRoundingCode of the held copy, not of the global.
    for (size_t i = 0; i < m_codes.size(); ++i) Edit_Arr[i]->setText(Q(core::DescribeRoundingCode(m_codes[i])));
}

void TFormDatSys::EditRounding(int field) {
    const size_t i = size_t(field);
    // The label text becomes the editor's title, so the fourth field's editor shows "Importi in
    // Lire" once FillFromSettings has run. The returned code replaces the held copy.
    m_codes[i] = core::EditRoundingCode(S(Label_Arr[i]->text()), m_codes[i]);
    ShowRoundingCodes();
}

void TFormDatSys::FillColumnGrid(const std::string& order) {
    core::SetGridCell(StringGrid_Col, 0, 1, "Nome");
    for (int r = 1; r <= kOrderableColumns; ++r) {
        // Row r gets letter r of order, or blank. Example: with order "ABC" and five orderable
        // columns, rows 4 and 5 get an empty letter and the caption GetLineColumnCaption gives for
        // an empty letter.
        const std::string letter = r - 1 < static_cast<int>(order.size()) ? order.substr(size_t(r - 1), 1) : "";
        core::SetGridCell(StringGrid_Col, r, 0, letter);
        core::SetGridCell(StringGrid_Col, r, 1, documents::GetLineColumnCaption(letter));
    }
    // The rows were rewritten, so the Su/Giu state is recomputed for the current row.
    UpdateColumnButtons();
}

void TFormDatSys::MoveColumn(bool down) {
    core::MoveCurrentGridRow(StringGrid_Col, down);
    // The current row has moved with its column, so the buttons are re-evaluated for its new
    // position.
    UpdateColumnButtons();
}

void TFormDatSys::UpdateColumnButtons() {
    const int row = StringGrid_Col->currentRow();
    // Row 0 is the header, so Su needs a data row above and Giu a row below. With 6 rows, row 1
    // enables only Giu, row 5 only Su, and no current row (-1) disables both.
    Button_Su->setEnabled(row > 1);
    Button_Giu->setEnabled(row >= 1 && row < StringGrid_Col->rowCount() - 1);
}

void TFormDatSys::UpdateVisibility() {
    using namespace core;
    // Modifica unlocks a fixed set of controls on several tabs; without it they stay visible but
    // cannot be changed.
    const bool unlocked = CheckBox_Modifica->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox_IvaComp, CheckBox_Tronca, CheckBox_SomSconti,
                                                      CheckBox_Omaggi, CheckBox_ArrCent, RadioGroup_Finestre,
                                                      CheckBox_StesseTab})
        w->setEnabled(unlocked);
    // Only where the system writes dates day first may the year be shortened.
    CheckBox_Anno2->setVisible(DayFirstDateOrder);

    const bool reserved = CheckBox_Riservati->isChecked();
    CheckBox_Conv->setVisible(reserved);
    BitBtn_Ripristina->setVisible(reserved);
    Label_ScalaPdf->setVisible(reserved);
    Edit_ScalaPdf->setVisible(reserved);

    Panel_ColBottoni->setVisible(CheckBox_ColPers->isChecked());

    const bool multi = CheckBox_Multi->isChecked();
    Label_Server->setText(multi ? "Cartella Server" : "Cartella Dati");
    SpinEdit_MaxPost->setEnabled(multi);
    SpinEdit_Utente->setEnabled(multi);
    Edit_Nome->setEnabled(multi);
    // Follows the stored MultiWorkstationEnabled, as the user list filled in FillFromSettings
    // does, so toggling the box does not show or hide it.
    Label_Collegati->setVisible(MultiWorkstationEnabled);
    CheckBox_AttCampi->setVisible(multi);
    // The archive check runs on a single workstation or on the server only.
    const bool integrity = !multi || SpinEdit_Utente->value() == 1;
    CheckBox_Integrita->setVisible(integrity);
    for (QWidget* w : std::initializer_list<QWidget*>{Label_Ogni, SpinEdit_Integrita, Label_Giorni})
        w->setVisible(integrity && CheckBox_Integrita->isChecked());
    GroupBox_AltreCart->setVisible(CheckBox_AltreCart->isChecked());
    // The program-folder line appears only when the data folder and the program folder resolve to
    // different places.
    Label_Programma->setVisible(ResolveFolder(DataFolder) != ResolveFolder(ProgramFolder));

    const bool backup = CheckBox_Salva->isChecked();
    GroupBox_Salvare->setVisible(backup);
    GroupBox_Cartelle->setVisible(backup);
    const bool timed = CheckBox_Ora->isChecked();
    for (QSpinBox* s : {SpinEdit_Ore, SpinEdit_Min}) {
        s->setVisible(timed);
        // The label companions are set in BuildSalvataggi; a spin without a companion skips this
        // step.
        if (auto* label = qobject_cast<QWidget*>(s->property("companion").value<QObject*>())) label->setVisible(timed);
    }
    const auto lastDates = BackupLastDates();
    bool anyFolder = false;
    for (size_t i = 0; i < 3; ++i) {
        const bool on = CheckBox_Cart[i]->isChecked();
        anyFolder = anyFolder || on;
        for (QWidget* w : std::initializer_list<QWidget*>{Edit_Cart[i], Button_SelCart[i], Button_DefCart[i],
                                                          SpinEdit_Giorni[i]})
            w->setVisible(on);
        // A date shows only for a ticked folder whose stored last-backup key is above 100.
        // StoreSystemSettings skips hidden date fields, so such keys stay as they were.
        const bool dated = on && *lastDates[i] > 100;
        Label_Ultimo[i]->setVisible(dated);
        DateEdit_Ultimo[i]->setVisible(dated);
    }
    Label_OgniGiorni->setVisible(anyFolder);
    CheckBox_Mensile->setVisible(CheckBox_Cart[2]->isChecked());
}

// When onlyWorkstationTab and withWorkstationTab are both true, only Multiutenza shows and opens.
// When only withWorkstationTab is true, every tab shows and Predefiniti opens.
void TFormDatSys::ShowTabs(bool onlyWorkstationTab, bool withWorkstationTab) {
    const bool general = withWorkstationTab && !onlyWorkstationTab;
    for (QWidget* tab : {TabSheet_Predefiniti, TabSheet_Arrotondamenti, TabSheet_Vari, TabSheet_Salvataggi,
                         TabSheet_Intestatario, TabSheet_Personalizza})
        PageControl1->setTabVisible(PageControl1->indexOf(tab), general);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet_Multiutenza), withWorkstationTab);
    PageControl1->setCurrentWidget(onlyWorkstationTab ? TabSheet_Multiutenza : TabSheet_Predefiniti);
    ShowInfoPageOf(PageControl1->currentWidget());
}

// ---- Saving

bool TFormDatSys::CheckServerFolder() {
    using namespace core;
    // Checks the shown workstation settings before any of them is stored. Returns true when none
    // of the checks below refuses.
    const std::string server = TrimBlanks(S(Edit_Server->text()));
    // The folder counts as unchanged when the text equals the stored folder in its stored form or
    // in its data-relative form; the relative form is what FillFromSettings shows.
    const bool folderChanged = server != ServerFolder && server != ToDataRelativePath(ServerFolder);
    const bool multi = CheckBox_Multi->isChecked();
    // Clamped exactly as StoreSystemSettings will store it, so the checks test the number that
    // will actually be used. A spin of 5 with 3 workstations tests 3.
    const int number = ClampInt(SpinEdit_Utente->value(), 1, std::max(1, SpinEdit_MaxPost->value()));
    // A workstation is joining when multi mode is on, it is not user 1, and something differs from
    // what runs now: a new folder, multi mode newly on, or a new number. Example: multi was off,
    // the box is now ticked with user 3, so the slot file must already exist in the folder.
    const bool joining =
        multi && number != 1 && (folderChanged || !MultiWorkstationEnabled || number != WorkstationNumber);
    // Only the first failing check, taken in the order below, sets the message; once one refuses,
    // the later checks are not run.
    std::string refusal;
    // Stored, the folder would be used at once and at every start: the program cannot work without its
    // archives, nor a workstation before its server has started the shared files it coordinates through.
    if (folderChanged && !FolderHoldsArchives(server)) {
        refusal = "La cartella \"" + server + "\" non esiste o non contiene gli archivi del programma: "
                  "scegliere la cartella degli archivi";
    } else if (joining && !FileExistsAt(SlotFilePathIn(server))) {
        refusal = "Nella cartella \"" + server + "\" il Server non ha ancora avviato la multiutenza: avviare "
                  "prima il programma sul Server (codice identificativo utente 1)";
    } else if (multi && IsWorkstationNumberRunningElsewhere(server, number)) {
        // Two programs with one number would be one workstation to the locks: each would free the other's.
        refusal = "Il codice identificativo utente " + std::to_string(number) + " \xE8 gi\xE0 usato da una "
                  "postazione in esecuzione sulla cartella \"" + server + "\": sceglierne un altro";
    } else if (multi && IsSingleUseRunningIn(server)) {
        refusal = "Sulla cartella \"" + server + "\" lavora un programma non in multiutenza: farlo uscire prima di "
                  "attivare la multiutenza";
    } else if (!multi) {
        // Without multi-workstation mode this program takes no lock: never on a folder others work on.
        const std::vector<int> running = RunningWorkstationsIn(server);
        // Without multi mode, any workstation running on the folder causes a refusal, and the
        // running numbers are listed in the message.
        if (!running.empty())
            refusal = "Senza la multiutenza questa postazione non pu\xF2 lavorare sulla cartella \"" + server +
                      "\", dove lavorano le postazioni N\xB0 " + WorkstationListText(running) + " in esecuzione: "
                      "lasciare attiva la multiutenza, oppure riportare la cartella dati a quella di questa "
                      "postazione (\"Default\")";
    }
    if (refusal.empty()) return true;
    // On refusal the message is shown, the Multiutenza tab is brought forward and the folder field
    // gets focus; nothing has been stored.
    ReportError(refusal);
    PageControl1->setCurrentWidget(TabSheet_Multiutenza);
    Edit_Server->setFocus();
    return false;
}

bool TFormDatSys::StoreSystemSettings() {
    using namespace core;
    // Writes every control into the globals and then saves. Returns false if the company data, the
    // workstation part or the settings files fail to save.
    const std::string server = TrimBlanks(S(Edit_Server->text()));
    const bool serverChanged = server != ServerFolder && server != ToDataRelativePath(ServerFolder);
    // Values from before the overwrite. They decide whether the workstation part must be saved and
    // whether shared data must be taken from the server folder.
    const bool multiBefore = MultiWorkstationEnabled;
    const int maxBefore = MaxWorkstations;

    bool letterheadChanged = false;
    for (size_t i = 0; i < 8; ++i) letterheadChanged = letterheadChanged || S(Edit_Riga[i]->text()) != CompanyHeaderLines[i + 1];
    // The company data file is saved only when a header line changed. A failed save returns before
    // any other setting is assigned.
    if (letterheadChanged) {
        for (size_t i = 0; i < 8; ++i) CompanyHeaderLines[i + 1] = S(Edit_Riga[i]->text());
        // Within the window's save: what is read back is what the save will write.
        if (!SaveCompanyDataFile()) return false;
        LoadCompanyData(true);
    }

    // The workstation part first: the workstation number is kept within the number of workstations.
    MultiWorkstationEnabled = CheckBox_Multi->isChecked();
    MaxWorkstations = SpinEdit_MaxPost->value();

    // Names are trimmed; grid row i goes to ExtraLineColumnNames[i + 1].
    for (int i = 0; i < 6; ++i) ExtraLineColumnNames[size_t(i + 1)] = TrimBlanks(GridCell(StringGrid_Extra, i, 0));
    SalesPricesIncludeVat = CheckBox_IvaComp->isChecked();
    TruncateHiddenDecimals = CheckBox_Tronca->isChecked();
    AddHeaderDiscountsToLines = CheckBox_SomSconti->isChecked();
    PrintTodayDate = CheckBox_DataOggi->isChecked();
    AddExemptVatToTaxable = CheckBox_Esente->isChecked();
    TwoDigitYearDates = CheckBox_Anno2->isChecked();
    NotifyArchiveInsert = CheckBox_Notifica->isChecked();
    FileDialogOption = CheckBox_FileDlg->isChecked();
    GiftVatEnabled = CheckBox_Omaggi->isChecked();
    CarryVatRoundingCent = CheckBox_ArrCent->isChecked();
    ShowPdfAfterCreation = CheckBox_Pdf->isChecked();
    ShowCurrencyConversionCommands = CheckBox_Conv->isChecked();
    CustomColumnOrderEnabled = CheckBox_ColPers->isChecked();
    UseExchangeFolderForCopies = CheckBox_ScambioCopie->isChecked();
    PerUserFieldActivation = CheckBox_AttCampi->isChecked();
    PeriodicBackupEnabled = CheckBox_Salva->isChecked();
    BackupAtStart = CheckBox_Avvio->isChecked();
    BackupAtExit = CheckBox_Uscita->isChecked();
    TimedBackupEnabled = CheckBox_Ora->isChecked();
    ConfirmBeforeBackup = CheckBox_Conferma->isChecked();
    BackupNewerFilesOnly = CheckBox_Ottimizza->isChecked();
    const auto enabled = BackupEnabled();
    for (size_t i = 0; i < 3; ++i) *enabled[i] = CheckBox_Cart[i]->isChecked();
    BackupFolder3Monthly = CheckBox_Mensile->isChecked();
    ReservedCommandsEnabled = CheckBox_Riservati->isChecked();
    SortAlphanumericOnly = CheckBox_Alfanum->isChecked();
    HighlightActiveGridRow = CheckBox_Evidenzia->isChecked();
    SharedQuestionTables = CheckBox_StesseTab->isChecked();

    // Assigned after MultiWorkstationEnabled, so turning multi mode off also turns the integrity
    // check off.
    IntegrityCheckEnabled = CheckBox_Integrita->isChecked() && MultiWorkstationEnabled;

    // The letters in grid column 0 are joined top to bottom and merged with the previous custom
    // order by ComposeColumnOrder. When the box is unticked, the default order is stored.
    if (CustomColumnOrderEnabled) {
        std::string arranged;
        for (int r = 1; r <= kOrderableColumns; ++r) arranged += GridCell(StringGrid_Col, r, 0);
        CustomColumnOrder = ComposeColumnOrder(arranged, CustomColumnOrder);
    } else {
        CustomColumnOrder = kDefaultColumnOrder;
    }
    const auto codes = RoundingCodes();
    // The held rounding codes, possibly changed by EditRounding, become the globals here.
    for (size_t i = 0; i < codes.size(); ++i) *codes[i] = m_codes[i];

    const auto paths = BackupPaths();
    // Backup folder paths are trimmed before being stored.
    for (size_t i = 0; i < 3; ++i) *paths[i] = TrimBlanks(S(Edit_Cart[i]->text()));

    const bool workstationChanged = MultiWorkstationEnabled != multiBefore || MaxWorkstations != maxBefore;
    // The trimmed server text is passed both as the data folder and as the server folder; the
    // three other folders go in untrimmed, as typed.
    SetWorkingFolders(server, server, S(Edit_DocPdf->text()), S(Edit_Scambio->text()), S(Edit_FattPA->text()));

    WorkstationUserName = TrimBlanks(S(Edit_Nome->text()));
    const auto signatures = SignatureLines();
    for (size_t i = 0; i < 3; ++i) *signatures[i] = S(Edit_Firma[i]->text());

    bool scaleFailed = false;
    // A parse failure sets scaleFailed, which ReportNumberError reports just before the final
    // save. Any result below 0.01 becomes 1.332.
    PdfScaleFactor = TextToFloatChecked(S(Edit_ScalaPdf->text()), 26, scaleFailed);
    if (PdfScaleFactor < 0.01) PdfScaleFactor = kDefaultPdfScale;

    DefaultVatRate = SpinEdit_Iva->value();
    TimedBackupHour = SpinEdit_Ore->value();
    TimedBackupMinute = SpinEdit_Min->value();
    const auto intervals = BackupIntervals();
    for (size_t i = 0; i < 3; ++i) *intervals[i] = SpinEdit_Giorni[i]->value();
    PrintFontSize = SpinEdit_Font->value();
    TextPrintFontSize = PrintFontSize;
    IntegrityCheckIntervalDays = SpinEdit_Integrita->value();
    GridRowHeight = SpinEdit_Altezza->value();
    GridCellLeftMargin = SpinEdit_Margine->value();
    // Indent and margin always add up to 3: a margin of 2 gives an indent of 1, and a margin of 0
    // gives 3.
    GridCellTextIndent = 3 - GridCellLeftMargin;
    GridFontSizeIncrease = SpinEdit_FontGriglia->value();
    ClientGridColor = m_clientColor;
    SupplierGridColor = m_supplierColor;
    // Clamped after MaxWorkstations is assigned, so a spin of 7 with 4 workstations stores 4.
    WorkstationNumber = ClampInt(SpinEdit_Utente->value(), 1, std::max(1, MaxWorkstations));
    // Only user 1 in multi mode is the server workstation.
    IsServerWorkstation = MultiWorkstationEnabled && WorkstationNumber == 1;
    // An index of -1, meaning nothing is picked, keeps the stored choice for each of these four
    // groups.
    if (RadioGroup_Menu->ItemIndex() >= 0) StartPageChoice = RadioGroup_Menu->ItemIndex();
    if (RadioGroup_Migliaia->ItemIndex() >= 0) ThousandsSeparatorMode = RadioGroup_Migliaia->ItemIndex();
    if (RadioGroup_Maiusc->ItemIndex() >= 0) TextCaseConversion = RadioGroup_Maiusc->ItemIndex();
    if (RadioGroup_Finestre->ItemIndex() >= 0) WindowPlacementMode = RadioGroup_Finestre->ItemIndex();

    const auto lastDates = BackupLastDates();
    for (size_t i = 0; i < 3; ++i) {
        // Hidden dates, because the folder is off or the key is not above 100, keep their stored
        // key.
        if (DateEdit_Ultimo[i]->isHidden()) continue;
        const QDate d = DateEdit_Ultimo[i]->date();
        *lastDates[i] = DateKey35(d.day(), d.month(), d.year());
    }

    // The workstation part is saved only if multi mode or the workstation count changed. If that
    // save fails, the settings files are not saved, though the globals already hold the new
    // values.
    if (workstationChanged && !SaveWorkstationPart()) return false;
    // A new server folder, or multi mode newly turned on, makes this workstation take the shared
    // data from the server folder before the files are saved.
    if (serverChanged || (MultiWorkstationEnabled && !multiBefore)) TakeSharedDataFromServerFolder();
    ReportNumberError(scaleFailed, "");
    // The result of the final save is the result of the whole store.
    return SaveAllSettingsFiles();
}

// ---- Entry

void ShowSystemSettings(bool onlyWorkstationTab, bool withWorkstationTab) {
    // Returns at once, opening nothing, when module access is refused.
    if (!core::CheckModuleAccess(4, false, true)) return;
    // The active account is saved before the settings are reloaded and restored after the window
    // closes, whatever the answer.
    documents::TSaveContoAttivo account;
    documents::SaveActiveAccount(account);
    // The same kept values go to the window through KeepLastValues and, when the window is not
    // confirmed, to DiscardSettingsChanges.
    const std::vector<std::string> kept = ReloadSettingsForEditing();
    core::HelpPaneTopic = -3;

    TFormDatSys window;
    window.KeepLastValues(kept);
    // Styling comes before filling, and filling before ShowTabs, which shows the info page of the
    // opening tab.
    core::ApplyColorScheme(&window);
    core::ApplyGridStyle(window.StringGrid_Col);
    core::ApplyGridStyle(window.StringGrid_Extra);
    window.FillFromSettings();
    window.ShowTabs(onlyWorkstationTab, withWorkstationTab);
    std::function<int()> drive;
    // The driver gets the window by reference; the window lives until this function returns, after
    // RunSettingsWindow is done with the callable.
    if (g_datsysDriver) drive = [&] { return g_datsysDriver(window); };
    // When no test hook is set, drive stays empty when passed to RunSettingsWindow.
    const int answer = RunSettingsWindow(window, "TFormDatSys", drive);
    // Confirmed, the window saved what it shows before it closed.
    if (answer != QDialog::Accepted || !window.Confirmed()) DiscardSettingsChanges(kept);
    documents::RestoreActiveAccount(account);
}

}  // namespace admin
