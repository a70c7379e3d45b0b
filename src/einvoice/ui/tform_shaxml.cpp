/*
 * Builds a conservation batch of a year's documents in four steps, one per tab: searching and
 * ticking signed documents, writing the submission report, writing and then signing, stamping and
 * archiving the batch index, and viewing or editing the conservation manual. Search fills the grid
 * from the document list and adds one check-list entry per counted document, each entry starting
 * with its grid row. TickedRows reads those rows back, and BatchFromWindow copies their cells into
 * the batch the writers take. The current year, series, number and header are shared program state
 * set here before the calls that read them.
 */
#include "einvoice/ui/tform_shaxml.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>

#include "admin/ui/admin_entries.h"
#include "core/command_failure.h"
#include "core/ui/date_fields.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/rich_text.h"
#include "core/ui/series_lists.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "documents/document_totals.h"
#include "documents/document_list.h"
#include "documents/document_store.h"
#include "documents/document_types.h"
#include "documents/lines_totals.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/purchase_record.h"
#include "einvoice/year_folder.h"
#include "platform/whole_file.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/einvoice_widgets.h"
#include "einvoice/ui/lifecycle_files.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "printing/ui/grid_print.h"
#include "printing/ui/printer_device.h"

namespace einvoice {

namespace {

// Handed to RunWindow by OpenConservationWindow.
std::function<void(TFormShaXml&)> g_shaxmlDriver;

// Columns of StringGrid1: row number, document data, the file columns 5, 7 and 8, sender and
// recipient details, and the document number and series letter at 17 and 18.
constexpr int kGridColumns = 19;
// Highest number a range can reach; the "a N." field and a search over all documents end here.
constexpr int32_t kLastNumber = 99999999;
constexpr const char* kHelpPage = "vendite\\conservazione_fatture_pa.html";


// Integer of a field with blanks trimmed; text that is not a number gives TextToIntDef's default.
int IntOf(const QLineEdit* e) { return core::TextToIntDef(core::TrimBlanks(EditText(e))); }

// The grid row an entry of the check list stands for: the number before its first "|".
int RowOfEntry(const QListWidgetItem* item) {
    // For an entry reading "12 | doc. ...", the text before "|" is "12 ", the digits kept are
    // "12", and the row is 12.
    return core::TextToIntDef(core::KeepDigits(core::TextBefore(platform::FromQt(item->text()), "|")));
}

// Lays the widgets out left to right; with stretch, a spacer after them keeps them packed to the
// left.
QHBoxLayout* RowOf(std::initializer_list<QWidget*> widgets, bool stretch = true) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets) row->addWidget(w);
    if (stretch) row->addStretch(1);
    return row;
}

// A read-only page in the fixed-width system font without wrapping, so report and index lines show
// column for column.
QPlainTextEdit* NewPage(QWidget* parent, const char* name) {
    auto* page = new QPlainTextEdit(parent);
    page->setObjectName(name);
    page->setReadOnly(true);
    page->setLineWrapMode(QPlainTextEdit::NoWrap);
    page->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return page;
}

// Tab captions in step order: tab i is step i + 1.
const char* kStepCaptions[] = {"Documenti", "Rapporto di Versamento", "Indice Pacchetto di Archiviazione",
                               "Manuale di Conservazione"};

}  // namespace

void SetShaXmlTestDriver(std::function<void(TFormShaXml&)> driver) { g_shaxmlDriver = std::move(driver); }

