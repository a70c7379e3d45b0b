/*
 * Prints, previews, saves as PDF, emails or exports as an e-invoice either one document or a range
 * of numbered documents of the current type, rendered with the model of one of six slots. Prepare
 * fills the window from the shared document parameters; m_events stays false while values are set
 * from code, so the refresh handlers do not reload documents halfway. The print, PDF, preview and
 * email commands first copy the window into the shared globals with TakeWindowValues, then take
 * the numbers from Range, load each document with LoadDocumentForPrint and render it with
 * PrintDocumentWithModel. OpenDocumentPrint saves the document context and the active account
 * before the modal window and restores them afterwards, so the globals the window changes do not
 * reach the caller.
 */
#include "printing/ui/tform_fattst.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/field_values.h"
#include "archives/ui/tform_inser_entries.h"
#include "core/command_failure.h"
#include "core/company_data.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/named_locks.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/series_lists.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "core/window_globals.h"
#include "documents/current_document.h"
#include "documents/document_store.h"
#include "documents/document_types.h"
#include "documents/ledgers.h"
#include "documents/line_articles.h"
#include "documents/line_helpers.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "einvoice/ui/einvoice_entries.h"
#include "platform/file_find.h"
#include "printing/document_print.h"
#include "printing/print_model.h"
#include "printing/print_model_file.h"
#include "printing/render_state.h"
#include "printing/renderer.h"
#include "printing/ui/email_composer_entry.h"
#include "printing/ui/printer_device.h"
#include "printing/ui/printing_entries.h"
#include "printing/ui/tform_antpst.h"
#include "printing/ui/tform_leggipdp.h"
#include "printing/ui/tform_modpdp.h"
#include "printing/ui/widget_factory.h"

#include <QPrintDialog>

