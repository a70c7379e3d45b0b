/*
 * Edits the parameters of the current document type, which live in program-wide variables
 * (DocKindName, the NewDoc values, the six print model files, the mail options and the entry
 * settings). EditDocumentParams reads the parameters file and the mail text file into those
 * variables and builds the window; FillFromParameters copies them into the five pages. "OK" runs
 * ConfirmAndSave: StoreIntoParameters checks every number before it writes any variable, then the
 * parameters and mail files are written under one core::SettingsSave. After the window closes,
 * EditDocumentParams reads the file again, so the variables match the disk whether it was saved or
 * not. A help pane on the right shows the info page named by each control's "tag".
 */
#include "documents/ui/tform_sysfat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVBoxLayout>

#include "archives/archive_model.h"
#include "core/command_failure.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/rtf.h"
#include "core/settings_save.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/info_windows.h"
#include "core/ui/radio_group.h"
#include "core/ui/rich_text.h"
#include "core/ui/table_window.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "core/window_globals.h"
#include "documents/current_document.h"
#include "documents/document_types.h"
#include "documents/ledgers.h"
#include "documents/line_articles.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_sysfat_entry.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"
#include "printing/print_model.h"
#include "printing/ui/tform_leggipdp.h"
#include "printing/ui/tform_modpdp.h"

namespace documents {
namespace {

// When set, EditDocumentParams calls it instead of exec() and takes its return as the window's
// answer.
SysFatTestDriver g_sysfatDriver;

using platform::Q;
using platform::S;

using core::MakeButton;
using core::MakeCheck;
using core::MakeEdit;
using core::MakeRadio;

// A short wrapper over DocTypeInSet, used by UpdateVisibility.
bool TypeIn(std::initializer_list<int> set) { return DocTypeInSet(set); }

// The list is a local copy. Each PopBarField takes one field off it, and after n+1 pops the label
// is field n, trimmed; for n = 2 three fields are popped and the third is kept. Purchase and sales
// types use different lists, and an empty label falls back to the given text.
std::string ChargeLabel(int n, const char* fallback) {
    std::string list = IsPurchaseDocType() ? core::PurchaseChargeLabels : core::SalesChargeLabels;
    std::string label;
    for (int i = 0; i <= n; ++i) label = core::TrimBlanks(core::PopBarField(list));
    return label.empty() ? fallback : label;
}

// Number fields: shown with the program's format, read back through the same format.
void ShowNumber(QLineEdit* edit, int code, double value) { edit->setText(Q(core::FormatNumber(code, true, value))); }

// A blank field reads as 0 without failing. A bad one sets failed and never clears it, so
// StoreIntoParameters collects all its fields into one flag.
double ReadOptionalNumber(const QLineEdit* edit, int code, bool& failed) {
    const std::string text = core::TrimBlanks(S(edit->text()));
    if (text.empty()) return 0;
    double value = 0;
    if (!core::ParseNumber(text, value, code)) failed = true;
    return value;
}

// Index 0 is Modulo 1. The pointers let the loops read and write the six variables by index.
std::array<std::string*, 6> ModuleFiles() {
    return {&PrintModelFile1, &PrintModelFile2, &PrintModelFile3, &PrintModelFile4, &PrintModelFile5,
            &PrintModelFile6};
}

// The captions of the columns where typing may stop, in the user's order when it is in use.
QStringList EntryStopItems() {
    // This first choice takes index 0, so the column captions start at index 1 of RadioGroup2 and
    // of EntryStopColumn.
    QStringList items{"tutti i campi"};
    std::string order = "BCEFGHDAIJKLMNOPQRSTUVWXYZ";
    // The user's order is used only when it is enabled and at least as long as the default one (26
    // letters); a shorter one keeps the default.
    if (core::CustomColumnOrderEnabled && core::CustomColumnOrder.size() >= order.size()) order = core::CustomColumnOrder;
    // Only the first 20 letters get a choice; with the default order that gives 21 items, "tutti i
    // campi" included.
    constexpr int kOrderableLineColumnCount = 20;
    for (int i = 0; i < kOrderableLineColumnCount && i < static_cast<int>(order.size()); ++i)
        items << Q(GetLineColumnCaption(std::string(1, order[static_cast<size_t>(i)])));
    return items;
}

}  // namespace

void SetSysFatTestDriver(SysFatTestDriver driver) { g_sysfatDriver = std::move(driver); }

// The frame's help clicks BitBtn_Help, so both open the same page for the current tab. BitBtn_Help
// is made further down, before any help request can arrive.
TFormSysFat::TFormSysFat(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().Help([this] { BitBtn_Help->click(); })) {
    setObjectName("TFormSysFat");
    setWindowTitle("Parametri Documento");
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");

    // "Dati"
    auto* dati = new QWidget;
    // Row 0 holds the titles and rows 1 to QuestionCount the questions. Column 3 holds the source
    // field and column 4 the warn-if-empty flag.
    StringGrid1 = new QTableWidget(QuestionCount + 1, 5, dati);
    StringGrid1->setObjectName("StringGrid1");
    core::InstallGridCellDelegate(StringGrid1);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    const char* titles[] = {"N.", "Dati personalizzati", "Risposte predefinite", "Campi", ""};
    for (int c = 0; c < 5; ++c) core::SetGridCell(StringGrid1, 0, c, titles[c]);
    // Column 4 holds "S" or is empty; it is changed only through the "Avvisare se vuoto" combo.
    StringGrid1->setColumnHidden(4, true);
    SpinEdit_Pag = core::MakeSpin(dati, "SpinEdit_Pag", 0, 9999);
    Button_Tabella = MakeButton(dati, "Button_Tabella", "Tabella");
    Button_Risposte = MakeButton(dati, "Button_Risposte", "Risposte predefinite");
    auto* warnLabel = new QLabel("Avvisare se vuoto:", dati);
    auto* warnCombo = new QComboBox(dati);
    warnCombo->setObjectName("ComboBox_Avvisa");
    warnCombo->addItems({"Si", "No"});
    {
        auto* l = new QVBoxLayout(dati);
        l->addWidget(StringGrid1, 1);
        auto* row = new QHBoxLayout;
        row->addWidget(warnLabel);
        row->addWidget(warnCombo);
        row->addWidget(Button_Risposte);
        row->addWidget(Button_Tabella);
        row->addWidget(new QLabel("Pagamenti", dati));
        row->addWidget(SpinEdit_Pag);
        l->addLayout(row);
    }
    // The combo shows only on a question row with a label. It shows "Si" (index 0) when column 4
    // holds "S", and "No" otherwise.
    auto showWarn = [this, warnLabel, warnCombo] {
        const int row = StringGrid1->currentRow();
        const bool labelled = row >= 1 && !core::IsBlank(core::GridCell(StringGrid1, row, 1));
        warnLabel->setVisible(labelled);
        warnCombo->setVisible(labelled);
        if (labelled) warnCombo->setCurrentIndex(core::GridCell(StringGrid1, row, 4) == "S" ? 0 : 1);
    };
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, showWarn);
    // activated fires only on the user's choice, so showWarn's setCurrentIndex does not write the
    // cell back.
    connect(warnCombo, &QComboBox::activated, this, [this](int index) {
        const int row = StringGrid1->currentRow();
        if (row >= 1) core::SetGridCell(StringGrid1, row, 4, index == 0 ? "S" : "");
    });
    // Picks from the "RispDefDoc" table, starting at the row's answer; column 2 changes only when
    // core::TablePickConfirmed says the pick was confirmed.
    connect(Button_Risposte, &QPushButton::clicked, this, [this] {
        const int row = StringGrid1->currentRow();
        if (row < 1) return;
        std::string value;
        core::PickValueFromTable("Risposte predefinite", "", "RispDefDoc", core::GridCell(StringGrid1, row, 2), false,
                                 true, true, -1, value);
        if (core::TablePickConfirmed) core::SetGridCell(StringGrid1, row, 2, value);
    });
    // Opens the row's question table. A row without a label is titled "Domanda" with its number
    // (with a leading zero), and the value picked is not used.
    connect(Button_Tabella, &QPushButton::clicked, this, [this] {
        const int row = StringGrid1->currentRow();
        if (row < 1) return;
        std::string label = core::GridCell(StringGrid1, row, 1);
        if (core::IsBlank(label)) label = "Domanda " + core::IntToTextLeadingZero(row);
        std::string value;
        core::OpenTableWindow(label, "", GetQuestionTableName(row), "", false, false, true, -1, value);
    });