// Builds the four pages and the bottom bar and wires the signals; the data only comes in when
// Initialise is called.
TFormShaXml::TFormShaXml(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame::Placed("FormShaXml").HelpPage(kHelpPage)) {
    setObjectName("TFormShaXml");
    setWindowTitle(Q("Creazione dell\x92impronta di un lotto di documenti in formato elettronico per la "
                     "conservazione degli stessi"));
    auto* v = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    v->addWidget(PageControl1, 1);
    QWidget** sheets[] = {&TabSheet1, &TabSheet2, &TabSheet3, &TabSheet4};
    for (int i = 0; i < 4; ++i) {
        *sheets[i] = new QWidget;
        (*sheets[i])->setObjectName(QString("TabSheet%1").arg(i + 1));
        PageControl1->addTab(*sheets[i], kStepCaptions[i]);
    }

    // Documents page.
    {
        auto* p = new QVBoxLayout(TabSheet1);
        Edit_Anno = core::MakeEdit(TabSheet1, "Edit_Anno");
        Edit_Anno->setMaximumWidth(70);
        CheckBox_Tutti = core::MakeCheck(TabSheet1, "CheckBox_Tutti", "tutti");
        CheckBox_Tutti->setChecked(true);
        Edit_DaN = core::MakeEdit(TabSheet1, "Edit_DaN");
        Edit_AN = core::MakeEdit(TabSheet1, "Edit_AN");
        auto* labelDa = core::MakeLabel(TabSheet1, "Label_DaN", "da N.");
        auto* labelA = core::MakeLabel(TabSheet1, "Label_AN", "a N.");
        // With "tutti" ticked, the range fields are hidden and Search uses 1..kLastNumber whatever
        // they hold.
        connect(CheckBox_Tutti, &QCheckBox::toggled, labelDa, [labelDa, labelA, this](bool all) {
            for (QWidget* w : {static_cast<QWidget*>(labelDa), static_cast<QWidget*>(labelA),
                               static_cast<QWidget*>(Edit_DaN), static_cast<QWidget*>(Edit_AN)})
                w->setVisible(!all);
            RefreshButtons();
        });
        // Hidden by hand because "tutti" was ticked before the slot above was connected, so that
        // slot never fired for it.
        for (QWidget* w : {static_cast<QWidget*>(labelDa), static_cast<QWidget*>(labelA),
                           static_cast<QWidget*>(Edit_DaN), static_cast<QWidget*>(Edit_AN)})
            w->setVisible(false);
        p->addLayout(RowOf({core::MakeLabel(TabSheet1, "Label_Anno", "Anno"), Edit_Anno, CheckBox_Tutti, labelDa,
                            Edit_DaN, labelA, Edit_AN}));
        RadioButton_PiuBoll = NewRadio(TabSheet1, "RadioButton_PiuBoll", "Pi\xF9 bollettari");
        RadioButton_Boll = NewRadio(TabSheet1, "RadioButton_Boll", "Bollettario");
        RadioButton_Boll->setChecked(true);
        ComboBox_Serie = NewCombo(TabSheet1, "ComboBox_Serie", false);
        p->addLayout(RowOf({RadioButton_PiuBoll, RadioButton_Boll, ComboBox_Serie}));
        GroupBox_Boll = core::MakeGroup(TabSheet1, "GroupBox_Boll", " dai Bollettari ");
        CheckListBox_Boll = new QListWidget(GroupBox_Boll);
        CheckListBox_Boll->setObjectName("CheckListBox_Boll");
        CheckListBox_Boll->setMaximumHeight(90);
        (new QVBoxLayout(GroupBox_Boll))->addWidget(CheckListBox_Boll);
        p->addWidget(GroupBox_Boll);
        CheckBox_Lotto = core::MakeCheck(TabSheet1, "CheckBox_Lotto", "Lotto");
        // The batch number starts hidden until CheckBox_Lotto shows it; ProposeFreeBatch later
        // sets its value.
        SpinEdit_Lotto = core::MakeSpin(TabSheet1, "SpinEdit_Lotto", kMinBatchNumber, kMaxBatchNumber);
        SpinEdit_Lotto->setValue(1);
        SpinEdit_Lotto->hide();
        CheckBox_SoloEl = core::MakeCheck(TabSheet1, "CheckBox_SoloEl", "solo Fatture El.");
        CheckBox_SoloEl->setChecked(true);
        Button_Ricerca = core::MakeNonDefaultButton(TabSheet1, "Button_Ricerca", "Ricerca ");
        p->addLayout(RowOf({CheckBox_Lotto, SpinEdit_Lotto, CheckBox_SoloEl, Button_Ricerca}));
        Label_Avviso = core::MakeLabel(TabSheet1, "Label_Avviso", "");
        Label_Avviso->setStyleSheet("color: red; font-weight: bold");
        Label_Avviso->hide();
        p->addWidget(Label_Avviso);
        GroupBox_Doc = core::MakeGroup(TabSheet1, "GroupBox_Doc", " Nessun documento trovato ");
        StringGrid1 = new QTableWidget(GroupBox_Doc);
        StringGrid1->setObjectName("StringGrid1");
        core::InitStringGrid(StringGrid1, 2, kGridColumns, 1, 1);
        StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
        StringGrid1->hide();
        (new QVBoxLayout(GroupBox_Doc))->addWidget(StringGrid1);
        p->addWidget(GroupBox_Doc, 3);
        GroupBox_Lista = core::MakeGroup(TabSheet1, "GroupBox_Lista", " Non esistono documenti firmati ");
        CheckListBox1 = new QListWidget(GroupBox_Lista);
        CheckListBox1->setObjectName("CheckListBox1");
        CheckListBox1->hide();
        (new QVBoxLayout(GroupBox_Lista))->addWidget(CheckListBox1);
        p->addWidget(GroupBox_Lista, 2);
    }
    // Report page.
    {
        auto* p = new QVBoxLayout(TabSheet2);
        Memo_Rapporto = NewPage(TabSheet2, "Memo_Rapporto");
        p->addWidget(Memo_Rapporto, 1);
        Edit_Produttore = core::MakeEdit(TabSheet2, "Edit_Produttore");
        p->addLayout(RowOf({core::MakeLabel(TabSheet2, "Label_Produttore", "Produttore"), Edit_Produttore}, false));
        Edit_DataCreaz = core::MakeEdit(TabSheet2, "Edit_DataCreaz");
        core::WatchDateField(Edit_DataCreaz, "Data di Creazione");
        Button_DataCreaz = core::MakeNonDefaultButton(TabSheet2, "Button_DataCreaz", "...", "Consente l\x92inserimento facilitato della data");
        Button_OraAttuale = core::MakeNonDefaultButton(TabSheet2, "Button_OraAttuale", "Adesso",
                                      "Inizializza i campi Data, Ore e Minuti di Creazione con la data e l\x92orario "
                                      "rilevati sul computer");
        SpinEdit_Ora = core::MakeSpin(TabSheet2, "SpinEdit_Ora", 0, 23);
        SpinEdit_Min = core::MakeSpin(TabSheet2, "SpinEdit_Min", 0, 59);
        p->addLayout(RowOf({core::MakeLabel(TabSheet2, "Label_DataCreaz", "Data di Creazione"), Edit_DataCreaz,
                          Button_DataCreaz, core::MakeLabel(TabSheet2, "Label_Ora", "Ora"), SpinEdit_Ora,
                          core::MakeLabel(TabSheet2, "Label_Min", "Min"), SpinEdit_Min, Button_OraAttuale}));
        Edit_NomeRapporto = core::MakeEdit(TabSheet2, "Edit_NomeRapporto");
        Button_SelRapporto = core::MakeNonDefaultButton(TabSheet2, "Button_SelRapporto", "...");
        Button_VisRapporto = core::MakeNonDefaultButton(TabSheet2, "Button_VisRapporto", "Visualizza");
        Button_CreaRapporto = core::MakeNonDefaultButton(TabSheet2, "Button_CreaRapporto", "Crea Rapporto ");
        p->addLayout(RowOf({core::MakeLabel(TabSheet2, "Label_NomeRapporto", "Nome file Rapporto di Versamento"),
                          Edit_NomeRapporto, Button_SelRapporto, Button_VisRapporto, Button_CreaRapporto},
                         false));
    }
    // Index page.
    {
        auto* p = new QVBoxLayout(TabSheet3);
        Memo_Indice = NewPage(TabSheet3, "Memo_Indice");
        p->addWidget(Memo_Indice, 1);
        Edit_NomeIndice = core::MakeEdit(TabSheet3, "Edit_NomeIndice");
        Button_SelIndice = core::MakeNonDefaultButton(TabSheet3, "Button_SelIndice", "...");
        Button_VisIndice = core::MakeNonDefaultButton(TabSheet3, "Button_VisIndice", "Visualizza");
        p->addLayout(
            RowOf({core::MakeLabel(TabSheet3, "Label_NomeIndice", "Nome file Indice Pacchetto di Archiviazione"),
                   Edit_NomeIndice, Button_SelIndice, Button_VisIndice},
                  false));
        CheckBox_IndiceXml = core::MakeCheck(TabSheet3, "CheckBox_IndiceXml", "File Indice in Xml");
        Edit_DataChiusura = core::MakeEdit(TabSheet3, "Edit_DataChiusura");
        core::WatchDateField(Edit_DataChiusura, "Data chiusura");
        p->addLayout(RowOf({CheckBox_IndiceXml, core::MakeLabel(TabSheet3, "Label_DataChiusura", "Data chiusura"),
                          Edit_DataChiusura}));
        GroupBox_Agent = core::MakeGroup(TabSheet3, "GroupBox_Agent", " Responsabile della Conservazione (Agent) ");
        auto* g = new QGridLayout(GroupBox_Agent);
        Edit_Ente = core::MakeEdit(GroupBox_Agent, "Edit_Ente");
        Edit_Nome = core::MakeEdit(GroupBox_Agent, "Edit_Nome");
        Edit_Cognome = core::MakeEdit(GroupBox_Agent, "Edit_Cognome");
        CheckBox_Persona = core::MakeCheck(GroupBox_Agent, "CheckBox_Persona", "Persona Fisica");
        g->addWidget(core::MakeLabel(GroupBox_Agent, "Label_Ente", "Denominazione Ente"), 0, 0);
        g->addWidget(Edit_Ente, 0, 1, 1, 3);
        g->addWidget(core::MakeLabel(GroupBox_Agent, "Label_Nome", "Nome"), 1, 0);
        g->addWidget(Edit_Nome, 1, 1);
        g->addWidget(core::MakeLabel(GroupBox_Agent, "Label_Cognome", "Cognome"), 1, 2);
        g->addWidget(Edit_Cognome, 1, 3);
        g->addWidget(CheckBox_Persona, 2, 0, 1, 2);
        p->addWidget(GroupBox_Agent);
        Button_CreaIndice = core::MakeNonDefaultButton(TabSheet3, "Button_CreaIndice", "Crea Indice PdA");
        Button_FirmaIndice = core::MakeNonDefaultButton(TabSheet3, "Button_FirmaIndice", "Firma Indice");
        Button_MarcaIndice = core::MakeNonDefaultButton(TabSheet3, "Button_MarcaIndice", "Marca Temporale");
        Button_ArchiviaIndice = core::MakeNonDefaultButton(TabSheet3, "Button_ArchiviaIndice", "Archivia Indice");
        p->addLayout(RowOf({Button_CreaIndice, Button_FirmaIndice, Button_MarcaIndice, Button_ArchiviaIndice}));
        Edit_FileValidazione = core::MakeEdit(TabSheet3, "Edit_FileValidazione");
        Edit_FileValidazione->setReadOnly(true);
        p->addLayout(
            RowOf({core::MakeLabel(TabSheet3, "Label_FileValidazione", "File contenente la validazione temporale"),
                   Edit_FileValidazione},
                  false));
    }
    // Manual page.
    {
        auto* p = new QVBoxLayout(TabSheet4);
        GroupBox_Manuale = core::MakeGroup(TabSheet4, "GroupBox_Manuale", " Anteprima ");
        RichEdit_Manuale = new QTextEdit(GroupBox_Manuale);
        RichEdit_Manuale->setObjectName("RichEdit_Manuale");
        RichEdit_Manuale->setReadOnly(true);
        (new QVBoxLayout(GroupBox_Manuale))->addWidget(RichEdit_Manuale);
        p->addWidget(GroupBox_Manuale, 1);
        Button_ApriManuale = core::MakeNonDefaultButton(TabSheet4, "Button_ApriManuale", "Apri Manuale");
        CheckBox_ModAnteprima = core::MakeCheck(TabSheet4, "CheckBox_ModAnteprima", "Modifica Anteprima");
        Button_SalvaManuale = core::MakeNonDefaultButton(TabSheet4, "Button_SalvaManuale", "Salva");
        Button_StampaManuale = core::MakeNonDefaultButton(TabSheet4, "Button_StampaManuale", "Stampa");
        p->addLayout(RowOf({Button_ApriManuale, CheckBox_ModAnteprima, Button_SalvaManuale, Button_StampaManuale}));
    }
    // Bottom bar.
    Button_Chiudi = core::MakeNonDefaultButton(this, "Button_Chiudi", "Chiudi");
    Button_Cartella = core::MakeNonDefaultButton(this, "Button_Cartella", "Cartella");
    Button_Help = core::MakeNonDefaultButton(this, "Button_Help", "Guida");
    Button_Avanti = core::MakeNonDefaultButton(this, "Button_Avanti", "&Avanti");
    auto* bar = new QHBoxLayout;
    bar->addWidget(Button_Chiudi);
    bar->addWidget(Button_Cartella);
    bar->addWidget(Button_Help);
    bar->addStretch(1);
    bar->addWidget(Button_Avanti);
    v->addLayout(bar);

    // Escape closes as "Chiudi" does, through the question about the manual's edits.
    SetKeyButtons(nullptr, Button_Chiudi);
    connect(Edit_Anno, &QLineEdit::editingFinished, this, [this] { YearChanged(); });
    connect(RadioButton_Boll, &QRadioButton::toggled, this, [this] { SeriesModeChanged(); });
    // Picking a series acts only in single-series mode: it makes that series current, ticks only
    // it in the check list and refreshes the range. Index -1, an empty combo, is ignored.
    connect(ComboBox_Serie, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0 || !RadioButton_Boll->isChecked()) return;
        documents::SetCurrentSeries(index);
        for (int i = 0; i < CheckListBox_Boll->count(); ++i)
            CheckListBox_Boll->item(i)->setCheckState(i == index ? Qt::Checked : Qt::Unchecked);
        NumberRangeAndNames();
    });
    connect(CheckBox_Lotto, &QCheckBox::toggled, SpinEdit_Lotto, &QWidget::setVisible);
    connect(SpinEdit_Lotto, &QSpinBox::valueChanged, this, [this] { UpdateBatchNames(); });
    connect(CheckBox_SoloEl, &QCheckBox::toggled, this, [this] { RefreshButtons(); });
    connect(CheckBox_IndiceXml, &QCheckBox::toggled, this, [this] { RefreshButtons(); });
    // A new index name clears the flag that a failed write set, so the sign and stamp buttons look
    // at the file under the new name again.
    connect(Edit_NomeIndice, &QLineEdit::textChanged, this, [this] {
        m_indexNotWritten = false;
        RefreshButtons();
    });
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this] { RefreshButtons(); });
    connect(Button_Ricerca, &QPushButton::clicked, this, [this] { Search(); });
    // GoToStep clamps the step at 4, and "Avanti" is hidden on step 4 in any case.
    connect(Button_Avanti, &QPushButton::clicked, this, [this] { GoToStep(m_step + 1); });
    // Tabs can also be changed by hand. m_step follows the tab, and entering tab 4 loads the
    // manual when none is loaded.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        m_step = index + 1;
        if (m_step == 4) ShowManualPage();
        RefreshButtons();
    });
    connect(Button_DataCreaz, &QPushButton::clicked, this, [this] {
        std::string result;
        // The calculator starts from the field's date, and its result replaces whatever the field
        // held.
        admin::RunDateCalculator(EditText(Edit_DataCreaz), true, true, result);
        Edit_DataCreaz->setText(Q(result));
    });
    connect(Button_OraAttuale, &QPushButton::clicked, this, [this] {
        const QTime now = QTime::currentTime();
        Edit_DataCreaz->setText(Q(core::FormatTodayDate()));
        SpinEdit_Ora->setValue(now.hour());
        SpinEdit_Min->setValue(now.minute());
    });
    connect(Button_SelRapporto, &QPushButton::clicked, this,
            [this] { ChooseName(Edit_NomeRapporto, "Nome file Rapporto di Versamento", "Xml"); });
    connect(Button_SelIndice, &QPushButton::clicked, this,
            [this] { ChooseName(Edit_NomeIndice, "Nome file Indice", CheckBox_IndiceXml->isChecked() ? "Xml" : "txt"); });
    connect(Button_VisRapporto, &QPushButton::clicked, this, [this] {
        const std::string path = ReportPath();
        if (path.empty() || !platform::FileExists(platform::FindPathCaseInsensitive(path)))
            core::ShowWarning("Rapporto di Versamento [" + EditText(Edit_NomeRapporto) + "] non trovato");
        else
            LoadFileIntoPage(Memo_Rapporto, path, true);
    });
    connect(Button_VisIndice, &QPushButton::clicked, this, [this] {
        const std::string path = IndexPath();
        if (path.empty() || !platform::FileExists(platform::FindPathCaseInsensitive(path)))
            core::ShowWarning("File Indice PdA [" + EditText(Edit_NomeIndice) + "] non trovato");
        else
            LoadFileIntoPage(Memo_Indice, path, CheckBox_IndiceXml->isChecked());
    });
    connect(Button_CreaRapporto, &QPushButton::clicked, this, [this] { WriteSubmissionReport(); });
    connect(Button_CreaIndice, &QPushButton::clicked, this, [this] { WriteIndex(); });
    connect(Button_FirmaIndice, &QPushButton::clicked, this, [this] { OpenLauncherOnIndex(4); });
    connect(Button_MarcaIndice, &QPushButton::clicked, this, [this] { OpenLauncherOnIndex(5); });
    connect(Button_ArchiviaIndice, &QPushButton::clicked, this, [this] { ArchiveConservationIndex(); });
    connect(Button_ApriManuale, &QPushButton::clicked, this, [this] { OpenManual(); });
    connect(CheckBox_ModAnteprima, &QCheckBox::toggled, this, [this] { RefreshManualButtons(); });
    connect(Button_SalvaManuale, &QPushButton::clicked, this, [this] { SaveManual(); });
    connect(Button_StampaManuale, &QPushButton::clicked, this, [this] { PrintManual(); });
    connect(Button_Chiudi, &QPushButton::clicked, this, [this] { close(); });
    connect(Button_Cartella, &QPushButton::clicked, this, [] { core::ExploreFolder(ConservationYearFolder); });
    connect(Button_Help, &QPushButton::clicked, this, [] { core::ShowContextHelp(kHelpPage); });
}