namespace printing {

using namespace printing::ui;

namespace {

// Handed to RunModal in OpenDocumentPrint; replaced through SetFattStTestDriver.
FattStTestDriver g_fattstDriver;
// When set, RunPrintDialog returns its answer and no printer dialog is shown.
PrintDialogHook g_printDialog;

// The program's highlight for the selected model slot.
const char* const kSelectedEditStyle = "background-color: #FFFFC0;";

// True when the printer dialog, which sets up ProgramPrinter(), is accepted; with a hook set, the
// hook's result stands instead.
bool RunPrintDialog(QWidget* parent) {
    if (g_printDialog) return g_printDialog();
    QPrintDialog dialog(&ProgramPrinter(), parent);
    return dialog.exec() == QDialog::Accepted;
}

// Sales document types take their recipient from the clients archive, all others from the
// suppliers archive.
archives::RecArchivio* RecipientArchive() {
    return documents::IsSalesDocType() ? archives::ClientsArchive : archives::SuppliersArchive;
}

// A model name becomes a path in the shared data folder, with the print-model extension added.
std::string ModelPath(const std::string& name) {
    return core::BuildPathWithExtension(core::SharedDataFolder, name, core::kPrintModelExtension);
}

}  // namespace

void SetFattStTestDriver(FattStTestDriver driver) { g_fattstDriver = std::move(driver); }
void SetPrintDialogHook(PrintDialogHook hook) { g_printDialog = std::move(hook); }

// The frame's help action clicks BitBtn_Help, so both ways show the same topic from HelpTopic.
TFormFattSt::TFormFattSt(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().Help([this] { BitBtn_Help->click(); })) {
    setObjectName("TFormFattSt");
    PageControl1 = Named(new QTabWidget(this), "PageControl1");

    // "Documento"
    auto* doc = new QWidget;
    RadioButton3 = Named(new QRadioButton("un solo documento", doc), "RadioButton3");
    RadioButton4 = Named(new QRadioButton(Q("pi\xF9 documenti"), doc), "RadioButton4");
    SpinEdit4 = MakeSpin(doc, "SpinEdit4", 0, 99999999);
    Label17 = MakeLabel(doc, "Label17");
    Label4 = MakeLabel(doc, "Label4");
    SpinEdit1 = MakeSpin(doc, "SpinEdit1", 0, 99999999);
    SpinEdit2 = MakeSpin(doc, "SpinEdit2", 0, 99999999);
    SpinEdit5 = MakeSpin(doc, "SpinEdit5", 1900, 3000);
    RadioGroup1 = Named(new core::RadioGroup(" Bollettario ", doc), "RadioGroup1");
    SpinEdit3 = MakeSpin(doc, "SpinEdit3", 0, 999);
    CheckBox14 = MakeCheck(doc, "CheckBox14", "Crea anche il PDF");
    auto* notPrint = MakeGroup(doc, "GroupBox_Nst", " Non stampare ... ");
    CheckBox_Nid = MakeCheck(notPrint, "CheckBox_Nid", "i prezzi");
    CheckBox_Ntt = MakeCheck(notPrint, "CheckBox_Ntt", "i totali");
    {
        auto* l = new QHBoxLayout(notPrint);
        l->addWidget(CheckBox_Nid);
        l->addWidget(CheckBox_Ntt);
    }
    auto* single = core::MakeLabel(doc, "Label_Num", "Numero documento");
    auto* from = MakeLabel(doc, "Label_Da", "da numero");
    auto* to = MakeLabel(doc, "Label_A", "a numero");
    auto* g = new QGridLayout(doc);
    g->addWidget(RadioButton3, 0, 0);
    g->addWidget(RadioButton4, 0, 1);
    g->addWidget(single, 1, 0);
    g->addWidget(SpinEdit4, 1, 1);
    g->addWidget(Label4, 2, 0);
    g->addWidget(Label17, 2, 1);
    g->addWidget(from, 3, 0);
    g->addWidget(SpinEdit1, 3, 1);
    g->addWidget(to, 4, 0);
    g->addWidget(SpinEdit2, 4, 1);
    g->addWidget(new QLabel("Anno", doc), 5, 0);
    g->addWidget(SpinEdit5, 5, 1);
    g->addWidget(RadioGroup1, 6, 0, 1, 2);
    auto* copiesLabel = MakeLabel(doc, "Label_Copie", "N\xB0 di copie");
    g->addWidget(copiesLabel, 7, 0);
    g->addWidget(SpinEdit3, 7, 1);
    g->addWidget(CheckBox14, 8, 0, 1, 2);
    g->addWidget(notPrint, 9, 0, 1, 2);
    g->setRowStretch(10, 1);
    PageControl1->addTab(doc, "Documento");
    // These groups change visibility together: the single and range groups in
    // SingleOrRangeChanged, the print group in Prepare.
    m_singleOnly = {single, SpinEdit4, Label17};
    m_rangeOnly = {from, to, SpinEdit1, SpinEdit2};
    m_printOnly = {copiesLabel, SpinEdit3, CheckBox14, notPrint};

    // "Modulo"
    auto* model = new QWidget;
    auto* mg = new QGridLayout(model);
    // Slot i + 1 uses index i in all three arrays; the event filter on the edit and label lets a
    // click there select the slot.
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        auto* button = new QRadioButton(Q(n), model);
        button->setObjectName(Q("RadioButton_" + n));
        auto* edit = MakeEdit(model, ("Edit_" + n).c_str());
        auto* label = new QLabel(model);
        label->setObjectName(Q("Label_" + n));
        ModuleButtons[size_t(i)] = button;
        ModuleEdits[size_t(i)] = edit;
        ModuleLabels[size_t(i)] = label;
        mg->addWidget(button, i, 0);
        mg->addWidget(edit, i, 1);
        mg->addWidget(label, i, 2);
        edit->installEventFilter(this);
        label->installEventFilter(this);
        // The radio buttons share a parent and exclude each other, so only the button turning on
        // reacts and the highlight is applied once.
        connect(button, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) SelectSlot(i + 1);
        });
    }
    Button_Sfoglia = MakeNonDefaultButton(model, "Button_Sfoglia", "Sfoglia ...");
    Button_Modifica = MakeNonDefaultButton(model, "Button_Modifica", "Modifica");
    Button_Default = MakeNonDefaultButton(model, "Button_Default", "Default");
    CheckBox11 = MakeCheck(model, "CheckBox11", "Utilizza anteprima in Sfoglia...");
    CheckBox11->setChecked(true);
    auto* creation = MakeGroup(model, "GroupBox_Crea", " Parametri utili solo nella fase di creazione del modulo di stampa ");
    CheckBox7 = MakeCheck(creation, "CheckBox7", "Visualizza la dimensione max dei dati");
    CheckBox3 = MakeCheck(creation, "CheckBox3", "Visualizza in anteprima la versione Pdf del modulo");
    CheckBox3->setChecked(true);
    {
        auto* l = new QVBoxLayout(creation);
        l->addWidget(CheckBox7);
        l->addWidget(CheckBox3);
    }
    auto* modelButtons = new QHBoxLayout;
    for (QPushButton* b : {Button_Sfoglia, Button_Modifica, Button_Default}) modelButtons->addWidget(b);
    modelButtons->addWidget(CheckBox11);
    mg->addLayout(modelButtons, 6, 0, 1, 3);
    mg->addWidget(creation, 7, 0, 1, 3);
    mg->setColumnStretch(2, 1);
    mg->setRowStretch(8, 1);
    PageControl1->addTab(model, "Modulo");

    // Buttons
    BitBtn_Stampa = MakeNonDefaultButton(this, "BitBtn_Stampa", "Stampa");
    BitBtn_Anteprima = MakeNonDefaultButton(this, "BitBtn_Anteprima", "Anteprima");
    BitBtn_Pdf = MakeNonDefaultButton(this, "BitBtn_Pdf", "-> PDF");
    BitBtn_CartellaPdf = MakeNonDefaultButton(this, "BitBtn_CartellaPdf", "Cartella PDF", "Apre la Cartella di Scambio");
    BitBtn_Cliente = MakeNonDefaultButton(this, "BitBtn_Cliente", "Cliente");
    BitBtn_Email = MakeNonDefaultButton(this, "BitBtn_Email", "Email");
    BitBtn_Apri = MakeNonDefaultButton(this, "BitBtn_Apri", "Apri",
                             "Apre la Cartella di Scambio dove vengono salvati i documenti in formato elettronico");
    BitBtn_FatturaPA = MakeNonDefaultButton(this, "BitBtn_FatturaPA", "Fattura PA");
    BitBtn_Help = MakeNonDefaultButton(this, "BitBtn_Help", "Guida");
    BitBtn_Chiudi = MakeNonDefaultButton(this, "BitBtn_Chiudi", "Chiudi");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn_Stampa, BitBtn_FatturaPA, BitBtn_Anteprima, BitBtn_Pdf, BitBtn_CartellaPdf,
                           BitBtn_Cliente, BitBtn_Email, BitBtn_Apri, BitBtn_Help, BitBtn_Chiudi})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    // RadioButton4 is its exclusive partner, so this one signal covers switching both ways between
    // single and range.
    connect(RadioButton3, &QRadioButton::toggled, this, [this] { SingleOrRangeChanged(); });
    connect(SpinEdit4, &QSpinBox::valueChanged, this, [this] { RefreshDocument(); });
    connect(SpinEdit5, &QSpinBox::valueChanged, this, [this] { RefreshDocument(); });
    RadioGroup1->onChanged = [this](int) { SeriesChanged(); };
    // The model descriptions are read from disk only when page 1 is first shown; later refreshes
    // check m_modelPageShown.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1 && !m_modelPageShown) ModelPageFirstShown();
    });
    connect(BitBtn_Stampa, &QPushButton::clicked, this, [this] { PrintDocumentRange(); });
    connect(BitBtn_Pdf, &QPushButton::clicked, this, [this] { PdfDocuments(); });
    connect(BitBtn_Anteprima, &QPushButton::clicked, this, [this] { PreviewSingleDocument(); });
    connect(BitBtn_Email, &QPushButton::clicked, this, [this] { EmailDocuments(); });
    connect(BitBtn_FatturaPA, &QPushButton::clicked, this, [this] { ExportEInvoice(); });
    connect(BitBtn_Cliente, &QPushButton::clicked, this, [this] { EditRecipient(); });
    connect(BitBtn_CartellaPdf, &QPushButton::clicked, this, [] { core::ExploreFolder(core::ExchangeFolder); });
    connect(BitBtn_Apri, &QPushButton::clicked, this, [] { core::ExploreFolder(core::EInvoiceFolder); });
    connect(BitBtn_Help, &QPushButton::clicked, this, [this] { core::ShowContextHelp(HelpTopic()); });
    connect(BitBtn_Chiudi, &QPushButton::clicked, this, [this] { reject(); });
    connect(Button_Sfoglia, &QPushButton::clicked, this, [this] { BrowseModel(); });
    connect(Button_Modifica, &QPushButton::clicked, this, [this] { EditSelectedModel(); });
    connect(Button_Default, &QPushButton::clicked, this, [this] { MakeSelectedModelDefault(); });
}