    // "Inizializzare"
    auto* init = new QWidget;
    Edit1 = MakeEdit(init, "Edit1");
    Edit2 = MakeEdit(init, "Edit2");
    Edit3 = MakeEdit(init, "Edit3");
    Edit4 = MakeEdit(init, "Edit4");
    Edit5 = MakeEdit(init, "Edit5");
    Edit6 = MakeEdit(init, "Edit6");
    Edit7 = MakeEdit(init, "Edit7");
    Edit10 = MakeEdit(init, "Edit10");
    Edit11 = MakeEdit(init, "Edit11");
    Edit12 = MakeEdit(init, "Edit12");
    CheckBox_NumAlf = MakeCheck(init, "CheckBox_NumAlf", "N. documento di tipo alfanumerico");
    CheckBox2 = MakeCheck(init, "CheckBox2", "Inizializzare il numero documento durante l'inserimento");
    CheckBox8_NcReso = MakeCheck(init, "CheckBox8_NcReso", "");
    CheckBox10 = MakeCheck(init, "CheckBox10", "Gestire la Ritenuta d'acconto in fattura");
    CheckBox_RaAnt = MakeCheck(init, "CheckBox_RaAnt", "calcola ritenuta su cod. iva  < 0");
    ComboBox_Suff = new QComboBox(init);
    ComboBox_Suff->setObjectName("ComboBox_Suff");
    // Editable, so any suffix can be typed; it is shown only with alphanumeric numbering.
    ComboBox_Suff->addItems({"", "/PA", "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/L"});
    ComboBox_Suff->setEditable(true);
    core::WatchTypedText(ComboBox_Suff->lineEdit());
    {
        auto* f = new QFormLayout(init);
        f->addRow("Tipo documento", Edit1);
        // Labels 0 to 4 of the charge list name these rows; the Italian text is used when the list
        // has none.
        f->addRow(Q(ChargeLabel(0, "Trasporto")), Edit5);
        f->addRow("iva %", Edit6);
        f->addRow(Q(ChargeLabel(1, "Spese varie")), Edit3);
        f->addRow("iva %", Edit4);
        f->addRow(Q(ChargeLabel(2, "Spese bolli")), Edit2);
        f->addRow(Q("Quantit\xE0"), Edit7);
        f->addRow(CheckBox8_NcReso);
        f->addRow(CheckBox10);
        f->addRow(Q(ChargeLabel(3, "Ritenuta d'acconto in %")), Edit10);
        f->addRow(Q(ChargeLabel(4, "Contributi in %")), Edit11);
        f->addRow("iva %", Edit12);
        f->addRow(CheckBox_RaAnt);
        f->addRow(CheckBox_NumAlf);
        f->addRow("Suffisso", ComboBox_Suff);
        f->addRow(CheckBox2);
    }
    connect(CheckBox_NumAlf, &QCheckBox::toggled, this, [this] { UpdateVisibility(); });
    connect(CheckBox10, &QCheckBox::toggled, this, [this] { UpdateVisibility(); });
    // Ticking the box writes the return kind's name into "Tipo documento". FillFromParameters
    // ticks it with signals blocked, so loading does not overwrite the name.
    connect(CheckBox8_NcReso, &QCheckBox::toggled, this, [this](bool on) {
        if (on) Edit1->setText(Q(GetReturnKindName()));
    });
    // Numbers are shown again in the program's format when the field is left.
    auto reformatOnLeave = [this](QLineEdit* edit, int code) {
        connect(edit, &QLineEdit::editingFinished, this, [edit, code] {
            edit->setText(Q(core::ReformatNumberTextBlankZero(S(edit->text()), code)));
        });
    };
    // These format codes are the same ones FillFromParameters shows with and StoreIntoParameters
    // reads with.
    for (QLineEdit* e : {Edit2, Edit3, Edit5}) reformatOnLeave(e, core::DocumentTotalsFormatCode);
    for (QLineEdit* e : {Edit4, Edit6, Edit10, Edit11, Edit12}) reformatOnLeave(e, core::PositivePercentFormatCode);
    reformatOnLeave(Edit7, core::QuantityFormatCode);