// The window owns m_list, the document list of the last complete search.
TFormShaXml::~TFormShaXml() { documents::FreeDocumentList(m_list); }

void TFormShaXml::Initialise() {
    using namespace documents;
    // The year folder is written (its style sheets) only once the numbers are read: a user who will not wait
    // for the invoices another workstation holds gets nothing written.
    ConservationYearFolder = CurrentYearFolderPath();
    Edit_Cognome->setText(Q(core::ConservationAgentSurname));
    Edit_Nome->setText(Q(core::ConservationAgentFirstName));
    Edit_Ente->setText(Q(core::ConservationAgentEntity));
    CheckBox_Persona->setChecked(core::ConservationAgentIsPerson);
    CheckBox_IndiceXml->setChecked(core::ConservationIndexAsXml);
    StringGrid1->hide();
    CheckListBox1->hide();
    ComboBox_Serie->hide();

    // Signals stay blocked while the combo is filled and set, so its slot cannot change the series
    // or recompute the range before the year is in place.
    ComboBox_Serie->blockSignals(true);
    core::FillSeriesComboBox(ComboBox_Serie);
    // EInvoiceSeriesIndex counts from 1, with 0 or less meaning none: 3 selects combo index 2.
    // Without it the default series is used, and an index outside the combo falls back to 0.
    int selected = core::EInvoiceSeriesIndex >= 1 ? core::EInvoiceSeriesIndex - 1 : GetDefaultSeries();
    if (selected < 0 || selected >= ComboBox_Serie->count()) selected = 0;
    ComboBox_Serie->setCurrentIndex(selected);
    ComboBox_Serie->blockSignals(false);
    Edit_Anno->setText(QString::number(CurrentDocumentYear));
    SetCurrentSeries(selected);
    core::FillSeriesCheckListBox(GroupBox_Boll, CheckListBox_Boll);
    SeriesModeChanged();  // also the number range and the names
    // Proposes the next free batch number for the year in Edit_Anno.
    ProposeFreeBatch();

    Edit_DataChiusura->setText(Q(core::FormatTodayDate()));
    Edit_DataCreaz->setText(Q(core::FormatTodayDate()));
    const QTime now = QTime::currentTime();
    SpinEdit_Ora->setValue(now.hour());
    SpinEdit_Min->setValue(now.minute());
    Edit_Produttore->setText(Q(core::SellerIsPerson ? core::SellerSurname + " " + core::SellerFirstName
                                                     : core::SellerName));
    m_manualPath.clear();
    if (!core::WaitGivenUp()) PrepareConservationYearFolder();
    GoToStep(1);
}