// A press or focus on a slot's edit or label checks that slot's radio button, whose toggled signal
// then highlights it; the event still goes on to the base filter, so the edit gets its click.
bool TFormFattSt::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        for (int i = 0; i < 6; ++i)
            if (watched == ModuleEdits[size_t(i)] || watched == ModuleLabels[size_t(i)]) ModuleButtons[size_t(i)]->setChecked(true);
    }
    return QDialog::eventFilter(watched, event);
}

// Types 1 to 4 open sales pages and 5 and 6 purchase pages; any other type falls back to the
// purchase order page.
std::string TFormFattSt::HelpTopic() const {
    switch (documents::CurrentDocumentType) {
    case 1: return "vendite\\stampa_fatture.html";
    case 2: return "vendite\\stampa_ddt.html";
    case 3: return "vendite\\stampa_ordine.html";
    case 4: return "vendite\\stampa_preventivi.html";
    case 5: return "acquisti\\stampa_fat_ac.html";
    case 6: return "acquisti\\stampa_ddt_ac.html";
    default: return "acquisti\\stampa_ordine_forn.html";
    }
}

// Mode 3 builds the electronic document instead of printing: copies, PDF and email controls are
// hidden and "Apri" is shown. A number of zero or less means no document was given, so the default
// series and its parameters are loaded; a positive number is set after MoveNumbersToLastDocument
// so that it wins. The slot is clamped, so a stored 0 becomes 1 and 9 becomes 6, and copies are at
// least 1. Because setValue ran with m_events off, the final two calls refresh the window once.
void TFormFattSt::Prepare(int number) {
    using namespace documents;
    m_events = false;
    const bool print = PrintWindowMode != 3;
    const std::string kind = GetDocumentKindName(11);
    setWindowTitle(Q((print ? "Stampa" : "Crea il documento in formato Elettronico -") + std::string(" ") + kind));
    for (QWidget* w : m_printOnly) w->setVisible(print);
    BitBtn_Stampa->setVisible(print);
    BitBtn_Email->setVisible(print);
    BitBtn_Pdf->setVisible(print);
    BitBtn_CartellaPdf->setVisible(print);
    BitBtn_Apri->setVisible(!print);
    BitBtn_FatturaPA->setVisible(CurrentDocumentType == 1);
    const bool sales = IsSalesDocType();
    BitBtn_Cliente->setText(sales ? "Cliente" : "Fornitore");
    BitBtn_Cliente->setToolTip(sales ? "Visualizza i dati del cliente" : "Visualizza i dati del fornitore");

    if (number <= 0) {
        SetCurrentSeries(GetDefaultSeries());
        LoadCurrentDocParams();
    }
    core::FillSeriesRadioGroup(RadioGroup1, 0, true);
    RadioGroup1->SetItemIndex(GetCurrentSeries());
    RadioGroup1->setVisible(!HasSingleSeries());
    SpinEdit5->setValue(CurrentDocumentYear);
    PrintWindowModule = std::clamp(SelectedPrintModule, 1, 6);
    SpinEdit3->setValue(std::max(PrintCopies, 1));
    CheckBox7->setChecked(core::ShowSlotFrames);
    for (int k = 1; k <= 6; ++k) ModuleEdits[size_t(k - 1)]->setText(Q(PrintModelFileOfSlot(k)));
    ModuleButtons[size_t(PrintWindowModule - 1)]->setChecked(true);
    SelectSlot(PrintWindowModule);
    MoveNumbersToLastDocument();
    if (number > 0) SpinEdit4->setValue(number);
    RadioButton3->setChecked(true);
    PageControl1->setCurrentIndex(0);
    m_events = true;
    SingleOrRangeChanged();
    RefreshDocument();
}