    // "Stampa"
    auto* print = new QWidget;
    auto* grid = new QGridLayout(print);
    // Six rows, each a radio button and the file name of one module; object names run
    // RadioButton_1 to RadioButton_6 and Edit_1 to Edit_6.
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        ModuleButtons[static_cast<size_t>(i)] = new QRadioButton(Q("Modulo " + n), print);
        ModuleButtons[static_cast<size_t>(i)]->setObjectName(Q("RadioButton_" + n));
        ModuleEdits[static_cast<size_t>(i)] = core::MakeEdit(print, ("Edit_" + n).c_str());
        grid->addWidget(ModuleButtons[static_cast<size_t>(i)], i, 0);
        grid->addWidget(ModuleEdits[static_cast<size_t>(i)], i, 1);
    }
    SpinEdit1 = core::MakeSpin(print, "SpinEdit1", 0, 99);
    RadioGroup_Pdf = MakeRadio(print, "RadioGroup_Pdf", " Creare in modo automatico il pdf dei documenti ",
                               {"no", "si, solo la prima volta che si stampa", "sempre, ad ogni stampa"});
    CheckBox_St6 = MakeCheck(print, "CheckBox_St6", "Stampare contemporaneamente il Modulo 6 durante la stampa");
    CheckBox16 = MakeCheck(print, "CheckBox16", "Evidenziare lo sconto merce");
    CheckBox17 = MakeCheck(print, "CheckBox17", "Non ripetere le descrizioni uguali");
    grid->addWidget(new QLabel("Numero di copie da stampare", print), 6, 0);
    grid->addWidget(SpinEdit1, 6, 1);
    grid->addWidget(RadioGroup_Pdf, 7, 0, 1, 2);
    grid->addWidget(CheckBox_St6, 8, 0, 1, 2);
    grid->addWidget(CheckBox16, 9, 0, 1, 2);
    grid->addWidget(CheckBox17, 10, 0, 1, 2);
    Button_Sfoglia = MakeButton(print, "Button_Sfoglia", "Sfoglia ...");
    Button_Modifica = MakeButton(print, "Button_Modifica", "Modifica");
    CheckBox_Anteprima = MakeCheck(print, "CheckBox_Anteprima", "con anteprima");
    CheckBox_Anteprima->setChecked(true);
    {
        auto* row = new QHBoxLayout;
        row->addWidget(Button_Sfoglia);
        row->addWidget(CheckBox_Anteprima);
        row->addWidget(Button_Modifica);
        // Browse, preview and edit share column 2 across the first two rows and act on the module
        // that is checked.
        grid->addLayout(row, 0, 2, 2, 1);
    }
    connect(Button_Sfoglia, &QPushButton::clicked, this, [this] { BrowseModel(); });
    connect(Button_Modifica, &QPushButton::clicked, this, [this] { EditModel(); });
    for (int i = 0; i < 6; ++i) {
        QLineEdit* edit = ModuleEdits[static_cast<size_t>(i)];
        QRadioButton* button = ModuleButtons[static_cast<size_t>(i)];
        // Both the button turned off and the one turned on fire. Each repaints all six edits, so
        // only the checked module's edit is yellow. Only the one turned on loads labels, and not
        // while m_filling is set.
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            for (int k = 0; k < 6; ++k) {
                const bool on = ModuleButtons[static_cast<size_t>(k)]->isChecked();
                ModuleEdits[static_cast<size_t>(k)]->setStyleSheet(on ? "background-color: #FFFFC0;" : "");
            }
            // A module chosen by the user brings its model's question labels.
            if (checked && !m_filling) LoadSelectedModelLabels();
        });
        // Selecting text in a module's file name checks that module.
        connect(edit, &QLineEdit::selectionChanged, button, [button] { button->setChecked(true); });
    }

    // "Email"
    auto* mail = new QWidget;
    Edit_Oggetto = MakeEdit(mail, "Edit_Oggetto");
    CheckBox_Cc = MakeCheck(mail, "CheckBox_Cc", "Cc");
    Edit_Cc = MakeEdit(mail, "Edit_Cc");
    CheckBox_Ccn = MakeCheck(mail, "CheckBox_Ccn", "Ccn");
    Edit_Ccn = MakeEdit(mail, "Edit_Ccn");
    RichEdit_Email = new QTextEdit(mail);
    RichEdit_Email->setObjectName("RichEdit_Email");
    Button_LeggiTesto = MakeButton(mail, "Button_LeggiTesto", "Leggere il testo da ...");
    Button_SalvaTesto = MakeButton(mail, "Button_SalvaTesto", "Salvare il testo su...");
    {
        auto* l = new QGridLayout(mail);
        l->addWidget(new QLabel("Oggetto", mail), 0, 0);
        l->addWidget(Edit_Oggetto, 0, 1);
        l->addWidget(CheckBox_Cc, 1, 0);
        l->addWidget(Edit_Cc, 1, 1);
        l->addWidget(CheckBox_Ccn, 2, 0);
        l->addWidget(Edit_Ccn, 2, 1);
        l->addWidget(RichEdit_Email, 3, 0, 1, 2);
        auto* row = new QHBoxLayout;
        row->addWidget(Button_LeggiTesto);
        row->addWidget(Button_SalvaTesto);
        l->addLayout(row, 4, 0, 1, 2);
    }
    // Typing an address ticks its box.
    auto tickOnTyping = [this](QLineEdit* edit, QCheckBox* box) {
        // Ticks the box when the last character typed lies between '0' and 'z'; for example typing
        // "a" ticks it. Clearing the field does not untick it.
        connect(edit, &QLineEdit::textEdited, this, [box](const QString& text) {
            if (!text.isEmpty() && text.back() >= QChar('0') && text.back() <= QChar('z')) box->setChecked(true);
        });
    };
    tickOnTyping(Edit_Cc, CheckBox_Cc);
    tickOnTyping(Edit_Ccn, CheckBox_Ccn);
    connect(Button_LeggiTesto, &QPushButton::clicked, this, &TFormSysFat::ReadMailTextFrom);
    connect(Button_SalvaTesto, &QPushButton::clicked, this, &TFormSysFat::SaveMailTextTo);

    // "Personalizza"
    auto* custom = new QWidget;
    CheckBox15 = MakeCheck(custom, "CheckBox15", "Nella modifica visualizzare la prima finestra del doc.");
    CheckBox_RigDet = MakeCheck(custom, "CheckBox_RigDet", "Aumentare numero di righe iniziali del dettaglio");
    CheckBox20 = MakeCheck(custom, "CheckBox20", "Visualizzare i dati di \"Testata 2\" nella finestra dettaglio");
    CheckBox_Buchi = MakeCheck(custom, "CheckBox_Buchi", "Controllare che non vi siano buchi nella numerazione");
    CheckBox_dig = MakeCheck(custom, "CheckBox_dig", "digitare la descrizione");
    RadioGroup1 = MakeRadio(custom, "RadioGroup1", "Nel dett. usa sconto ", {"nessuno", "della testata"});
    RadioGroup2 = MakeRadio(custom, "RadioGroup2", " Digitare dati fino a ", EntryStopItems());
    RadioGroup2->SetColumns(3);
    RadioGroup9 = MakeRadio(custom, "RadioGroup9", " Modifica dei Documenti ",
                            {"Libera", "Bloccata se Scaricati", "Sempre Bloccata"});
    {
        auto* l = new QVBoxLayout(custom);
        for (QWidget* w : std::initializer_list<QWidget*>{CheckBox15, CheckBox_RigDet, CheckBox20, CheckBox_Buchi,
                                                          RadioGroup1, RadioGroup2, CheckBox_dig, RadioGroup9})
            l->addWidget(w);
        l->addStretch();
    }

    // The order fixes the indexes 0 to 4 that the help button's lambda and EditDocumentParams use:
    // 0 Dati, 1 Inizializzare, 2 Stampa, 3 Email, 4 Personalizza.
    PageControl1->addTab(dati, "Dati");
    PageControl1->addTab(init, "Inizializzare");
    PageControl1->addTab(print, "Stampa");
    PageControl1->addTab(mail, "Email");
    PageControl1->addTab(custom, "Personalizza");

    BitBtn_OK = MakeButton(this, "BitBtn_OK", "OK");
    BitBtn_Annulla = MakeButton(this, "BitBtn_Annulla", "Annulla");
    Button_Importa = MakeButton(this, "Button_Importa", "Importa");
    Button_Ripristina = MakeButton(this, "Button_Ripristina", "Ripristina");
    BitBtn_Help = MakeButton(this, "BitBtn_Help", "Guida");
    // Has to come after every page control is made, since it tags them, and before the button row,
    // which uses the CheckBox_VisHelp and Button_Ingrandisci it creates.
    BuildInfoPane(dati, init, print, mail, custom);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox_VisHelp);
    buttons->addWidget(Button_Ingrandisci);
    for (QPushButton* b : {Button_Importa, Button_Ripristina, BitBtn_Help}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BitBtn_OK);
    buttons->addWidget(BitBtn_Annulla);
    auto* pages = new QHBoxLayout;
    pages->addWidget(PageControl1, 3);
    pages->addWidget(RichEdit1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pages, 1);
    layout->addLayout(buttons);
    resize(860, 520);

    connect(BitBtn_OK, &QPushButton::clicked, this, &TFormSysFat::ConfirmAndSave);
    connect(BitBtn_Annulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button_Importa, &QPushButton::clicked, this, &TFormSysFat::ImportSeries);
    connect(Button_Ripristina, &QPushButton::clicked, this, &TFormSysFat::RestoreDefaults);
    // Types 5, 6 and 7 each have one page. For the other types, kind is the type minus one for
    // types 2 to 4 and 0 otherwise. Folder is 0 on Dati, 1 on Inizializzare, 2 on Personalizza,
    // and 3 on Stampa and Email. For example, type 3 on Email gives folder 3 and kind 2.
    connect(BitBtn_Help, &QPushButton::clicked, this, [this] {
        const int tab = PageControl1->currentIndex();
        std::string page;
        if (CurrentDocumentType == 5) page = "utilita\\par_fatture_ac.html";
        else if (CurrentDocumentType == 6) page = "utilita\\par_ddt_ac.html";
        else if (CurrentDocumentType == 7) page = "utilita\\par_ordini_ac.html";
        else {
            // Written out whole, so that a check of the manual finds every page asked for.
            static const char* const kPages[4][4] = {
                {"utilita\\cartella_dati_F.html", "utilita\\cartella_dati_D.html", "utilita\\cartella_dati_O.html",
                 "utilita\\cartella_dati_P.html"},
                {"utilita\\cartella_inizializzare_F.html", "utilita\\cartella_inizializzare_D.html",
                 "utilita\\cartella_inizializzare_O.html", "utilita\\cartella_inizializzare_P.html"},
                {"utilita\\cartella_vari_F.html", "utilita\\cartella_vari_D.html", "utilita\\cartella_vari_O.html",
                 "utilita\\cartella_vari_P.html"},
                {"utilita\\cartella_stampa_F.html", "utilita\\cartella_stampa_D.html",
                 "utilita\\cartella_stampa_O.html", "utilita\\cartella_stampa_P.html"}};
            const int kind = CurrentDocumentType >= 2 && CurrentDocumentType <= 4 ? CurrentDocumentType - 1 : 0;
            const int folder = tab == 0 ? 0 : tab == 1 ? 1 : tab == 4 ? 2 : 3;
            page = kPages[folder][kind];
        }
        core::ShowContextHelp(page);
    });
}