// With one series, the radio buttons, combo and check list stay hidden and that series is
// searched. With several, "Bollettario" shows the combo and "Più bollettari" shows the check list.
// In that second mode the range is reset to 1..kLastNumber, since no single series gives a last
// number.
void TFormShaXml::SeriesModeChanged() {
    const bool several = ComboBox_Serie->count() > 1;
    RadioButton_PiuBoll->setVisible(several);
    RadioButton_Boll->setVisible(several);
    const bool single = !several || RadioButton_Boll->isChecked();
    ComboBox_Serie->setVisible(single && several);
    GroupBox_Boll->setVisible(several && !single);
    if (single) {
        for (int i = 0; i < CheckListBox_Boll->count(); ++i)
            CheckListBox_Boll->item(i)->setCheckState(i == ComboBox_Serie->currentIndex() ? Qt::Checked
                                                                                          : Qt::Unchecked);
        // force makes the range be recomputed even for the same year and series, since the mode
        // has just changed.
        NumberRangeAndNames(true);
    } else {
        Edit_DaN->setText("1");
        Edit_AN->setText(QString::number(kLastNumber));
    }
    RefreshButtons();
}

// Proposes the range 1..last and the batch names for the current year and series. m_rangeRunning
// blocks a nested call while one is running, and an unchanged year and series are skipped unless
// forced.
void TFormShaXml::NumberRangeAndNames(bool force) {
    using namespace documents;
    const int year = CurrentDocumentYear;
    const int series = GetCurrentSeries();
    if (m_rangeRunning || (!force && year == m_lastYear && series == m_lastSeries)) return;
    m_rangeRunning = true;
    m_lastYear = year;
    m_lastSeries = series;
    int next = kLastNumber;
    // In single-series mode, NextDocumentId sets CurrentDocumentNumber and that number is passed
    // on. In multi-series mode kLastNumber is passed instead.
    if (RadioButton_Boll->isChecked() || ComboBox_Serie->count() <= 1) {
        NextDocumentId();
        next = CurrentDocumentNumber;
    }
    LoadCurrentDocParams();
    // The proposed number is clamped into 1..kLastNumber, so 0 becomes 1.
    Edit_AN->setText(QString::number(std::clamp(GetProposedDocumentId(next, true), 1, kLastNumber)));
    Edit_DaN->setText("1");
    Edit_Anno->setText(QString::number(CurrentDocumentYear));
    UpdateBatchNames();
    m_rangeRunning = false;
    RefreshButtons();
}