// Writes the number GetProposedDocumentId returns into all three number boxes; m_events is saved
// and restored, so it stays off inside Prepare and comes back on inside SeriesChanged.
void TFormFattSt::MoveNumbersToLastDocument() {
    documents::NextDocumentId();
    const int last = documents::GetProposedDocumentId(documents::CurrentDocumentNumber, true);
    const bool events = m_events;
    m_events = false;
    for (QSpinBox* s : {SpinEdit1, SpinEdit2, SpinEdit4}) s->setValue(last);
    m_events = events;
}

// The name is cleared and "Fattura PA" disabled first, so a range, a zero number or a document not
// found leaves them empty and disabled. Year, series and number are written into the shared
// globals before LoadDocumentHeader, so the current document follows what is typed. Only in mode 1
// does a found document set the PDF copy tick from AutoPdfWanted.
void TFormFattSt::RefreshDocument() {
    if (!m_events) return;
    using namespace documents;
    Label17->clear();
    BitBtn_FatturaPA->setEnabled(false);
    Label4->setText(Q(GetDocumentKindName(11)));
    if (!RadioButton3->isChecked() || SpinEdit4->value() <= 0) return;
    CurrentDocumentYear = SpinEdit5->value();
    if (RadioGroup1->ItemIndex() >= 0) SetCurrentSeries(RadioGroup1->ItemIndex());
    CurrentDocumentNumber = SpinEdit4->value();
    LoadDocumentHeader();
    if (!IsLiveDocument()) return;
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    Label17->setText(Q(h.DestFattNom1));
    Label4->setText(Q(h.NomeDoc));
    if (m_modelPageShown) RefreshModelPage();
    if (PrintWindowMode == 1) CheckBox14->setChecked(AutoPdfWanted());
    BitBtn_FatturaPA->setEnabled(h.FatturaPaOk);
}