// Makes the help pane and its two controls, tags the controls with their info pages and keeps the
// pane on the page of the current tab.
void TFormSysFat::BuildInfoPane(QWidget* dati, QWidget* init, QWidget* print, QWidget* mail, QWidget* custom) {
    RichEdit1 = new QTextBrowser(this);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setToolTip("Fare doppio clic per ingrandire l'aiuto");
    // Double clicks on the pane arrive through eventFilter.
    RichEdit1->viewport()->installEventFilter(this);
    CheckBox_VisHelp = MakeCheck(this, "CheckBox_VisHelp", "Aiuto");
    CheckBox_VisHelp->setToolTip("Attiva o disattiva la visualizzazione dell'aiuto");
    // The pane follows the program-wide core::ShowHelpPane, and the box writes the choice back to
    // it.
    CheckBox_VisHelp->setChecked(core::ShowHelpPane);
    RichEdit1->setVisible(core::ShowHelpPane);
    Button_Ingrandisci = MakeButton(this, "Button_Ingrandisci", "+", "Ingrandisci l'aiuto");
    connect(CheckBox_VisHelp, &QCheckBox::toggled, this, [this](bool on) {
        core::ShowHelpPane = on;
        RichEdit1->setVisible(on);
        if (on) ShowInfoPageOf(PageControl1->currentWidget());
    });
    connect(Button_Ingrandisci, &QPushButton::clicked, this, [] { core::EnlargeInfoPanelPage(); });
    // The page numbers' hundreds name the tab ("Guida" opens the manual page of the same tab); a tab's own
    // page shows for the controls that have none.
    const std::pair<QWidget*, int> tags[] = {
        {custom, 101},        {RadioGroup2, 102},      {RadioGroup9, 103},  {CheckBox_Buchi, 104},
        {dati, 201},          {StringGrid1, 202},      {init, 301},         {CheckBox_NumAlf, 302},
        {ComboBox_Suff, 302}, {CheckBox8_NcReso, 303}, {CheckBox10, 304},   {CheckBox_RaAnt, 304},
        {print, 401},         {RadioGroup_Pdf, 402},   {CheckBox_St6, 403}, {mail, 501}};
    for (const auto& [control, tag] : tags) control->setProperty("tag", tag);
    // All twelve module controls share page 404.
    for (int i = 0; i < 6; ++i) {
        ModuleEdits[size_t(i)]->setProperty("tag", 404);
        ModuleButtons[size_t(i)]->setProperty("tag", 404);
    }
    // The predicate reads the box at each call, so unticking it stops the updates at once.
    for (QWidget* page : {dati, init, print, mail, custom})
        core::WatchInfoPages(
            page, this, RichEdit1, [this] { return CheckBox_VisHelp->isChecked(); }, "FormSysFat");
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { ShowInfoPageOf(PageControl1->currentWidget()); });
}