// The writers take the names from m_names, while the index and report paths come from the edit
// fields, which the user can change.
void TFormShaXml::UpdateBatchNames() {
    m_names = MakeConservationBatchNames(core::TrimBlanks(EditText(Edit_Anno)), SpinEdit_Lotto->value());
    Edit_NomeIndice->setText(Q(m_names.indexName));
    Edit_NomeRapporto->setText(Q(m_names.reportName));
}

// Acts only on a positive year that differs from CurrentDocumentYear; the same year or 0 does
// nothing, so Search can call this every time.
void TFormShaXml::YearChanged() {
    const int year = IntOf(Edit_Anno);
    if (year <= 0 || year == documents::CurrentDocumentYear) return;
    documents::CurrentDocumentYear = year;
    // The manual of the year left: its edits are saved or let go first; "Annulla" keeps it as the one
    // shown, with its edits.
    if (ManualEdited()) {
        const int answer = core::AskSaveChanges();
        if (answer == core::AnswerYes) SaveManual();
        if (answer != core::AnswerCancel) m_manualPath.clear();
    } else {
        m_manualPath.clear();
    }
    // The year folder, the range, the proposed batch and the names all follow the new year.
    ConservationYearFolder = CurrentYearFolderPath();
    NumberRangeAndNames();
    if (!core::WaitGivenUp()) PrepareConservationYearFolder();
    ProposeFreeBatch();
    UpdateBatchNames();
}

void TFormShaXml::ProposeFreeBatch() {
    SpinEdit_Lotto->setValue(NextFreeConservationBatch(core::TrimBlanks(EditText(Edit_Anno))));
    UpdateBatchNames();
}

// In multi-series mode, the letters of every ticked series, possibly none; otherwise the letter of
// the combo's series, using index 0 when nothing is selected.
std::string TFormShaXml::SearchedSeriesLetters() const {
    std::string letters;
    if (ComboBox_Serie->count() > 1 && RadioButton_PiuBoll->isChecked()) {
        for (int i = 0; i < CheckListBox_Boll->count(); ++i)
            if (CheckListBox_Boll->item(i)->checkState() == Qt::Checked) letters += documents::GetSeriesLetterOf(i);
    } else {
        letters = documents::GetSeriesLetterOf(std::max(ComboBox_Serie->currentIndex(), 0));
    }
    return letters;
}