// Preview and recipient need a single document, so both buttons are hidden for a range; a range
// also disables "Fattura PA".
void TFormFattSt::SingleOrRangeChanged() {
    const bool single = RadioButton3->isChecked();
    for (QWidget* w : m_singleOnly) w->setVisible(single);
    for (QWidget* w : m_rangeOnly) w->setVisible(!single);
    BitBtn_Cliente->setVisible(single);
    BitBtn_Anteprima->setVisible(single);
    if (!single) BitBtn_FatturaPA->setEnabled(false);
    RefreshDocument();
}

// Each series has its own parameters: they are reloaded, the slot edits refilled with events off,
// and the numbers moved to the series' proposed number.
void TFormFattSt::SeriesChanged() {
    if (!m_events) return;
    using namespace documents;
    SetCurrentSeries(RadioGroup1->ItemIndex());
    LoadCurrentDocParams();
    m_events = false;
    for (int k = 1; k <= 6; ++k) ModuleEdits[size_t(k - 1)]->setText(Q(PrintModelFileOfSlot(k)));
    m_events = true;
    MoveNumbersToLastDocument();
    if (m_modelPageShown) RefreshModelPage();
    RefreshDocument();
}

// Returns a slot from 1 to 6, or 1 when no button is checked.
int TFormFattSt::SelectedSlot() const {
    for (int i = 0; i < 6; ++i)
        if (ModuleButtons[size_t(i)]->isChecked()) return i + 1;
    return 1;
}

// Only styles the slots and does not check a button; slot 3 colours edit and label at index 2 and
// clears all the others.
void TFormFattSt::SelectSlot(int slot) {
    for (int i = 0; i < 6; ++i) {
        const bool on = i + 1 == slot;
        ModuleEdits[size_t(i)]->setStyleSheet(on ? kSelectedEditStyle : "");
        ModuleLabels[size_t(i)]->setStyleSheet(on ? "color: red;" : "");
    }
}

// Copies the window into the globals that printing and the parameters file read; slot names are
// trimmed, and the series changes only when an item is chosen (index -1 keeps the current one).
void TFormFattSt::TakeWindowValues() {
    using namespace documents;
    PrintCopies = SpinEdit3->value();
    PrintWindowModule = SelectedSlot();
    for (int k = 1; k <= 6; ++k) PrintModelFileOfSlot(k) = core::TrimBlanks(S(ModuleEdits[size_t(k - 1)]->text()));
    core::ShowSlotFrames = CheckBox7->isChecked();
    PrintWithoutPrices = CheckBox_Nid->isChecked();
    PrintWithoutTotals = CheckBox_Ntt->isChecked();
    CurrentDocumentYear = SpinEdit5->value();
    if (RadioGroup1->ItemIndex() >= 0) SetCurrentSeries(RadioGroup1->ItemIndex());
}

// Single mode gives first = last = the single number and fails on 0; range mode fails when first
// is 0 or below last, so 5..3 fails and 3..5 passes. Both outputs are written even when it returns
// false.
bool TFormFattSt::Range(int& first, int& last) const {
    if (RadioButton3->isChecked()) {
        first = last = SpinEdit4->value();
        return first > 0;
    }
    first = SpinEdit1->value();
    last = SpinEdit2->value();
    return first > 0 && last >= first;
}

// A blank slot name skips reading the model file and shows the caption with an empty description.
void TFormFattSt::RefreshSlotLabel(int slot) {
    const std::string name = PrintModelFileOfSlot(slot);
    const std::string description = core::IsBlank(name) ? std::string() : ReadPrintModelDescription(ModelPath(name));
    ModuleLabels[size_t(slot - 1)]->setText(Q(ModelSlotCaption(slot, description)));
}