void TFormSysFat::ShowInfoPageOf(const QObject* control) {
    // Passes the box's state along, with the same key the watchers use.
    core::ShowInfoPageOf(control, this, RichEdit1, CheckBox_VisHelp->isChecked(), "FormSysFat");
}

bool TFormSysFat::eventFilter(QObject* watched, QEvent* event) {
    // A double click on the pane enlarges it and is consumed; every other event goes to the base
    // class.
    if (event->type() == QEvent::MouseButtonDblClick && watched == RichEdit1->viewport()) {
        core::EnlargeInfoPanelPage();
        return true;
    }
    return core::WindowDialog::eventFilter(watched, event);
}

// Question i is row i and entry i-1 of each list. A source field of 0 shows as blank, and the warn
// flag shows as "S" or blank.
void TFormSysFat::FillQuestionGrid() {
    for (int i = 1; i <= QuestionCount; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        core::SetGridCell(StringGrid1, i, 0, std::to_string(i));
        core::SetGridCell(StringGrid1, i, 1, AdditionalQuestionLabels[k]);
        core::SetGridCell(StringGrid1, i, 2, QuestionDefaultAnswers[k]);
        core::SetGridCell(StringGrid1, i, 3, QuestionSourceFields[k] ? std::to_string(QuestionSourceFields[k]) : "");
        core::SetGridCell(StringGrid1, i, 4, QuestionWarnIfEmpty[k] ? "S" : "");
    }
}

// Text starting with "{\rtf" is parsed as RTF, anything else is shown as plain text. The modified
// flag is cleared, so MailBodySource returns m_bodySource unchanged until the user edits it.
void TFormSysFat::FillMailBody(const std::string& source) {
    m_bodySource = source;
    if (source.rfind("{\\rtf", 0) == 0) core::RtfToTextDocument(core::ParseRtf(source), RichEdit_Email->document());
    else RichEdit_Email->setPlainText(Q(source));
    RichEdit_Email->document()->setModified(false);
}