// Re-reads the year first. Without "tutti", both range ends are clamped into 1..kLastNumber.
void TFormShaXml::Search() {
    using namespace documents;
    YearChanged();
    int32_t first = 1, last = kLastNumber;
    if (!CheckBox_Tutti->isChecked()) {
        first = std::clamp(IntOf(Edit_DaN), 1, kLastNumber);
        last = std::clamp(IntOf(Edit_AN), 1, kLastNumber);
    }
    // A year that is not positive falls back to CurrentDocumentYear.
    const int year = IntOf(Edit_Anno) > 0 ? IntOf(Edit_Anno) : CurrentDocumentYear;
    SetCurrentSeries(std::max(ComboBox_Serie->currentIndex(), 0));
    const std::string letters = SearchedSeriesLetters();
    UpdateBatchNames();
    core::ShowWait("Ricerca documenti");
    // A list that could not be read whole (the user gave up waiting for the archive) leaves the one shown.
    DocumentListEntry* found = nullptr;
    if (!CollectDocuments(found, first, last, 0, 0x7FFFFFFF, 0, 0, 0, year, year, false, true, letters)) {
        FreeDocumentList(found);
        core::HideWait();
        return;
    }
    // Only a complete list replaces m_list, and the old one is freed first.
    FreeDocumentList(m_list);
    m_list = found;

    StringGrid1->setRowCount(2);
    core::InitStringGrid(StringGrid1, 2, kGridColumns, 1, 1);
    static const char* kTitles[kGridColumns] = {
        "N.", "Fatt", "data", "Xml", "Destinatario", "File Documento", documents::kNetToPayCaption, "File Firmato",
        "File Archiviazione", "Cognome Mittente", "Nome Mittente", "Cod.Fisc. Mittente", "Cognome Destinatario",
        "Nome Destinatario", "Cod.Fisc Destinatario", "Imponibile", "Imposta", "Doc.", "/B"};
    int entries = 0;
    for (DocumentListEntry* e = m_list; e; e = e->Next) ++entries;
    // One row per listed entry plus the titles, with at least one data row. Documents that are not
    // live take no row, so empty rows may remain; the grid still grows by 10 when more rows are
    // needed.
    StringGrid1->setRowCount(std::max(entries, 1) + 1);
    core::RefreshGridFixedCells(StringGrid1);
    for (int c = 0; c < kGridColumns; ++c) core::SetGridCell(StringGrid1, 0, c, kTitles[c]);
    // Signals stay blocked while the entries are added, so ticking each one does not run
    // RefreshButtons once per entry.
    CheckListBox1->blockSignals(true);
    CheckListBox1->clear();
    m_found = m_unsigned = m_toConserve = m_gridRows = 0;
    // The year searched becomes the current year for the header reads below.
    CurrentDocumentYear = year;

    const bool onlyElectronic = CheckBox_SoloEl->isChecked();
    const bool sales = IsSalesDocType();
    // The callback sets CurrentDocumentNumber from the entry and reads CurrentDocumentHeader.
    // Every live document gets a grid row, but file columns, counts and a check-list entry go only
    // to electronic documents, or to all when "solo Fatture El." is off.
    const bool whole = ForEachListedHeader(m_list, year, year, letters, [&](DocumentListEntry& entry, int32_t, int) {
        CurrentDocumentNumber = entry.NumDoc;
        if (!IsLiveDocument()) return;
        const int row = ++m_gridRows;
        if (row >= StringGrid1->rowCount()) {
            StringGrid1->setRowCount(StringGrid1->rowCount() + 10);
            core::RefreshGridFixedCells(StringGrid1);
        }
        FillGridRow(row, entry);
        const auto& h = CurrentDocumentHeader.REC;
        if (!h.FatturaPaOk && onlyElectronic) return;
        std::string signedPath, recordPath, emissionFile;
        bool isSigned = false, validated = false;
        // Sales and purchase documents keep separate conservation records. Both calls give the
        // signed file, the record file, the emission file, and whether the document is signed and
        // already validated.
        if (sales) GetConservationInfo(signedPath, recordPath, emissionFile, isSigned, validated);
        else GetPurchaseConservationInfo(signedPath, recordPath, emissionFile, isSigned, validated);
        core::SetGridCell(StringGrid1, row, 7, signedPath);
        core::SetGridCell(StringGrid1, row, 8, recordPath);
        core::SetGridCell(StringGrid1, row, 5, emissionFile);
        ++m_found;
        std::string state;
        // Unsigned documents are counted and left unticked, and validated ones are marked and left
        // unticked. Only signed documents not yet validated count as to conserve and start ticked.
        if (!isSigned) {
            state = " >>> non firmato <<<";
            ++m_unsigned;
        } else if (validated) {
            state = " >>> gi\xE0 conservato <<<";
        } else {
            ++m_toConserve;
        }
        // The text starts with the grid row and " |", which RowOfEntry reads back: row 7 starts
        // with the number 7 followed by " |".
        const std::string text = core::FormatNumber(1, false, row) + " |" + state + " doc. " +
                                 GetDocumentNumberText() + "/" + std::string(1, GetSeriesLetterOf(entry.SeriesIndex)) +
                                 " del " + core::GridCell(StringGrid1, row, 2) + " di " + h.DestFattNom1;
        auto* item = new QListWidgetItem(Q(text), CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(isSigned && !validated ? Qt::Checked : Qt::Unchecked);
    });
    CheckListBox1->blockSignals(false);
    core::HideWait();
    // The headers of an archive that could not be read: the list shown would lack them, the window ends.
    if (!whole) {
        if (isVisible()) done(QDialog::Rejected);
        return;
    }
    ShowSearchResult();
}

// Fills every column from CurrentDocumentHeader; the file columns 5, 7 and 8 start blank and
// Search sets them for the counted documents. Credit notes show their amounts negated, so a total
// of 100 shows as -100.
void TFormShaXml::FillGridRow(int row, const documents::DocumentListEntry& entry) {
    using namespace documents;
    const auto& h = CurrentDocumentHeader.REC;
    const double sign = h.NotaCreditoOk ? -1 : 1;
    const auto amount = [sign](double value) {
        return core::FormatNumber(core::DocumentTotalsFormatCode, true, sign * value);
    };
    // The taxable amount comes from ListedTaxable rather than from a single header field.
    const double taxable = ListedTaxable(h);
    const std::string values[kGridColumns] = {
        core::FormatNumber(1, false, row),
        GetDocumentNumberText(),
        core::FormatDateDMY(h.DGG, h.DMM, h.DAA),
        h.FatturaPaOk ? "Si" : "",
        h.DestFattNom1,
        "",
        amount(h.TOT_FATTURA),
        "",
        "",
        core::SellerIsPerson ? core::SellerSurname : "",
        core::SellerIsPerson ? core::SellerFirstName : core::SellerName,
        core::SellerVatNumber,
        h.DestFattNom1,
        h.DestFattNom2,
        core::IsBlank(h.PartitaIva) ? h.CodiceFisc : h.PartitaIva,
        amount(taxable),
        amount(h.TOT_IMPOSTA),
        entry.NumDoc == 0 ? "" : std::to_string(entry.NumDoc),
        std::string(1, GetSeriesLetterOf(entry.SeriesIndex))};
    // Column 14 takes the VAT number, or the fiscal code when the VAT number is blank. Column 17
    // is blank for number 0. A seller who is not a person leaves column 9 blank and shows the
    // company name in column 10.
    for (int c = 0; c < kGridColumns; ++c) core::SetGridCell(StringGrid1, row, c, values[c]);
}

// The grid shows when any live document was found, and the check list when any document was
// counted. The warning tells how many are unsigned, or that none was found.
void TFormShaXml::ShowSearchResult() {
    const bool any = m_found > 0;
    StringGrid1->setVisible(m_gridRows > 0);
    CheckListBox1->setVisible(any);
    std::string warning;
    if (!any) warning = "Nessun documento elettronico trovato";
    else if (m_unsigned == 1) warning = "Attenzione! Vi \xE8 un documento non firmato";
    else if (m_unsigned > 1) warning = "Attenzione! vi sono " + std::to_string(m_unsigned) + " documenti non firmati";
    Label_Avviso->setText(Q(warning));
    Label_Avviso->setVisible(!warning.empty());
    if (m_gridRows == 0) {
        GroupBox_Doc->setTitle(" Nessun documento trovato ");
    } else {
        GroupBox_Doc->setTitle(Q(" Elenco documenti trovati (" + std::to_string(m_gridRows) + ") "));
        FitColumns();
    }
    // With fewer than two documents counted, the title only says whether one is there to conserve.
    // With 3 to conserve out of 5 found it reads " 3/5 documenti Firmati, ...".
    if (m_found < 2)
        GroupBox_Lista->setTitle(m_toConserve == 1 ? " 1/1 documento firmato " : " Non esistono documenti firmati ");
    else
        GroupBox_Lista->setTitle(Q(" " + std::to_string(m_toConserve) + "/" + std::to_string(m_found) +
                                   " documenti Firmati, scegliere quelli di cui si vuole creare il lotto "));
    RefreshButtons();
}

// Columns 0..6 fit their text. The two path columns 7 and 8 share a width of 60% of the visible
// grid, at least 60 pixels: a 900-pixel viewport gives 540 each. resizeEvent runs this again.
void TFormShaXml::FitColumns() {
    if (m_gridRows == 0) return;
    core::AutoSizeGridColumnsDefault(StringGrid1, 0, 6, 0, m_gridRows, -1, false);
    const int wide = StringGrid1->viewport()->width() * 6 / 10;
    StringGrid1->setColumnWidth(7, std::max(wide, 60));
    StringGrid1->setColumnWidth(8, StringGrid1->columnWidth(7));
}

void TFormShaXml::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitColumns();
}

// Grid rows of the ticked entries, in list order.
std::vector<int> TFormShaXml::TickedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked) rows.push_back(RowOfEntry(CheckListBox1->item(i)));
    return rows;
}

void TFormShaXml::GoToStep(int step) {
    m_step = std::clamp(step, 1, 4);
    PageControl1->setCurrentIndex(m_step - 1);
    RefreshButtons();
}

// Runs on most changes, so the check for the index file on disk is repeated each time. The create
// buttons and "Avanti" need at least one ticked entry. Sign and stamp need the index file to be
// there under the current name and not flagged unwritten by the last attempt.
void TFormShaXml::RefreshButtons() {
    const bool ticked = !TickedRows().empty();
    const std::string index = IndexPath();
    Button_Ricerca->setVisible(m_step == 1);
    Button_CreaRapporto->setVisible(m_step == 2 && ticked);
    Button_CreaIndice->setVisible(m_step == 3 && ticked);
    Button_ArchiviaIndice->setVisible(m_step == 3 && ticked);
    const bool indexThere =
        !m_indexNotWritten && !index.empty() && platform::FileExists(platform::FindPathCaseInsensitive(index));
    Button_FirmaIndice->setVisible(m_step == 3 && indexThere);
    Button_MarcaIndice->setVisible(m_step == 3 && indexThere);
    Button_Avanti->setVisible(m_step < 4 && ticked);
    const std::string year = core::TrimBlanks(EditText(Edit_Anno));
    Button_Ricerca->setToolTip(Q(CheckBox_Tutti->isChecked()
                                     ? "Consente la ricerca di tutti i documenti relativi all\x92" "anno " + year
                                     : "Consente la ricerca e la visualizzazione dei documenti"));
}

// The path depends on both the name field and the Xml box, so ticking the box can change the file
// that view, sign and stamp look for.
std::string TFormShaXml::IndexPath() const {
    return ConservationIndexPath(EditText(Edit_NomeIndice), CheckBox_IndiceXml->isChecked());
}