void TFormFattSt::RefreshModelPage() {
    for (int k = 1; k <= 6; ++k) RefreshSlotLabel(k);
}

// With several workstations the parameters are reloaded first, so changes saved elsewhere show.
// When MigrateLayoutNames reports a change, the slot edits are refilled.
void TFormFattSt::ModelPageFirstShown() {
    using namespace documents;
    m_modelPageShown = true;
    if (core::MultiWorkstationEnabled) LoadCurrentDocParams();
    TakeWindowValues();
    if (MigrateLayoutNames(false)) {
        m_events = false;
        for (int k = 1; k <= 6; ++k) ModuleEdits[size_t(k - 1)]->setText(Q(PrintModelFileOfSlot(k)));
        m_events = true;
        // Completed for this window only: the parameters are written by a command that saves them ("Imposta
        // come predefinito", "Parametri Fatture"), never by a page that is shown.
        LoadModelHeader2Names(PrintModelFileOfSlot(SelectedSlot()), core::kPrintModelExtension);
    }
    RefreshModelPage();
}

// Window values, range, seller confirmation and printer dialog come in this order; any refusal
// prints nothing. Documents that fail to load are skipped, and the PDF copies are made after the
// wait message is hidden.
void TFormFattSt::PrintDocumentRange() {
    TakeWindowValues();
    int first = 0, last = 0;
    if (!Range(first, last)) return;
    if (!ConfirmPrintedSeller()) return;
    if (!RunPrintDialog(this)) return;
    core::ShowWait(first == last ? "Stampo documento " + core::IntToText(first)
                                 : "Stampo documenti da " + core::IntToText(first) + " a " + core::IntToText(last));
    for (int n = first; n <= last; ++n) {
        if (!LoadDocumentForPrint(n, true)) continue;
        // Marked only once the printer took the pages: a failed print leaves the document unprinted.
        if (PrintDocumentWithModel(ModelFileOfSlot(0, false), false, false, true)) MarkDocumentOutput(OutputPrinted);
    }
    core::HideWait();
    CreatePdfCopiesIfAsked();
    RefreshDocument();
}

// A single document asks where to save its PDF; a range is written straight into the folders.
void TFormFattSt::PdfDocuments() {
    TakeWindowValues();
    // The PDFs and their copies are one command: a file that cannot be saved is told once.
    const core::CommandFailure failure;
    CreateDocumentPdfs(RadioButton3->isChecked() ? PdfDestination::Ask : PdfDestination::Folders, PdfPurpose::Pdf);
    CreatePdfCopiesIfAsked();
    RefreshDocument();
}

// Copies are made only in mode 1 and only when "Crea anche il PDF" is ticked.
void TFormFattSt::CreatePdfCopiesIfAsked() {
    if (PrintWindowMode == 1 && CheckBox14->isChecked()) CreateDocumentPdfs(PdfDestination::Folders, PdfPurpose::Copy);
}

// Returns a number and path pair for each PDF written. Ask mode stops the whole range when the
// file-name question is cancelled (empty path); the other destinations write into the PDF copy
// folder for copies and the exchange folder otherwise, creating it if needed. A failed save
// recorded by the command failure ends the range; any other failure skips just that document. Only
// the PDF purpose marks documents here: email marks them after sending, and copies mark nothing.
std::vector<std::pair<int, std::string>> TFormFattSt::CreateDocumentPdfs(PdfDestination destination,
                                                                          PdfPurpose purpose) {
    std::vector<std::pair<int, std::string>> made;
    int first = 0, last = 0;
    if (!Range(first, last)) return made;
    // A print's copies were asked about with it.
    if (purpose != PdfPurpose::Copy && !ConfirmPrintedSeller()) return made;
    // A PDF that cannot be saved (a full disk) ends the range, told once with its file and cause.
    const core::CommandFailure failure;
    for (int n = first; n <= last; ++n) {
        if (!LoadDocumentForPrint(n, true, purpose != PdfPurpose::Copy)) continue;
        std::string path;
        if (destination == PdfDestination::Ask) {
            core::AskPdfFileName(documents::BuildDocumentFileName(0), path);
            if (path.empty()) break;
        } else {
            const std::string folder =
                core::ResolveFolderOrData(purpose == PdfPurpose::Copy ? core::DocPdfFolder : core::ExchangeFolder);
            platform::MakeFolder(folder);
            path = core::BuildPath(folder, DocumentPdfFileName());
        }
        PdfOutputFileName = path;
        if (!PrintDocumentWithModel(ModelFileOfSlot(0, false), false, true, true)) {
            if (failure.Failed()) break;
            continue;
        }
        made.emplace_back(n, path);
        if (destination == PdfDestination::Email) CreatedPdfList += core::EncodeBarField(path);
        if (destination == PdfDestination::Ask) {
            core::LastCreatedPdfName = path;
            core::OpenOrReportCreatedPdf("");
        }
        if (purpose == PdfPurpose::Pdf) MarkDocumentOutput(OutputPdf);
    }
    return made;
}