// Copies every parameter into the controls. m_filling surrounds the module check so that no labels
// load. UpdateVisibility comes last because it reads the boxes set here.
void TFormSysFat::FillFromParameters(const std::string& mailSubject, const std::string& mailBody) {
    FillQuestionGrid();
    SpinEdit_Pag->setValue(PaymentsSetting);
    Edit1->setText(Q(DocKindName));
    ShowNumber(Edit2, core::DocumentTotalsFormatCode, NewDocStampDuty);
    ShowNumber(Edit3, core::DocumentTotalsFormatCode, NewDocOtherCharges);
    ShowNumber(Edit5, core::DocumentTotalsFormatCode, NewDocTransport);
    ShowNumber(Edit4, core::PositivePercentFormatCode, NewDocOtherChargesVat);
    ShowNumber(Edit6, core::PositivePercentFormatCode, NewDocTransportVat);
    ShowNumber(Edit7, core::QuantityFormatCode, NewLineQuantity);
    ShowNumber(Edit10, core::PositivePercentFormatCode, NewDocWithholdingPercent);
    ShowNumber(Edit11, core::PositivePercentFormatCode, NewDocContributionPercent);
    ShowNumber(Edit12, core::PositivePercentFormatCode, ContributionVatCode);
    CheckBox_NumAlf->setChecked(AlphanumericNumbering);
    CheckBox2->setChecked(PrintedNumberFollowsInternal);
    CheckBox8_NcReso->setText(Q(GetReturnKindName()));
    {
        const QSignalBlocker block(CheckBox8_NcReso);  // the box only names the kind when the user ticks it
        CheckBox8_NcReso->setChecked(NewDocCreditNote);
    }
    CheckBox10->setChecked(WithholdingEnabled);
    CheckBox_RaAnt->setChecked(WithholdingIncludesExemptLines);
    ComboBox_Suff->setCurrentText(Q(NumberSuffixText));

    const auto files = ModuleFiles();
    for (size_t i = 0; i < 6; ++i) ModuleEdits[i]->setText(Q(*files[i]));
    // A selected module outside 1 to 6 checks Modulo 1.
    const int selected = SelectedPrintModule >= 1 && SelectedPrintModule <= 6 ? SelectedPrintModule : 1;
    m_filling = true;
    ModuleButtons[static_cast<size_t>(selected - 1)]->setChecked(true);
    m_filling = false;
    SpinEdit1->setValue(PrintCopies);
    RadioGroup_Pdf->SetItemIndex(AutoPdfMode);
    CheckBox_St6->setChecked(PrintModule6Too);
    CheckBox16->setChecked(HighlightGoodsDiscount);
    CheckBox17->setChecked(OmitRepeatedDescriptions);

    Edit_Oggetto->setText(Q(mailSubject));
    CheckBox_Cc->setChecked(MailCcEnabled);
    Edit_Cc->setText(Q(MailCcText));
    CheckBox_Ccn->setChecked(MailCcnEnabled);
    Edit_Ccn->setText(Q(MailCcnText));
    FillMailBody(mailBody);

    CheckBox15->setChecked(ShowFirstPageOnModify);
    CheckBox_RigDet->setChecked(MoreInitialLines);
    CheckBox20->setChecked(Header2InLinesWindow);
    CheckBox_Buchi->setChecked(GapCheckEnabled);
    CheckBox_dig->setChecked(TypeDescriptionOnEntry);
    RadioGroup1->SetItemIndex(LineDiscountSource);
    RadioGroup2->SetItemIndex(EntryStopColumn);
    RadioGroup9->SetItemIndex(ModificationLock);
    UpdateVisibility();
}

// The return box shows for types 1, 2, 5 and 6. The withholding box shows for types 1, 3, 4 and 5,
// and its fields show only while it is ticked. The suffix shows only with alphanumeric numbering,
// the edit lock for types 3, 4 and 7, and "Importa" only when there is more than one series.
void TFormSysFat::UpdateVisibility() {
    CheckBox8_NcReso->setVisible(TypeIn({1, 2, 5, 6}));
    const bool withholding = TypeIn({1, 3, 4, 5});
    CheckBox10->setVisible(withholding);
    const bool withholdingOn = withholding && CheckBox10->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Edit10, Edit11, Edit12, CheckBox_RaAnt}) w->setVisible(withholdingOn);
    ComboBox_Suff->setVisible(CheckBox_NumAlf->isChecked());
    RadioGroup9->setVisible(TypeIn({3, 4, 7}));
    Button_Importa->setVisible(!HasSingleSeries());
}