std::string TFormShaXml::ReportPath() const { return SubmissionReportPath(EditText(Edit_NomeRapporto)); }

// Takes a snapshot of the window for the writers, with texts trimmed except the creation date. It
// adds one entry per ticked row, read back from the grid: signed file from column 7, sender from
// columns 9 to 11, recipient from columns 12 to 14.
ConservationBatch TFormShaXml::BatchFromWindow() const {
    ConservationBatch b;
    b.year = core::TrimBlanks(EditText(Edit_Anno));
    b.names = m_names;
    b.closingDate = core::ReformatOptionalDateText(EditText(Edit_DataChiusura));
    b.electronicOnly = CheckBox_SoloEl->isChecked();
    b.agentFirstName = core::TrimBlanks(EditText(Edit_Nome));
    b.agentSurname = core::TrimBlanks(EditText(Edit_Cognome));
    b.agentEntity = core::TrimBlanks(EditText(Edit_Ente));
    b.agentIsPerson = CheckBox_Persona->isChecked();
    b.creationDate = EditText(Edit_DataCreaz);
    b.creationHour = SpinEdit_Ora->value();
    b.creationMinute = SpinEdit_Min->value();
    b.producer = core::TrimBlanks(EditText(Edit_Produttore));
    for (const int row : TickedRows()) {
        // Rows outside 1..rowCount-1 are skipped.
        if (row < 1 || row >= StringGrid1->rowCount()) continue;
        const auto cell = [this, row](int col) { return core::TrimBlanks(core::GridCell(StringGrid1, row, col)); };
        ConservationEntry e;
        e.row = row;
        e.number = cell(1);
        e.date = cell(2);
        e.xmlMark = cell(3);
        e.signedPath = cell(7);
        e.senderSurname = cell(9);
        e.senderName = cell(10);
        e.senderTaxId = cell(11);
        e.recipientSurname = cell(12);
        e.recipientName = cell(13);
        e.recipientTaxId = cell(14);
        b.entries.push_back(std::move(e));
    }
    return b;
}

// Writes the report, always in XML, or the index in XML or plain text as the box says, then shows
// the lines written on that step's page.
void TFormShaXml::RunWriter(bool report) {
    const bool xml = report || CheckBox_IndiceXml->isChecked();
    QPlainTextEdit* page = report ? Memo_Rapporto : Memo_Indice;
    const std::string path = report ? ReportPath() : IndexPath();
    if (path.empty()) {
        page->clear();
        core::ShowErrorT("Indicare il nome del file da creare");
        return;
    }
    // An existing batch's file may already be signed and handed over: replaced only when the user says so.
    const std::string existing = core::ConfirmFileNameToWrite(path, "", core::SavedExtension::Replaced);
    // Empty means the user did not confirm the replacement; the page keeps what it showed.
    if (existing.empty()) return;
    page->clear();
    const ConservationBatch batch = BatchFromWindow();
    core::ShowWait(report ? "Creazione Rapporto di Versamento" : "Creazione Indice PdA");
    // The XML index is stamped with the moment it is built.
    const ConservationOutput out = report ? BuildSubmissionReport(batch)
                                   : xml  ? BuildSincroIndex(batch, QDateTime::currentDateTime())
                                          : BuildTextIndex(batch);
    core::HideWait();
    const std::string what = report ? "Rapporto di versamento non creato" : "Indice non creato";
    if (!out.failure.Ok()) {
        // A signed file that cannot be read: no file with a part of the batch is written.
        core::ReportFileFailure(out.failure, what);
        return;
    }
    // A batch none of whose signed files is there hands nothing over: nothing is written, and the batch
    // keeps its number free.
    if (out.files == 0 && !out.missingRows.empty()) {
        core::ReportError(what + ": " + MissingSignedFilesMessage(out.missingRows));
        return;
    }
    // The page and the next step follow the file written: a file that could not be written leaves the
    // window where it was, and no older file of that name is offered for signing as if it were this one.
    // A save that failed after the file took its place (its folder not synced) is told, and the window
    // follows the file, which holds this batch.
    const platform::FileResult saved = SaveConservationLines(existing, out.lines, xml);
    const bool written = saved.Ok() || ConservationFileHolds(existing, out.lines, xml);
    // Only an index write sets the flag. It hides sign and stamp until the name changes or a later
    // write succeeds.
    if (!report) m_indexNotWritten = !written;
    if (!saved.Ok()) core::ReportFileFailure(saved, what);
    if (!written) {
        RefreshButtons();
        return;
    }
    QStringList lines;
    for (const std::string& line : out.lines) lines << Q(line);
    page->setPlainText(lines.join('\n'));
    GoToStep(report ? 2 : 3);
    // Rows without a signed file do not stop a write that has other files; they are named after
    // it.
    if (!out.missingRows.empty()) core::ReportError(MissingSignedFilesMessage(out.missingRows));
}

void TFormShaXml::WriteSubmissionReport() { RunWriter(true); }

void TFormShaXml::WriteIndex() { RunWriter(false); }

// utf8 decodes each line as UTF-8: the report always, and the index when the Xml box is ticked.
// Otherwise the lines go through Q.
void TFormShaXml::LoadFileIntoPage(QPlainTextEdit* page, const std::string& path, bool utf8) {
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(platform::FindPathCaseInsensitive(path), lines)) {
        core::ReportError("Impossibile leggere il file " + path);
        return;
    }
    QStringList shown;
    for (const std::string& line : lines) shown << (utf8 ? QString::fromUtf8(line.data(), qsizetype(line.size())) : Q(line));
    page->setPlainText(shown.join('\n'));
}

// The field takes ConservationBaseName of the chosen file rather than the full path; a cancelled
// or empty choice leaves it as it was.
void TFormShaXml::ChooseName(QLineEdit* field, const std::string& title, const std::string& ext) {
    if (core::ChooseFileToOpen(title, EditText(field), ConservationYearFolder, ext, "") &&
        !core::LastChosenFileName.empty())
        field->setText(Q(ConservationBaseName(core::LastChosenFileName)));
}

// LauncherIndexFileName gets the index path as found on disk before the launcher opens in the
// given mode. The buttons are refreshed afterward, since the index file may have changed.
void TFormShaXml::OpenLauncherOnIndex(int mode) {
    LauncherIndexFileName = platform::FindPathCaseInsensitive(IndexPath());
    OpenSignSendLauncher(mode);
    RefreshButtons();
}