// The PDF version of the model is used when "Visualizza in anteprima la versione Pdf" is ticked
// and its file exists (looked up without regard to case); otherwise the print model is used.
void TFormFattSt::PreviewSingleDocument() {
    if (!RadioButton3->isChecked()) return;
    TakeWindowValues();
    if (!LoadDocumentForPrint(SpinEdit4->value(), false)) return;
    const std::string pdfModel = ModelFileOfSlot(0, true);
    const bool pdfExists = platform::FileExists(platform::FindPathCaseInsensitive(ModelPath(pdfModel)));
    PreviewDocument(CheckBox3->isChecked() && pdfExists ? pdfModel : ModelFileOfSlot(0, false));
}

// The caption lists pages only from two pages up: 3 pages give "Anteprima di Stampa (Totale Pagine
// 3)", one page gives an empty caption. Editing from the preview can change ShowSlotFrames, so the
// tick is synced afterwards.
void TFormFattSt::PreviewDocument(const std::string& model) {
    ThumbnailMode = false;
    PrintDocumentWithModel(model, true, false, true);
    PreviewImageFileName = DocumentPreviewImageName();
    const std::string caption =
        PreviewPageCount >= 2 ? "Anteprima di Stampa (Totale Pagine " + std::to_string(PreviewPageCount) + ")" : "";
    ShowPrintPreview(true, caption, ScaleX, ScaleY, CurrentPrintModel.LeftSpace, CurrentPrintModel.TopSpace,
                     DeviceOffset);
    // The clicked point belongs to the model the preview showed: that one is edited.
    if (PreviewEditRequested) EditPrintModel(model, core::kPrintModelExtension, 0, PreviewPointX, PreviewPointY);
    CheckBox7->setChecked(core::ShowSlotFrames);
    if (m_modelPageShown) RefreshSlotLabel(SelectedSlot());
}

// All PDFs are made first; then each document is reloaded to find its recipient, whose address is
// read only when the archive has an email column (iNcEmail > 0). The flag i + 1 < made.size()
// tells the composer whether more follow; a false return stops the remaining messages.
void TFormFattSt::EmailDocuments() {
    TakeWindowValues();
    CreatedPdfList.clear();
    const auto made = CreateDocumentPdfs(PdfDestination::Email, PdfPurpose::Email);
    for (size_t i = 0; i < made.size(); ++i) {
        if (!LoadDocumentForPrint(made[i].first, false, false)) continue;
        archives::RecArchivio* archive = RecipientArchive();
        archives::ELEM* element = archive ? archive->PElemtr : nullptr;
        std::string to;
        if (element && archive->DAT.iNcEmail > 0) archives::GetElementFieldText(*archive, element, archive->DAT.iNcEmail, to);
        const bool goOn = ComposeEmail(core::TrimBlanks(to), "", "", "", made[i].second,
                                       documents::GetDocMailTextPath(), i + 1 < made.size(), element, archive);
        // Only a message handed over marks the document: "Salta" goes on without sending.
        if (goOn && LastEmailHandedOver) MarkDocumentOutput(OutputEmail);
        if (!goOn) break;
    }
    CreatePdfCopiesIfAsked();
    RefreshDocument();
}

// Single documents only. When the lock is refused nothing is loaded; once taken, it is released
// whether or not the export succeeded.
void TFormFattSt::ExportEInvoice() {
    if (!RadioButton3->isChecked()) return;
    TakeWindowValues();
    // The e-invoice window builds the document's file and saves the document: while it is open it holds the
    // document's lock, as the editor does, so that no other workstation deletes or changes it meanwhile.
    documents::CurrentDocumentNumber = SpinEdit4->value();
    std::string lockName = documents::BuildDocumentLockName();
    if (!documents::TryLockDocument(lockName, false)) return;
    if (LoadDocumentForPrint(SpinEdit4->value(), false, false) && einvoice::OpenEInvoiceForm(1))
        core::ShowInfo("Il documento " + documents::GetDocumentNumberText() + " \xE8 stato esportato in formato Xml");
    core::ReleaseNamedLock(lockName);
    RefreshDocument();
}