// Works in two phases. Every number, the grid's source fields included, is read and checked first;
// only if all parse is anything written. A blank source field stores 0.
bool TFormSysFat::StoreIntoParameters() {
    bool failed = false;
    const double stamp = ReadOptionalNumber(Edit2, core::DocumentTotalsFormatCode, failed);
    const double other = ReadOptionalNumber(Edit3, core::DocumentTotalsFormatCode, failed);
    const double transport = ReadOptionalNumber(Edit5, core::DocumentTotalsFormatCode, failed);
    const double otherVat = ReadOptionalNumber(Edit4, core::PositivePercentFormatCode, failed);
    const double transportVat = ReadOptionalNumber(Edit6, core::PositivePercentFormatCode, failed);
    const double quantity = ReadOptionalNumber(Edit7, core::QuantityFormatCode, failed);
    const double withholding = ReadOptionalNumber(Edit10, core::PositivePercentFormatCode, failed);
    const double contribution = ReadOptionalNumber(Edit11, core::PositivePercentFormatCode, failed);
    const double contributionVat = ReadOptionalNumber(Edit12, core::PositivePercentFormatCode, failed);
    std::array<int, QuestionCount> fields{};
    for (int i = 1; i <= QuestionCount; ++i) {
        const std::string text = core::TrimBlanks(core::GridCell(StringGrid1, i, 3));
        bool bad = false;
        fields[static_cast<size_t>(i - 1)] = text.empty() ? 0 : core::TextToIntChecked(text, bad);
        failed = failed || bad;
    }
    if (failed) {
        // Nothing is stored: the user corrects the numbers and confirms again.
        core::ReportError("Dati numerici errati");
        return false;
    }
    DocKindName = core::TrimBlanks(S(Edit1->text()));
    NewDocStampDuty = stamp;
    NewDocOtherCharges = other;
    NewDocTransport = transport;
    NewDocOtherChargesVat = otherVat;
    NewDocTransportVat = transportVat;
    NewLineQuantity = quantity;
    for (int i = 1; i <= QuestionCount; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        AdditionalQuestionLabels[k] = core::TrimBlanks(core::GridCell(StringGrid1, i, 1));
        QuestionDefaultAnswers[k] = core::TrimBlanks(core::GridCell(StringGrid1, i, 2));
        QuestionSourceFields[k] = fields[k];
        QuestionWarnIfEmpty[k] = core::GridCell(StringGrid1, i, 4) == "S";
    }
    PaymentsSetting = SpinEdit_Pag->value();
    AlphanumericNumbering = CheckBox_NumAlf->isChecked();
    PrintedNumberFollowsInternal = CheckBox2->isChecked();
    // isHidden is true for a box UpdateVisibility hid, so a type without that box keeps its stored
    // value. The withholding percentages change only while withholding is on.
    if (!CheckBox8_NcReso->isHidden()) NewDocCreditNote = CheckBox8_NcReso->isChecked();
    if (!CheckBox10->isHidden()) {
        WithholdingEnabled = CheckBox10->isChecked();
        if (WithholdingEnabled) {
            NewDocWithholdingPercent = withholding;
            NewDocContributionPercent = contribution;
            ContributionVatCode = contributionVat;
            WithholdingIncludesExemptLines = CheckBox_RaAnt->isChecked();
        }
    }
    // Without alphanumeric numbering the suffix is cleared.
    NumberSuffixText =
        AlphanumericNumbering ? core::TrimBlanks(core::EditText(ComboBox_Suff->lineEdit())) : std::string();

    const auto files = ModuleFiles();
    for (size_t i = 0; i < 6; ++i) {
        *files[i] = core::TrimBlanks(S(ModuleEdits[i]->text()));
        // The last checked module wins; with none checked SelectedPrintModule stays as it was.
        if (ModuleButtons[i]->isChecked()) SelectedPrintModule = static_cast<int>(i) + 1;
    }
    PrintCopies = SpinEdit1->value();
    // An index of -1 (no choice) leaves the stored mode as it was; the same rule holds for the
    // three radio groups below.
    if (RadioGroup_Pdf->ItemIndex() >= 0) AutoPdfMode = RadioGroup_Pdf->ItemIndex();
    PrintModule6Too = CheckBox_St6->isChecked();
    HighlightGoodsDiscount = CheckBox16->isChecked();
    OmitRepeatedDescriptions = CheckBox17->isChecked();

    ShowFirstPageOnModify = CheckBox15->isChecked();
    MoreInitialLines = CheckBox_RigDet->isChecked();
    Header2InLinesWindow = CheckBox20->isChecked();
    GapCheckEnabled = CheckBox_Buchi->isChecked();
    TypeDescriptionOnEntry = CheckBox_dig->isChecked();
    if (RadioGroup1->ItemIndex() >= 0) LineDiscountSource = RadioGroup1->ItemIndex();
    if (RadioGroup2->ItemIndex() >= 0) EntryStopColumn = RadioGroup2->ItemIndex();
    if (!RadioGroup9->isHidden() && RadioGroup9->ItemIndex() >= 0) ModificationLock = RadioGroup9->ItemIndex();
    return true;
}

std::string TFormSysFat::MailSubject() const { return S(Edit_Oggetto->text()); }
bool TFormSysFat::MailCcChecked() const { return CheckBox_Cc->isChecked(); }
bool TFormSysFat::MailCcnChecked() const { return CheckBox_Ccn->isChecked(); }
std::string TFormSysFat::MailCc() const { return S(Edit_Cc->text()); }
std::string TFormSysFat::MailCcn() const { return S(Edit_Ccn->text()); }

std::string TFormSysFat::MailBodySource() const {
    // An untouched body keeps its source byte for byte; a changed one is written as rich text.
    if (!RichEdit_Email->document()->isModified()) return m_bodySource;
    return core::WriteRtf(core::TextDocumentToRtf(RichEdit_Email->document()));
}

// Copies another series' parameters and mail text into the window only; nothing is written until
// "OK". The other series is read into the globals, shown, and then the current series' file is
// read back.
void TFormSysFat::ImportSeries() {
    QStringList names;
    const int current = GetCurrentSeries();
    for (int i = 0; i < GetSeriesCount(); ++i) names << Q(GetSeriesName(i));
    bool ok = false;
    const QString chosen = QInputDialog::getItem(this, "Importa", "Bollettario", names, current, false, &ok);
    const int index = static_cast<int>(names.indexOf(chosen));
    // Does nothing on cancel, on a name not in the list, or on the current series.
    if (!ok || index < 0 || index == current) return;
    if (!core::AskYesNoDefaultNo("Confermi importazione dati del bollettario " +
                                 std::string(1, GetSeriesLetterOf(index))))
        return;
    // Taken before the switch changes the series, so the current series' file can be read again
    // afterwards.
    const std::string currentPath = CurrentDocParamsPath;
    SetCurrentSeries(index);
    ReadDocParamsFile(GetDocParamsPath(CurrentDocumentType));
    std::string subject, body;
    ReadMailTextFile(GetDocMailTextPath(), subject, body);
    FillFromParameters(subject, body);
    // The body came from elsewhere: it is written into this series on OK as the window shows it.
    RichEdit_Email->document()->setModified(true);
    SetCurrentSeries(current);
    // What the window does not show stays as this series has it.
    ReadDocParamsFile(currentPath);
}

// Resets the parameters to their defaults. When modules 2 and 3 both hold "-", the layout names
// are migrated and the labels of module 1 are loaded. The mail subject and body stay as the window
// shows them.
void TFormSysFat::RestoreDefaults() {
    if (!core::AskYesNoDefaultNo("Confermi \"Ripristino\" parametri di default")) return;
    ResetDocParams();
    if (PrintModelFile2 == "-" && PrintModelFile3 == "-") {
        MigrateLayoutNames(true);
        if (!core::IsBlank(PrintModelFile1))
            printing::LoadModelHeader2Names(PrintModelFile1, core::kPrintModelExtension);
    }
    // Taken before FillFromParameters, which replaces the body and clears the modified flag; both
    // are put back afterwards.
    const std::string body = MailBodySource();
    const bool modified = RichEdit_Email->document()->isModified();
    FillFromParameters(MailSubject(), body);
    RichEdit_Email->document()->setModified(modified);
}