// Asks for the validation file first, and a cancel does nothing. Each ticked row inside the filled
// grid with a record file in column 8 gets the validation recorded. The failed rows are reported
// together joined with '-', and the rows done are listed joined with '+'.
void TFormShaXml::ArchiveConservationIndex() {
    const bool sales = documents::IsSalesDocType();
    std::string file;
    if (!ChooseConservationValidationFile(file)) return;
    Edit_FileValidazione->setText(Q(file));
    std::vector<int> done, failed;
    for (const int row : TickedRows()) {
        const std::string record = core::GridCell(StringGrid1, row, 8);
        const bool inGrid = row >= 1 && row <= std::min(m_gridRows, StringGrid1->rowCount() - 1);
        // A record that could not be saved is named with the rows not updated, never counted as done.
        const bool recorded = inGrid && core::IsNotBlank(record) &&
                              (sales ? RecordTimeValidation(record, file) : RecordPurchaseTimeValidation(record, file));
        (recorded ? done : failed).push_back(row);
    }
    if (!failed.empty())
        core::ReportError("Per i seguenti numeri progressivi (" + JoinRowNumbers(failed, '-') +
                          ") non \xE8 stato possibile aggiornare il file archiviazione");
    if (done.size() >= 2)
        core::ShowInfo("Archiviazione terminata. Archiviati i documenti: " + JoinRowNumbers(done, '+'));
    else if (done.size() == 1)
        core::ShowInfo("Archiviazione terminata. Archiviato un solo documento");
    else
        core::ShowInfo(">>> Nessun documento Archiviato <<<");
}

// The manual's file name ends with the year as typed, inside the conservation year folder.
std::string TFormShaXml::YearManualPath() const {
    return core::BuildPath(ConservationYearFolder,
                           "Manuale_Conservazione_" + core::TrimBlanks(EditText(Edit_Anno)) + ".rtf");
}

// Reloads only when no manual is current or its file has gone, so edits in the preview survive tab
// changes.
void TFormShaXml::ShowManualPage() {
    if (m_manualPath.empty() || !platform::FileExists(platform::FindPathCaseInsensitive(m_manualPath))) LoadManual();
    RefreshManualButtons();
}

// Makes the year's manual current when it loads. Otherwise the help folder's info page is shown
// and no manual is current, so a save goes to the year path.
void TFormShaXml::LoadManual() {
    m_manualPath.clear();
    const std::string manual = platform::FindPathCaseInsensitive(YearManualPath());
    if (platform::FileExists(manual) && core::LoadRichTextFile(RichEdit_Manuale, manual)) {
        m_manualPath = manual;
        GroupBox_Manuale->setTitle(Q(" Anteprima: " + core::GetFileNameOfPath(manual) + " "));
    } else {
        const std::string info = platform::FindPathCaseInsensitive(core::BuildHelpFolderPath("Info_Manuale_Cons.rtf"));
        if (!platform::FileExists(info) || !core::LoadRichTextFile(RichEdit_Manuale, info)) RichEdit_Manuale->clear();
        GroupBox_Manuale->setTitle(" Anteprima ");
    }
    // Loading leaves the document unmodified, so only the user's edits lead to the save question.
    RichEdit_Manuale->document()->setModified(false);
    RefreshManualButtons();
}

// Without a current manual, the year's file is copied from the model in the help folder when it is
// missing, then loaded. The manual is then opened with the program the system assigns to it.
void TFormShaXml::OpenManual() {
    if (m_manualPath.empty()) {
        const std::string manual = YearManualPath();
        if (!platform::FileExists(platform::FindPathCaseInsensitive(manual))) {
            const std::string model = platform::FindPathCaseInsensitive(core::BuildHelpFolderPath("Iso_NX.tpc"));
            if (!platform::FileExists(model)) {
                core::ShowErrorWith("Modello del manuale non trovato: ", model);
                return;
            }
            const platform::FileResult copied = platform::CopyWholeFile(model, manual);
            if (!copied.Ok()) {
                core::ReportError(copied.Text());
                return;
            }
        }
        LoadManual();
    }
    if (!m_manualPath.empty() && platform::FileExists(m_manualPath)) core::OpenWithShell(m_manualPath);
}

// Saves to the current manual, or to the year path when none is current; the saved file then
// becomes current.
bool TFormShaXml::SaveManual() {
    const std::string path = m_manualPath.empty() ? YearManualPath() : m_manualPath;
    if (!core::SaveRichTextFile(RichEdit_Manuale, path)) {
        core::ShowErrorWith("Impossibile salvare il manuale: ", path);
        return false;
    }
    m_manualPath = path;
    RichEdit_Manuale->document()->setModified(false);
    GroupBox_Manuale->setTitle(Q(" Anteprima: " + core::GetFileNameOfPath(path) + " "));
    RefreshManualButtons();
    return true;
}

bool TFormShaXml::ManualEdited() const { return RichEdit_Manuale->document()->isModified(); }

// "Annulla", or "Sì" followed by a failed save, keeps the window open with its edits.
void TFormShaXml::closeEvent(QCloseEvent* event) {
    if (ManualEdited()) {
        const int answer = core::AskSaveChanges();
        if (answer == core::AnswerCancel || (answer == core::AnswerYes && !SaveManual())) {
            event->ignore();
            return;
        }
    }
    core::WindowDialog::closeEvent(event);
}

// Prints the preview as it stands, once the user confirms the print dialog.
void TFormShaXml::PrintManual() {
    if (!printing::RunGridPrintDialog(this)) return;
    QPrinter& printer = printing::ProgramPrinter();
    printer.setDocName(windowTitle());
    RichEdit_Manuale->document()->print(&printer);
}

// Unticking "Modifica Anteprima" makes the preview read-only again but keeps its edits for the
// save question.
void TFormShaXml::RefreshManualButtons() {
    const bool current = !m_manualPath.empty();
    const bool editing = CheckBox_ModAnteprima->isChecked();
    CheckBox_ModAnteprima->setVisible(current);
    RichEdit_Manuale->setReadOnly(!editing);
    Button_SalvaManuale->setVisible(current && editing);
    Button_StampaManuale->setVisible(editing);
}

// Runs the window and keeps the manager and index settings it changed, read afresh from the shared
// file first so that what other workstations saved meanwhile is not lost.
void OpenConservationWindow(int type) {
    documents::CurrentDocumentType = type;
    TFormShaXml window;
    window.Initialise();
    RunWindow(window, g_shaxmlDriver);
    const std::string surname = core::EditText(window.Edit_Cognome);
    const std::string firstName = core::EditText(window.Edit_Nome);
    const std::string entity = core::EditText(window.Edit_Ente);
    const bool person = window.CheckBox_Persona->isChecked();
    const bool asXml = window.CheckBox_IndiceXml->isChecked();
    // Nothing changed, so the shared file is not written.
    if (surname == core::ConservationAgentSurname && firstName == core::ConservationAgentFirstName &&
        entity == core::ConservationAgentEntity && person == core::ConservationAgentIsPerson &&
        asXml == core::ConservationIndexAsXml)
        return;
    // A save that failed is told, and the settings stay as the file holds them.
    (void)core::ChangeSharedLastValues([&] {
        core::ConservationAgentSurname = surname;
        core::ConservationAgentFirstName = firstName;
        core::ConservationAgentEntity = entity;
        core::ConservationAgentIsPerson = person;
        core::ConservationIndexAsXml = asXml;
    });
}

}  // namespace einvoice