// The recipient is looked up by NOMECLIFATT only when the archive has PE set; when none is found,
// an error names DestFattNom1 and nothing is opened.
void TFormFattSt::EditRecipient() {
    using namespace documents;
    if (SpinEdit4->value() <= 0) return;
    TakeWindowValues();
    CurrentDocumentNumber = SpinEdit4->value();
    if (!LoadDocumentHeader()) return;
    archives::RecArchivio* archive = RecipientArchive();
    archives::ELEM* element = nullptr;
    if (archive && archive->PE) {
        FindDocumentRecipient(*archive, CurrentDocumentHeader.REC.NOMECLIFATT, false);
        element = archive->PElemtr;
    }
    if (!element) {
        core::ReportError("\"" + CurrentDocumentHeader.REC.DestFattNom1 + "\" non trovato");
        return;
    }
    archives::EditArchiveElement(archive, element, 0);
}

// Only the slot's edit gets the chosen name; the globals follow at the next TakeWindowValues. The
// description is cleared before choosing so that an old one is not shown, and it is used only with
// the preview ticked.
void TFormFattSt::BrowseModel() {
    const int slot = SelectedSlot();
    QLineEdit* edit = ModuleEdits[size_t(slot - 1)];
    const std::string current = core::TrimBlanks(S(edit->text()));
    CurrentPrintModel.ModelDescription.clear();
    const std::string chosen = ChoosePrintModel(CheckBox11->isChecked(), current, std::to_string(slot));
    edit->setText(Q(chosen));
    if (chosen != current) {
        const std::string description = CheckBox11->isChecked() ? CurrentPrintModel.ModelDescription : std::string();
        ModuleLabels[size_t(slot - 1)]->setText(Q(ModelSlotCaption(slot, description)));
    }
}

// A blank slot does nothing; after editing, the name is stored into the slot's global and the
// label reread from the model file.
void TFormFattSt::EditSelectedModel() {
    const int slot = SelectedSlot();
    const std::string name = core::TrimBlanks(S(ModuleEdits[size_t(slot - 1)]->text()));
    if (name.empty()) return;
    EditPrintModel(name, core::kPrintModelExtension, 0, 0, 0);
    CheckBox7->setChecked(core::ShowSlotFrames);
    PrintModelFileOfSlot(slot) = name;
    RefreshSlotLabel(slot);
}

// The parameters are reloaded before the window's values are taken, so the window's choices are
// written over the freshest file of the current document type.
void TFormFattSt::MakeSelectedModelDefault() {
    using namespace documents;
    if (core::MultiWorkstationEnabled) LoadCurrentDocParams();
    TakeWindowValues();
    SelectedPrintModule = SelectedSlot();
    LoadModelHeader2Names(PrintModelFileOfSlot(SelectedPrintModule), core::kPrintModelExtension);
    (void)WriteDocParamsFile(GetDocParamsPath(CurrentDocumentType));  // a failure is told
}

// Any way of closing empties the list of PDFs made for email.
void TFormFattSt::done(int result) {
    CreatedPdfList.clear();
    core::WindowDialog::done(result);
}

// The mode is stored before the access check, so a refusal changes nothing else. When archive 4
// cannot be loaded, the context is restored at once. The window is scoped so that it is destroyed
// before the account and context are restored.
void OpenDocumentPrint(int type, int number, int mode) {
    using namespace documents;
    PrintWindowMode = mode;
    if (!core::CheckModuleAccess(core::GetDocumentTypeAccessModule(type), false, true)) return;
    DocumentContext context;
    SaveDocumentContext(context);
    CurrentDocumentType = type;
    if (!archives::EnsureArchiveLoaded(4)) {
        RestoreDocumentContext(context);
        return;
    }
    TSaveContoAttivo account;
    SaveActiveAccount(account);
    LoadCurrentDocParams();
    ForgetDeclinedModelCopies();
    {
        TFormFattSt window;
        window.Prepare(number);
        RunModal(window, g_fattstDriver);
    }
    CreatedPdfList.clear();
    RestoreActiveAccount(account);
    RestoreDocumentContext(context);
}

// Opens at the start year with number 0, so Prepare takes the default series and the proposed
// numbers.
void OpenDocumentPrintFromMenu(int type, int mode) {
    documents::CurrentDocumentYear = documents::StartYear;
    OpenDocumentPrint(type, 0, mode);
}

}  // namespace printing