// Reads a .Tem file from the shared data folder. A Cc or Ccn box ticked before stays ticked, and
// the file's setting can only add a tick. The body is marked modified, so "OK" writes it as the
// window shows it.
void TFormSysFat::ReadMailTextFrom() {
    if (!core::ChooseFileToLoadOrSave("Leggere il testo da ...", "Apri", "", core::SharedDataFolder, "Tem",
                                      "Testo Email|*.Tem", "", "", false, false)) {
        return;
    }
    const bool ccOn = CheckBox_Cc->isChecked(), ccnOn = CheckBox_Ccn->isChecked();
    std::string subject, body;
    if (!ReadMailTextFile(core::LastChosenFileName, subject, body)) return;
    Edit_Oggetto->setText(Q(subject));
    CheckBox_Cc->setChecked(MailCcEnabled || ccOn);
    Edit_Cc->setText(Q(MailCcText));
    CheckBox_Ccn->setChecked(MailCcnEnabled || ccnOn);
    Edit_Ccn->setText(Q(MailCcnText));
    FillMailBody(body);
    RichEdit_Email->document()->setModified(true);
}

// Writes the subject, the addresses and the body as MailBodySource returns them.
void TFormSysFat::SaveMailTextTo() {
    if (!core::ChooseFileToLoadOrSave("Salvare il testo su...", "Salva", "", core::SharedDataFolder, "Tem",
                                      "Testo Email|*.Tem", "", "", true, false)) {
        return;
    }
    // A failure is told, naming the file and the cause.
    (void)WriteMailTextFile(core::LastChosenFileName, MailSubject(), MailCc(), MailBodySource(), MailCcnChecked(),
                            MailCcChecked(), MailCcn());
}

// The first checked module, from 1 to 6; with none checked, 1.
int TFormSysFat::SelectedModule() const {
    for (size_t i = 0; i < 6; ++i)
        if (ModuleButtons[i]->isChecked()) return static_cast<int>(i) + 1;
    return 1;
}

// After the load, AdditionalQuestionLabels is read back into column 1 of the grid. A row that ends
// up without a label also loses its answer, source field and warn flag. A blank file name loads
// nothing.
void TFormSysFat::LoadSelectedModelLabels() {
    const std::string name = core::TrimBlanks(S(ModuleEdits[static_cast<size_t>(SelectedModule() - 1)]->text()));
    if (core::IsBlank(name)) return;
    printing::LoadModelHeader2Names(name, core::kPrintModelExtension);
    // Only the labels change: answers typed in the grid stay, except on rows left without a label.
    for (int i = 1; i <= QuestionCount; ++i) {
        const std::string& label = AdditionalQuestionLabels[static_cast<size_t>(i - 1)];
        core::SetGridCell(StringGrid1, i, 1, label);
        if (!core::IsBlank(label)) continue;
        for (int c = 2; c <= 4; ++c) core::SetGridCell(StringGrid1, i, c, "");
    }
}

void TFormSysFat::BrowseModel() {
    const int module = SelectedModule();
    QLineEdit* edit = ModuleEdits[static_cast<size_t>(module - 1)];
    const std::string current = core::TrimBlanks(S(edit->text()));
    // Opens the model chooser with the preview choice, the current name and the module number.
    const std::string chosen = printing::ChoosePrintModel(CheckBox_Anteprima->isChecked(), current,
                                                          std::to_string(module));
    edit->setText(Q(chosen));
    // Labels reload only when another model was picked.
    if (chosen != current) LoadSelectedModelLabels();
}

void TFormSysFat::EditModel() {
    const std::string name = core::TrimBlanks(S(ModuleEdits[static_cast<size_t>(SelectedModule() - 1)]->text()));
    if (core::IsBlank(name)) return;
    // Labels reload only when EditPrintModel returns true.
    if (printing::EditPrintModel(name, core::kPrintModelExtension, 0, 0, 0)) LoadSelectedModelLabels();
}

void TFormSysFat::ConfirmAndSave() {
    // Ends any cell edit in progress, so text being typed in the grid is stored too.
    core::FinishGridEdit(StringGrid1);
    if (!StoreIntoParameters()) return;
    const core::CommandFailure failure;
    bool saved = false;
    {
        // The parameters file is written first, then the mail file, then the commit; the && stops
        // at the first failure, so nothing is committed after a failed write.
        core::SettingsSave save;
        saved = WriteDocParamsFile(m_paramsPath) &&
                WriteMailTextFile(GetDocMailTextPath(), MailSubject(), MailCc(), MailBodySource(), MailCcnChecked(),
                                  MailCcChecked(), MailCcn()) &&
                save.Commit();
    }
    if (!saved) {
        // What the program goes on with is what the disk holds; the window keeps what was typed.
        ReadDocParamsFile(m_paramsPath);
        return;
    }
    m_saved = true;
    accept();
}

// Returns false at once when access to module 4 is refused. Otherwise it reads the files of the
// given type, runs the window opened on "Stampa", and returns true only when it was accepted after
// a save.
bool EditDocumentParams(int type) {
    if (!core::CheckModuleAccess(4, true, true)) return false;
    CurrentDocumentType = type;
    const std::string path = GetDocParamsPath(type);
    ReadDocParamsFile(path);
    std::string subject, body;
    ReadMailTextFile(GetDocMailTextPath(), subject, body);
    // Types 1 and 5 load the due-date register list before the window opens.
    if (TypeIn({1, 5})) LoadDueDateRegisterList();

    core::HelpPaneTopic = -3;
    TFormSysFat window;
    window.setWindowTitle(Q("Parametri " + GetDocumentTypeTitle() + GetSeriesCaptionSuffix()));
    core::ApplyGridStyle(window.StringGrid1);
    window.FillFromParameters(subject, body);
    window.SetParamsPath(path);
    window.PageControl1->setCurrentIndex(2);
    window.ShowInfoPageOf(window.PageControl1->currentWidget());
    // With a test driver, its return stands for exec()'s.
    const int answer = g_sysfatDriver ? g_sysfatDriver(window) : window.exec();
    // Saved by the window's "OK", or left as they were: the parameters in use are those on the disk.
    ReadDocParamsFile(path);
    return answer == QDialog::Accepted && window.Saved();
}

}  // namespace documents
