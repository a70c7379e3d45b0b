/*
 * Builds and runs the business-settings window: five pages (letterhead lines, e-invoice sender
 * data, price parameter, two logos, company list), with an information pane and navigation buttons
 * below them. ShowBusinessSettings reloads the settings for editing, builds the window, fills it
 * from the core settings globals with FillFromSettings, picks the first page and runs it, handing
 * it to a test driver when one is set. Controls carry a positive "tag" property, and mouse entry
 * or a page change turns it into an information page in the pane; the sender page uses its own
 * prefix. On OK, StoreBusinessSettings copies every control back into the globals and saves the
 * company data and logos inside one SettingsSave along with the settings files. A failed save
 * takes the settings back from disk and keeps the window open; after acceptance the company rows
 * are saved and folders are made for new companies.
 */
#include "admin/ui/tform_sysazi.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "archives/code_checks.h"
#include "admin/settings_rules.h"
#include "admin/ui/admin_entries.h"
#include "admin/ui/settings_controls.h"
#include "core/settings_save.h"
#include "core/command_failure.h"
#include "core/ui/date_fields.h"
#include "core/companies.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/help_window.h"
#include "core/ui/info_windows.h"
#include "core/ui/picture_files.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "core/window_globals.h"
#include "documents/line_articles.h"
#include "platform/cp1252.h"
#include "platform/whole_file.h"
#include "printing/ui/info_pane.h"

namespace admin {

// The index chosen in Cb_RegFis2 is what SellerFiscalRegime stores, so the order of these entries
// is the stored value: inserting or reordering one changes the meaning of saved indices. Each
// string is split after a "\x92" escape because a hex escape would otherwise run on into hex
// digits that follow it, such as the "a" of "arte" or the "A" of "Azienda".
const std::array<const char*, 19> kFiscalRegimeItems = {
    "RF01    Ordinario",
    "RF02    Contribuenti minimi (art.1, c.96-117, L. 244/07)",
    "RF03    Nuove iniziative produttive (art.13, L. 388/00)",
    "RF04    Agricoltura e attivit\xE0 connesse e pesca (artt.34 e 34-bis, DPR 633/72)",
    "RF05    Vendita sali e tabacchi (art.74, c.1, DPR. 633/72)",
    "RF06    Commercio fiammiferi (art.74, c.1, DPR 633/72)",
    "RF07    Editoria (art.74, c.1, DPR 633/72)",
    "RF08    Gestione servizi telefonia pubblica (art.74, c.1, DPR 633/72)",
    "RF09    Rivendita documenti di trasporto pubblico e di sosta (art.74, c.1, DPR 633/72)",
    "RF10    Intrattenimenti, giochi e altre attivit\xE0 di cui alla tariffa allegata al DPR 640/72 (art.74, c.6, DPR "
    "633/72)",
    "RF11    Agenzie viaggi e turismo (art.74-ter, DPR 633/72)",
    "RF12    Agriturismo (art.5, c.2, L. 413/91)",
    "RF13    Vendite a domicilio (art.25-bis, c.6, DPR 600/73)",
    "RF14    Rivendita beni usati, oggetti d\x92" "arte, d\x92" "antiquariato o da collezione (art.36, DL 41/95)",
    "RF15    Agenzie di vendite all\x92" "asta di oggetti d\x92" "arte, antiquariato o da collezione (art.40-bis, DL "
    "41/95)",
    "RF16    IVA per cassa P.A. (art.6, c.5, DPR 633/72)",
    "RF17    IVA per cassa (art. 32-bis, DL 83/2012)",
    "RF18    Altro",
    "RF19    Regime forfettario (art.1, c.54-89, L. 190/2014)",
};

namespace {

// Set through SetSysAziTestDriver and empty by default. While it is empty, ShowBusinessSettings
// passes no driver to RunSettingsWindow.
SysAziTestDriver g_sysaziDriver;

// The sender page's controls pass the second prefix to LoadFormHelpPage with their tag, and every
// other page passes the first, so the same tag number can name different pages on the two sides.
constexpr const char* kInfoPrefix = "FormDatSys";
constexpr const char* kSenderInfoPrefix = "FormDocXml_M";

// A labelled field of the e-invoice page: the label goes with the field when it is shown or hidden,
// and the field's FatturaPA block (without points) numbers its information page.
QLineEdit* AddField(QGridLayout* grid, int row, int col, QWidget* parent, const char* name, const std::string& caption,
                    int block, int span = 1) {
    // The field is created before its label, so its object name stays the given name and the label
    // gets the "Label_" prefix.
    QLineEdit* edit = MakeEdit(parent, name);
    auto* label = new QLabel(Q(caption), parent);
    label->setObjectName(QString("Label_") + name);
    // Keeping the label as a property lets SetFieldVisible, and the code that picks up
    // Label_RagSoc2, Label_Nome2 and Label_Cogn2, reach it from the field alone.
    edit->setProperty("companion", QVariant::fromValue<QObject*>(label));
    // A positive tag makes the constructor install the event filter on this field, so entering it
    // with the mouse loads its page. The field takes columns col+1 onward, span of them.
    edit->setProperty("tag", block);
    grid->addWidget(label, row, col);
    grid->addWidget(edit, row, col + 1, 1, span);
    return edit;
}

// Also used on widgets whose companion was attached by hand, such as Cb_FormTr1. With no companion
// the property is empty, the cast gives null, and only the widget itself changes.
void SetFieldVisible(QWidget* field, bool visible) {
    field->setVisible(visible);
    if (auto* label = qobject_cast<QWidget*>(field->property("companion").value<QObject*>())) label->setVisible(visible);
}

QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    // The long descriptions of the codes are read in the list that opens; closed, a choice shows what
    // its place allows, so that it does not widen the page.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With AdjustToMinimumContentsLengthWithIcon, the combo's width comes from this length rather
    // than from its longest item.
    c->setMinimumContentsLength(16);
    return c;
}

// A blank country is shown as Italy's code.
QString CountryText(const std::string& country) { return Q(core::ResolveCountryCode(country)); }

std::string Text(const QLineEdit* edit) { return S(edit->text()); }

}  // namespace

// Replaces any driver set before; an empty function turns the hook off.
void SetSysAziTestDriver(SysAziTestDriver driver) { g_sysaziDriver = std::move(driver); }

TFormSysAzi::TFormSysAzi(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().NoColours().HelpPage("utilita\\parametri_dati_utente.html")) {
    setObjectName("TFormSysAzi");
    setWindowTitle(Q("Dati globali relativi all'attivit\xE0 che si vuole gestire"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    // Pages are added in this order, and it is the tab order MovePage and UpdateNavigation walk.
    // BuildBottom comes last because it lays PageControl1 out with the pane and turns autoDefault
    // off for every push button that exists by then.
    BuildLetterheadPage();
    BuildSenderPage();
    BuildParametersPage();
    BuildLogoPage();
    BuildCompaniesPage();
    BuildBottom();
    // The information pane follows the mouse over every control that has a page.
    for (QWidget* w : findChildren<QWidget*>()) {
        // This runs after all pages and the bottom are built, so each tagged control exists here.
        // A control tagged after this point would get no filter and no pane page.
        if (w->property("tag").toInt() > 0) w->installEventFilter(this);
    }
    // On every tab change the two page buttons are recomputed from the visible tabs before the new
    // page's default information is loaded.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        UpdateNavigation();
        PageShown();
    });
    resize(900, 640);
}

void TFormSysAzi::BuildLetterheadPage() {
    TabSheet1_DtUt = new QWidget;
    TabSheet1_DtUt->setObjectName("TabSheet1_DtUt");
    auto* group = MakeGroup(TabSheet1_DtUt, "GroupBox_Righe", "Intestazione delle stampe dei documenti ");
    auto* form = new QFormLayout(group);
    // These fields map in this order to CompanyHeaderLines entries 1 to 8, both in
    // FillFromSettings and in StoreBusinessSettings.
    const char* names[8] = {"Edit15", "Edit16", "Edit18", "Edit19", "Edit20", "Edit21", "Edit22", "Edit23"};
    QLineEdit** edits[8] = {&Edit15, &Edit16, &Edit18, &Edit19, &Edit20, &Edit21, &Edit22, &Edit23};
    for (int i = 0; i < 8; ++i) {
        *edits[i] = MakeEdit(group, names[i]);
        (*edits[i])->setProperty("tag", 601);
        form->addRow(Q("Riga " + std::to_string(i + 1) + "\xB0"), *edits[i]);
    }
    // Which of the two pages heads a printed document, said where the rows are typed.
    auto* l = new QVBoxLayout(TabSheet1_DtUt);
    l->addWidget(group);
    l->addWidget(MakeLabel(TabSheet1_DtUt, "Label_Intestazione", core::kLetterheadRowsNote));
    l->addStretch();
    PageControl1->addTab(TabSheet1_DtUt, "  Dati Utente  ");
}

void TFormSysAzi::BuildSenderPage() {
    TabSheet2_FtPA = new QWidget;
    TabSheet2_FtPA->setObjectName("TabSheet2_FtPA");
    // The blocks shown can be taller than the window, so the page lives inside a resizable scroll
    // area.
    auto* scroll = new QScrollArea(TabSheet2_FtPA);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    page->setObjectName("Panel_FtPA");
    auto* v = new QVBoxLayout(page);
    v->addWidget(MakeLabel(page, "Label_Mittente", "Dati relativi al mittente della Fattura Elettronica (Cedente)"));

    // Transmitter
    auto* transmitter = MakeGroup(page, "GroupBox_Trasmittente", " Trasmittente ");
    {
        auto* g = new QGridLayout(transmitter);
        Ed_IT1 = AddField(g, 0, 0, transmitter, "Ed_IT1", "Paese", 1111);
        // The transmitter's code is its fiscal code, which for a company is often its VAT number.
        Ed_Piva1 = AddField(g, 0, 2, transmitter, "Ed_Piva1", "Id. Fiscale (Cod. Fisc. o P.IVA)", 1112);
        // Only one format is offered, so TransmissionFormat can only be stored as 0 from this
        // window.
        Cb_FormTr1 = MakeCombo(transmitter, "Cb_FormTr1", {"SDI10"});
        Cb_FormTr1->setProperty("tag", 113);
        auto* formatLabel = MakeLabel(transmitter, "Label_FormTr1", "Formato trasm.");
        Cb_FormTr1->setProperty("companion", QVariant::fromValue<QObject*>(formatLabel));
        g->addWidget(formatLabel, 1, 0);
        g->addWidget(Cb_FormTr1, 1, 1);
        // The format choice is built and tagged, but kept hidden together with its hand-attached
        // label.
        SetFieldVisible(Cb_FormTr1, false);
        // It shows or hides Ed_Tel1 and Ed_Email1. FillFromSettings ticks it when either stored
        // value is not blank, so saved values are never hidden.
        CheckBox_AltriTra = MakeCheck(transmitter, "CheckBox_AltriTra", "Altri ...");
        g->addWidget(CheckBox_AltriTra, 2, 0);
        Ed_Tel1 = AddField(g, 3, 0, transmitter, "Ed_Tel1", "Telefono", 1151);
        Ed_Email1 = AddField(g, 3, 2, transmitter, "Ed_Email1", "Email", 1152);
    }
    v->addWidget(transmitter);

    // Seller: master data
    CheckBox_VisDatAna = MakeCheck(page, "CheckBox_VisDatAna", "Visualizza Dati Anagrafica");
    v->addWidget(CheckBox_VisDatAna);
    Panel_DatAna = MakeGroup(page, "Panel_DatAna", " Cedente / Prestatore ");
    {
        QWidget* p = Panel_DatAna;
        auto* g = new QGridLayout(p);
        Ed_IT2 = AddField(g, 0, 0, p, "Ed_IT2", "Paese", 12111);
        Ed_Piva2 = AddField(g, 0, 2, p, "Ed_Piva2", "Identificativo Fiscale (P.IVA)", 12112);
        Ed_CodFisc2 = AddField(g, 1, 2, p, "Ed_CodFisc2", "Codice Fiscale", 1212);
        // Switches the block between a company name (with the "Riga 1" button) and a first and
        // last name; see UpdateSenderLayout.
        CheckBox_Fis2 = MakeCheck(p, "CheckBox_Fis2", "Persona Fisica");
        CheckBox_Fis2->setProperty("tag", 1213);
        g->addWidget(CheckBox_Fis2, 1, 0, 1, 2);
        Ed_RagSoc2 = AddField(g, 2, 0, p, "Ed_RagSoc2", "Denominazione (Ragione Sociale)", 12131, 2);
        // The labels are taken back from the companion property because AddField returns only the
        // field.
        Label_RagSoc2 = qobject_cast<QLabel*>(Ed_RagSoc2->property("companion").value<QObject*>());
        Button_RipRig1 = MakeButton(p, "Button_RipRig1", "Riga 1", "Riporta la prima riga dell'intestazione");
        g->addWidget(Button_RipRig1, 2, 3);
        Ed_Nome2 = AddField(g, 3, 0, p, "Ed_Nome2", "Nome", 12132);
        Label_Nome2 = qobject_cast<QLabel*>(Ed_Nome2->property("companion").value<QObject*>());
        Ed_Cogn2 = AddField(g, 3, 2, p, "Ed_Cogn2", "Cognome", 12133);
        Label_Cogn2 = qobject_cast<QLabel*>(Ed_Cogn2->property("companion").value<QObject*>());
        QStringList regimes;
        // Items come from kFiscalRegimeItems, so the list index matches that table's order.
        for (const char* item : kFiscalRegimeItems) regimes << Q(item);
        Cb_RegFis2 = MakeCombo(p, "Cb_RegFis2", regimes);
        Cb_RegFis2->setProperty("tag", 1218);
        g->addWidget(MakeLabel(p, "Label_RegFis2", "Regime Fiscale"), 4, 0);
        g->addWidget(Cb_RegFis2, 4, 1, 1, 3);
        Ed_Ind2 = AddField(g, 5, 0, p, "Ed_Ind2", "Indirizzo", 1221);
        Ed_NumCiv2 = AddField(g, 5, 2, p, "Ed_NumCiv2", "N", 1222);
        Ed_Cap2 = AddField(g, 6, 0, p, "Ed_Cap2", "CAP", 1223);
        Ed_Cit2 = AddField(g, 6, 2, p, "Ed_Cit2", "Comune", 1224);
        Ed_Prov2 = AddField(g, 7, 0, p, "Ed_Prov2", "Prov", 1225);
        Ed_Naz2 = AddField(g, 7, 2, p, "Ed_Naz2", "Nazione", 1226);
    }
    v->addWidget(Panel_DatAna);

    // Seller: the account a bank transfer pays into, typed here once for every invoice.
    Panel_Banca = MakeGroup(page, "Panel_Banca", " Conto per i pagamenti con bonifico ");
    {
        QWidget* p = Panel_Banca;
        auto* g = new QGridLayout(p);
        // A span of 3 stretches these fields across the block's remaining columns.
        Ed_Banca2 = AddField(g, 0, 0, p, "Ed_Banca2", "Banca (Istituto Finanziario)", 24212, 3);
        Ed_Iban2 = AddField(g, 1, 0, p, "Ed_Iban2", "IBAN", 24213, 3);
    }
    v->addWidget(Panel_Banca);

    // Seller: additional data
    CheckBox_VisDatAgg = MakeCheck(page, "CheckBox_VisDatAgg", "Visualizza Dati aggiuntivi");
    v->addWidget(CheckBox_VisDatAgg);
    Panel_DatAgg = MakeGroup(page, "Panel_DatAgg", "");
    {
        QWidget* p = Panel_DatAgg;
        auto* g = new QGridLayout(p);
        Ed_Albo2 = AddField(g, 0, 0, p, "Ed_Albo2", "Albo Professionale", 1214);
        Ed_ProvAlbo2 = AddField(g, 0, 2, p, "Ed_ProvAlbo2", "Provincia", 1215);
        Ed_NumAlbo2 = AddField(g, 1, 0, p, "Ed_NumAlbo2", "N. Iscrizione Albo", 1216);
        Ed_DataAlbo2 = AddField(g, 1, 2, p, "Ed_DataAlbo2", "Data Iscriz. Albo", 1217);
        // Opens the date calculator for Ed_DataAlbo2; see the handler below.
        SpeedButton2 = new QToolButton(p);
        SpeedButton2->setObjectName("SpeedButton2");
        SpeedButton2->setText("...");
        g->addWidget(SpeedButton2, 1, 4);
        Ed_Tit2 = AddField(g, 2, 0, p, "Ed_Tit2", "Titolo", 12134);
        Ed_Eori2 = AddField(g, 2, 2, p, "Ed_Eori2", "Codice EORI", 12135);
        Ed_Tel2 = AddField(g, 3, 0, p, "Ed_Tel2", "Telefono", 1251);
        Ed_Fax2 = AddField(g, 3, 2, p, "Ed_Fax2", "Fax", 1252);
        Ed_Email2 = AddField(g, 4, 0, p, "Ed_Email2", "Email", 1253, 3);
        Ed_RifAmm2 = AddField(g, 5, 0, p, "Ed_RifAmm2", "Riferimento Amministrazione", 126, 3);
    }
    v->addWidget(Panel_DatAgg);

    // Seller: permanent establishment of a non-resident
    CheckBox_NonRes_121 = MakeCheck(page, "CheckBox_NonRes_121", "Il Cedente / Prestatore \xE8 non residente");
    v->addWidget(CheckBox_NonRes_121);
    Panel_NonRes = MakeGroup(page, "Panel_NonRes", "");
    {
        QWidget* p = Panel_NonRes;
        auto* g = new QGridLayout(p);
        Ed_IndNr2 = AddField(g, 0, 0, p, "Ed_IndNr2", "Indirizzo della stabile organizzazione in Italia", 1231);
        Ed_NumCivNr2 = AddField(g, 0, 2, p, "Ed_NumCivNr2", "N", 1232);
        Ed_CapNr2 = AddField(g, 1, 0, p, "Ed_CapNr2", "CAP", 1233);
        Ed_CitNr2 = AddField(g, 1, 2, p, "Ed_CitNr2", "Comune", 1234);
        Ed_ProvNr2 = AddField(g, 2, 0, p, "Ed_ProvNr2", "Prov", 1235);
        Ed_NazNr2 = AddField(g, 2, 2, p, "Ed_NazNr2", "Nazione", 1236);
    }
    v->addWidget(Panel_NonRes);

    // Seller: companies register
    CheckBox_IscrRea_124 =
        MakeCheck(page, "CheckBox_IscrRea_124", "La Societ\xE0 \xE8 iscritta nel registro delle imprese (REA)");
    v->addWidget(CheckBox_IscrRea_124);
    Panel_Rea = MakeGroup(page, "Panel_Rea", "");
    {
        QWidget* p = Panel_Rea;
        auto* g = new QGridLayout(p);
        Ed_UffRea2 = AddField(g, 0, 0, p, "Ed_UffRea2", "Provincia", 1241);
        Ed_NumRea2 = AddField(g, 0, 2, p, "Ed_NumRea2", "Numero REA", 1242);
        Ed_CapRea2 = AddField(g, 1, 0, p, "Ed_CapRea2", "Capitale Sociale", 1243);
        // Index 2 is the blank choice; the index chosen is what SellerShareholders stores.
        Cb_SocRea2 = MakeCombo(p, "Cb_SocRea2", {"SU   Socio Unico", Q("SM   Pi\xF9 Soci"), "       Vuoto"});
        // Index 0 is "In Liquidazione" and index 1 is "Non in Liquidazione"; StoreBusinessSettings
        // asks the user to confirm index 0.
        Cb_LiqRea2 = MakeCombo(p, "Cb_LiqRea2", {"LS   In Liquidazione", "LN   Non in Liquidazione"});
        Cb_SocRea2->setProperty("tag", 1244);
        Cb_LiqRea2->setProperty("tag", 1245);
        g->addWidget(MakeLabel(p, "Label_SocRea2", "Soci"), 1, 2);
        g->addWidget(Cb_SocRea2, 1, 3);
        g->addWidget(MakeLabel(p, "Label_LiqRea2", "Stato Liquidazione"), 2, 0);
        g->addWidget(Cb_LiqRea2, 2, 1);
    }
    v->addWidget(Panel_Rea);

    // Fiscal representative
    CheckBox_RapprIt_13 = MakeCheck(page, "CheckBox_RapprIt_13",
                                    "Il Cedente / Prestatore si avvale di un rappresentante fiscale in Italia");
    v->addWidget(CheckBox_RapprIt_13);
    Panel_Rappr = MakeGroup(page, "Panel_Rappr", "");
    {
        QWidget* p = Panel_Rappr;
        auto* g = new QGridLayout(p);
        Ed_IT3 = AddField(g, 0, 0, p, "Ed_IT3", "Paese", 13111);
        Ed_Piva3 = AddField(g, 0, 2, p, "Ed_Piva3", "Identificativo Fiscale (P.IVA)", 13112);
        Ed_CodFisc3 = AddField(g, 1, 2, p, "Ed_CodFisc3", "Codice Fiscale", 1312);
        CheckBox_Fis3 = MakeCheck(p, "CheckBox_Fis3", "Persona Fisica");
        g->addWidget(CheckBox_Fis3, 1, 0, 1, 2);
        Ed_RagSoc3 = AddField(g, 2, 0, p, "Ed_RagSoc3", "Denominazione", 13131, 3);
        Ed_Nome3 = AddField(g, 3, 0, p, "Ed_Nome3", "Nome", 13132);
        Ed_Cogn3 = AddField(g, 3, 2, p, "Ed_Cogn3", "Cognome", 13133);
        Ed_Tit3 = AddField(g, 4, 0, p, "Ed_Tit3", "Titolo", 13134);
        Ed_Eori3 = AddField(g, 4, 2, p, "Ed_Eori3", "Codice EORI", 13135);
    }
    v->addWidget(Panel_Rappr);
    v->addStretch();
    // Built with every block shown: what the widest needs.
    core::KeepScrolledPageWhole(scroll, page->minimumSizeHint().width());
    scroll->setWidget(page);
    (new QVBoxLayout(TabSheet2_FtPA))->addWidget(scroll);

    // Every box that shows or hides part of the page goes through the same relayout, which reads
    // all of the boxes each time.
    for (QCheckBox* box : {CheckBox_AltriTra, CheckBox_VisDatAna, CheckBox_Fis2, CheckBox_VisDatAgg,
                           CheckBox_NonRes_121, CheckBox_IscrRea_124, CheckBox_RapprIt_13, CheckBox_Fis3})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateSenderLayout(); });
    // A wrong code is said at once and kept as typed: the user may know better (a foreign code).
    const std::pair<QLineEdit*, QLineEdit*> codes[] = {{Ed_Piva1, Ed_IT1},
                                                       {Ed_Piva2, Ed_IT2},
                                                       {Ed_CodFisc2, Ed_IT2},
                                                       {Ed_Piva3, Ed_IT3},
                                                       {Ed_CodFisc3, Ed_IT3}};
    for (const auto& [code, country] : codes)
        connect(code, &QLineEdit::editingFinished, this, [this, code, country] { CheckFiscalId(code, country); });
    // A country changed checks again the codes already typed for it: a foreign number typed before its
    // country was checked as an Italian one.
    for (QLineEdit* country : {Ed_IT1, Ed_IT2, Ed_IT3}) {
        // The flag is raised only by typing (textEdited), not by setText, so the countries set by
        // FillFromSettings trigger no re-check when the user leaves them.
        connect(country, &QLineEdit::textEdited, this, [country] { country->setProperty("changedByUser", true); });
        connect(country, &QLineEdit::editingFinished, this, [this, country, codes] {
            // The flag is cleared before checking, so a second exit with no new typing checks
            // nothing again.
            if (!country->property("changedByUser").toBool()) return;
            country->setProperty("changedByUser", false);
            // Blank codes are skipped, so an empty field raises no error when its country changes.
            for (const auto& [code, itsCountry] : codes)
                if (itsCountry == country && !core::IsBlank(Text(code))) CheckFiscalId(code, country);
        });
    }
    connect(Ed_Iban2, &QLineEdit::editingFinished, this, [this] {
        // Kept as written to the file (upper case, no blanks); a wrong one is told and kept, as a wrong
        // fiscal code is.
        Ed_Iban2->setText(Q(archives::NormalizedIban(Text(Ed_Iban2))));
        // An empty description means the IBAN passed. The message is built from the normalized
        // text now in the field.
        if (!archives::DescribeIbanProblem(Text(Ed_Iban2)).empty())
            core::ReportError(archives::IbanErrorText(Text(Ed_Iban2)));
    });
    core::WatchDateField(Ed_DataAlbo2);
    connect(Ed_CapRea2, &QLineEdit::editingFinished, this,
            [this] { Ed_CapRea2->setText(Q(core::ReformatNumberTextBlankZero(Text(Ed_CapRea2), 12))); });
    connect(Ed_DataAlbo2, &QLineEdit::editingFinished, this,
            [this] { Ed_DataAlbo2->setText(Q(core::ReformatOptionalDateText(Text(Ed_DataAlbo2)))); });
    // The field takes whatever RunDateCalculator leaves in date, starting from the text already
    // typed.
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        std::string date;
        RunDateCalculator(Text(Ed_DataAlbo2), true, true, date);
        Ed_DataAlbo2->setText(Q(date));
    });
    // Copies the first letterhead line (Edit15, "Riga 1") over the company name.
    connect(Button_RipRig1, &QPushButton::clicked, this, [this] { Ed_RagSoc2->setText(Edit15->text()); });
    PageControl1->addTab(TabSheet2_FtPA, "  Fattura PA  ");
}

void TFormSysAzi::BuildParametersPage() {
    TabSheet4_Parm = new QWidget;
    TabSheet4_Parm->setObjectName("TabSheet4_Parm");
    QWidget* t = TabSheet4_Parm;
    auto* group = MakeGroup(t, "GroupBox_Prezzi", "Prezzi di Vendita:");
    RadioButton_c1N = new QRadioButton("IVA   Esclusa", group);
    RadioButton_c1N->setObjectName("RadioButton_c1N");
    RadioButton_c1 = new QRadioButton("IVA   Compresa", group);
    RadioButton_c1->setObjectName("RadioButton_c1");
    // Both buttons share one information page.
    for (QRadioButton* r : {RadioButton_c1N, RadioButton_c1}) r->setProperty("tag", 101);
    {
        auto* g = new QVBoxLayout(group);
        g->addWidget(RadioButton_c1N);
        g->addWidget(RadioButton_c1);
    }
    auto* warning = MakeLabel(t, "Label_Attenzione", "Attenzione!");
    auto* advice = MakeLabel(t, "Label_Consiglio",
                             "Definire bene questo parametro all'inizio e non modificarlo durante il funzionamento "
                             "del programma");
    advice->setWordWrap(true);
    auto* l = new QVBoxLayout(t);
    l->addWidget(warning);
    l->addWidget(advice);
    l->addWidget(group);
    l->addStretch();
    // The two buttons share one parent, so they are auto-exclusive: RadioButton_c1 toggles on
    // every change of choice, and one connection covers both directions.
    connect(RadioButton_c1, &QRadioButton::toggled, this, [this] { UpdatePriceCaptions(); });
    PageControl1->addTab(t, "Parametri Programma");
}

void TFormSysAzi::BuildLogoPage() {
    TabSheet5_Logo = new QWidget;
    TabSheet5_Logo->setObjectName("TabSheet5_Logo");
    QWidget* t = TabSheet5_Logo;
    auto* l = new QHBoxLayout(t);
    const char* titles[2] = {" Logo Intestazione ", " Logo con effetto filigrana "};
    QLabel** images[2] = {&Image1, &Image2};
    QPushButton** imports[2] = {&JvXPButton1, &JvXPButton2};
    QPushButton** pastes[2] = {&JvXPButton7, &JvXPButton8};
    QPushButton** nones[2] = {&JvXPButton11, &JvXPButton12};
    const char* importNames[2] = {"JvXPButton1", "JvXPButton2"};
    const char* pasteNames[2] = {"JvXPButton7", "JvXPButton8"};
    const char* noneNames[2] = {"JvXPButton11", "JvXPButton12"};
    // Index i picks the logo: 0 is the letterhead logo and 1 the watermark one. The same index
    // reaches ImportLogo, PasteLogo, ClearLogo and m_logos.
    for (int i = 0; i < 2; ++i) {
        auto* group = MakeGroup(t, i == 0 ? "GroupBox_Logo1" : "GroupBox_Logo2", titles[i]);
        *images[i] = MakeLabel(group, i == 0 ? "Image1" : "Image2", "");
        (*images[i])->setMinimumSize(200, 120);
        (*images[i])->setAlignment(Qt::AlignCenter);
        (*images[i])->setFrameShape(QFrame::Box);
        (*images[i])->setProperty("tag", 396);
        *imports[i] = MakeButton(group, importNames[i], "Leggi e Importa");
        *pastes[i] = MakeButton(group, pasteNames[i], "Incolla");
        *nones[i] = MakeButton(group, noneNames[i], "Nessuno");
        auto* g = new QVBoxLayout(group);
        g->addWidget(*images[i], 1);
        auto* row = new QHBoxLayout;
        row->addWidget(*imports[i]);
        row->addWidget(*pastes[i]);
        row->addWidget(*nones[i]);
        g->addLayout(row);
        l->addWidget(group);
        connect(*imports[i], &QPushButton::clicked, this, [this, i] { ImportLogo(i); });
        connect(*pastes[i], &QPushButton::clicked, this, [this, i] { PasteLogo(i); });
        connect(*nones[i], &QPushButton::clicked, this, [this, i] { ClearLogo(i); });
    }
    PageControl1->addTab(t, " Logo Utente ");
}

void TFormSysAzi::BuildCompaniesPage() {
    TabSheet7_Aziende = new QWidget;
    TabSheet7_Aziende->setObjectName("TabSheet7_Aziende");
    QWidget* t = TabSheet7_Aziende;
    StringGrid1 = new QTableWidget(t);
    StringGrid1->setObjectName("StringGrid1");
    core::InitStringGrid(StringGrid1, 2, 4, 1, 1);
    CheckBox2c = MakeCheck(t, "CheckBox2c", "Azienda Attiva");
    Label_NonAttiva = MakeLabel(t, "Label_NonAttiva", "> > >   Attenzione! Azienda non attiva. < < < ");
    Button_NuovaAzienda = MakeButton(t, "Button_NuovaAzienda", "Crea una nuova Azienda");
    Button_ModificaAzienda = MakeButton(t, "Button_ModificaAzienda", "Modifica dati Azienda");
    CheckBox2 = MakeCheck(t, "CheckBox2", "Chiedi Azienda all\x92" "avvio");
    auto* l = new QGridLayout(t);
    l->addWidget(StringGrid1, 0, 0, 1, 3);
    l->addWidget(CheckBox2c, 1, 0);
    l->addWidget(Label_NonAttiva, 1, 1, 1, 2);
    l->addWidget(Button_NuovaAzienda, 2, 0);
    l->addWidget(Button_ModificaAzienda, 2, 1);
    l->addWidget(CheckBox2, 2, 2);
    // Only the grid row grows when the page gets taller.
    l->setRowStretch(0, 1);
    connect(Button_NuovaAzienda, &QPushButton::clicked, this, &TFormSysAzi::NewCompany);
    connect(Button_ModificaAzienda, &QPushButton::clicked, this, &TFormSysAzi::EditCompany);
    // clicked, not toggled, so only a user's click writes the grid; RefreshActiveBox setting the
    // box does not loop back here. Column 2 of the current row takes "N" for an inactive company
    // and blank for an active one. Rows below 1 are left alone.
    connect(CheckBox2c, &QCheckBox::clicked, this, [this](bool on) {
        const int row = StringGrid1->currentRow();
        if (row >= 1) core::SetGridCell(StringGrid1, row, 2, on ? "" : "N");
        RefreshActiveBox();
    });
    // Moving the current cell re-reads the active state of the newly selected row.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this] { RefreshActiveBox(); });
    // Enter reaches the grid once the cell editor has put its text in and closed (the grid's cell
    // editor sees to that), so the duplicate-name warning can open here.
    StringGrid1->installEventFilter(this);
    PageControl1->addTab(t, "   Aziende   ");
}

void TFormSysAzi::BuildBottom() {
    RichEdit1 = MakeInfoPane(this);
    BitBtn_Indietro = MakeButton(this, "BitBtn_Indietro", "&Indietro");
    BitBtn_Avanti = MakeButton(this, "BitBtn_Avanti", "&Avanti");
    BitBtn_OK = MakeButton(this, "BitBtn_OK", "OK");
    BitBtn_Annulla = MakeButton(this, "BitBtn_Annulla", "Annulla");
    BitBtn_Help = MakeButton(this, "BitBtn_Help", "Guida");
    CheckBox27 = MakeCheck(this, "CheckBox27", "Aiuto");
    Button_Ingrandisci = MakeButton(this, "Button_Ingrandisci", "+", "Ingrandisci l'aiuto");

    // The page buttons keep their places when one of them is hidden: on the first page "Avanti" used to
    // slide into the place of "Indietro", under the pointer of a user clicking through the pages.
    for (QPushButton* b : {BitBtn_Indietro, BitBtn_Avanti}) {
        QSizePolicy policy = b->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        b->setSizePolicy(policy);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn_Indietro);
    buttons->addWidget(BitBtn_Avanti);
    buttons->addStretch();
    buttons->addWidget(CheckBox27);
    buttons->addWidget(Button_Ingrandisci);
    for (QPushButton* b : {BitBtn_OK, BitBtn_Annulla, BitBtn_Help}) buttons->addWidget(b);
    // The pages, the pane and the button row are arranged by the shared layout helper.
    LayOutPagesAndPane(this, PageControl1, RichEdit1, buttons);

    connect(BitBtn_Indietro, &QPushButton::clicked, this, [this] { MovePage(-1); });
    connect(BitBtn_Avanti, &QPushButton::clicked, this, [this] { MovePage(1); });
    connect(BitBtn_OK, &QPushButton::clicked, this, &TFormSysAzi::ConfirmAndClose);
    // Cancel only rejects; ShowBusinessSettings then discards the changes with the values it kept.
    connect(BitBtn_Annulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn_Help, &QPushButton::clicked, this,
            [] { core::ShowContextHelp("utilita\\parametri_dati_utente.html"); });
    // The "Aiuto" box and the "+" button drive the pane's visibility and size through the shared
    // helper.
    ConnectInfoPaneControls(CheckBox27, Button_Ingrandisci, RichEdit1);
    // Enter in a field presses no button: the first one Qt would make the default is "Riga 1", which put
    // the empty letterhead line over the company name just typed.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
}

// ---- Filling

void TFormSysAzi::FillFromSettings() {
    using namespace core;
    // Runs once from ShowBusinessSettings, after styling and before the window is shown. The
    // letterhead fields take CompanyHeaderLines entries 1 to 8; entry 0 is not shown in this
    // window.
    const std::array<QLineEdit*, 8> lines = {Edit15, Edit16, Edit18, Edit19, Edit20, Edit21, Edit22, Edit23};
    for (size_t i = 0; i < 8; ++i) lines[i]->setText(Q(CompanyHeaderLines[i + 1]));

    // A blank stored country shows as Italy's code, so an empty setting still has its codes
    // checked as Italian ones.
    Ed_IT1->setText(CountryText(TransmitterCountry));
    Ed_Piva1->setText(Q(TransmitterTaxId));
    // The stored index is passed through ClampIndex with the item count before it is selected.
    Cb_FormTr1->setCurrentIndex(ClampIndex(TransmissionFormat, Cb_FormTr1->count()));
    Ed_Tel1->setText(Q(TransmitterPhone));
    Ed_Email1->setText(Q(TransmitterEmail));
    // Ticked when either optional contact is set, so UpdateSenderLayout does not hide stored
    // values.
    CheckBox_AltriTra->setChecked(!IsBlank(TransmitterPhone) || !IsBlank(TransmitterEmail));
    CheckBox_VisDatAna->setChecked(ShowCompanyMasterDataPanel);
    Ed_IT2->setText(CountryText(SellerVatCountry));
    Ed_Piva2->setText(Q(SellerVatNumber));
    Ed_CodFisc2->setText(Q(SellerFiscalCode));
    CheckBox_Fis2->setChecked(SellerIsPerson);
    Ed_RagSoc2->setText(Q(SellerName));
    Ed_Nome2->setText(Q(SellerFirstName));
    Ed_Cogn2->setText(Q(SellerSurname));
    Cb_RegFis2->setCurrentIndex(ClampIndex(SellerFiscalRegime, Cb_RegFis2->count()));
    Ed_Ind2->setText(Q(SellerAddress));
    Ed_NumCiv2->setText(Q(SellerStreetNumber));
    Ed_Cap2->setText(Q(SellerPostcode));
    Ed_Cit2->setText(Q(SellerTown));
    Ed_Prov2->setText(Q(SellerProvince));
    Ed_Naz2->setText(Q(SellerNation));
    CheckBox_VisDatAgg->setChecked(ShowCompanyExtraPanel);
    Ed_Albo2->setText(Q(SellerProfessionalRegister));
    Ed_ProvAlbo2->setText(Q(SellerRegisterProvince));
    Ed_NumAlbo2->setText(Q(SellerRegisterNumber));
    Ed_DataAlbo2->setText(Q(SellerRegisterDate));
    Ed_Tit2->setText(Q(SellerTitle));
    Ed_Eori2->setText(Q(SellerEoriCode));
    Ed_Tel2->setText(Q(SellerPhone));
    Ed_Fax2->setText(Q(SellerFax));
    Ed_Email2->setText(Q(SellerEmail));
    Ed_RifAmm2->setText(Q(SellerAdministrationReference));
    Ed_Banca2->setText(Q(SellerBankName));
    Ed_Iban2->setText(Q(SellerIban));
    CheckBox_NonRes_121->setChecked(SellerNonResident);
    Ed_IndNr2->setText(Q(SellerEstablishmentAddress));
    Ed_NumCivNr2->setText(Q(SellerEstablishmentStreetNumber));
    Ed_CapNr2->setText(Q(SellerEstablishmentPostcode));
    Ed_CitNr2->setText(Q(SellerEstablishmentTown));
    Ed_ProvNr2->setText(Q(SellerEstablishmentProvince));
    Ed_NazNr2->setText(Q(SellerEstablishmentNation));
    CheckBox_IscrRea_124->setChecked(SellerInReaRegister);
    Ed_UffRea2->setText(Q(SellerReaOffice));
    Ed_NumRea2->setText(Q(SellerReaNumber));
    Ed_CapRea2->setText(Q(SellerShareCapital));
    Cb_SocRea2->setCurrentIndex(ClampIndex(SellerShareholders, Cb_SocRea2->count()));
    Cb_LiqRea2->setCurrentIndex(ClampIndex(SellerLiquidationState, Cb_LiqRea2->count()));
    CheckBox_RapprIt_13->setChecked(SellerHasRepresentative);
    Ed_IT3->setText(CountryText(RepresentativeVatCountry));
    Ed_Piva3->setText(Q(RepresentativeVatNumber));
    Ed_CodFisc3->setText(Q(RepresentativeFiscalCode));
    CheckBox_Fis3->setChecked(RepresentativeIsPerson);
    Ed_RagSoc3->setText(Q(RepresentativeName));
    Ed_Nome3->setText(Q(RepresentativeFirstName));
    Ed_Cogn3->setText(Q(RepresentativeSurname));
    Ed_Tit3->setText(Q(RepresentativeTitle));
    Ed_Eori3->setText(Q(RepresentativeEoriCode));

    // Both buttons are set, because unchecking one auto-exclusive radio button does not check the
    // other.
    RadioButton_c1->setChecked(SalesPricesIncludeVat);
    RadioButton_c1N->setChecked(!SalesPricesIncludeVat);
    // Called directly because setChecked emits toggled only when the state changes, and with an
    // unchanged state the captions would keep their old weight.
    UpdatePriceCaptions();

    for (int i = 0; i < 2; ++i) {
        // Each logo is read from ServerFolder under its kLogoNames name with ".bmp". A missing
        // file gives a null image, which ShowLogo then displays.
        const std::string path = BuildPath(ServerFolder, std::string(kLogoNames[i]) + ".bmp");
        m_logos[size_t(i)] = FileExistsAt(path) ? QImage(platform::ToQtPath(path)) : QImage();
        // The list of changed logos is emptied, so SaveChangedLogos saves only what is changed in
        // this window.
        m_changedLogos[size_t(i)].clear();
        ShowLogo(i);
    }
    FillCompanyGrid();

    // The pane follows the stored ShowHelpPane setting as soon as the window opens.
    CheckBox27->setChecked(ShowHelpPane);
    RichEdit1->setVisible(ShowHelpPane);
    // The toggled connections relayout only for boxes whose state actually changed, so one
    // explicit pass covers boxes that were already in their stored state.
    UpdateSenderLayout();
    // Needed at fill time because no tab change has happened yet to set the page buttons.
    UpdateNavigation();
}

void TFormSysAzi::UpdateSenderLayout() {
    // The optional transmitter contacts follow "Altri ...", each with its label.
    for (QWidget* f : {Ed_Tel1, Ed_Email1}) SetFieldVisible(f, CheckBox_AltriTra->isChecked());
    Panel_DatAna->setVisible(CheckBox_VisDatAna->isChecked());
    // A natural person shows first and last name; a company shows its name and the "Riga 1" button
    // that fills it.
    const bool person = CheckBox_Fis2->isChecked();
    SetFieldVisible(Ed_RagSoc2, !person);
    Button_RipRig1->setVisible(!person);
    SetFieldVisible(Ed_Nome2, person);
    SetFieldVisible(Ed_Cogn2, person);
    Panel_DatAgg->setVisible(CheckBox_VisDatAgg->isChecked());
    Panel_NonRes->setVisible(CheckBox_NonRes_121->isChecked());
    Panel_Rea->setVisible(CheckBox_IscrRea_124->isChecked());
    Panel_Rappr->setVisible(CheckBox_RapprIt_13->isChecked());
    // The representative block follows the same person or company rule, but has no copy button.
    const bool representativePerson = CheckBox_Fis3->isChecked();
    SetFieldVisible(Ed_RagSoc3, !representativePerson);
    SetFieldVisible(Ed_Nome3, representativePerson);
    SetFieldVisible(Ed_Cogn3, representativePerson);
}

void TFormSysAzi::UpdatePriceCaptions() {
    for (QRadioButton* r : {RadioButton_c1N, RadioButton_c1}) {
        QFont f = r->font();
        // The chosen option is shown in bold and the other in normal weight; this runs on every
        // change of choice and after filling.
        f.setBold(r->isChecked());
        r->setFont(f);
    }
}

void TFormSysAzi::ShowSenderPageOnly() {
    // The other tabs are hidden, not removed, so their widgets still exist and
    // StoreBusinessSettings still reads them.
    for (QWidget* tab : {TabSheet1_DtUt, TabSheet4_Parm, TabSheet5_Logo, TabSheet7_Aziende})
        PageControl1->setTabVisible(PageControl1->indexOf(tab), false);
    PageControl1->setCurrentWidget(TabSheet2_FtPA);
    // Hidden after setCurrentWidget, whose tab change may already have run UpdateNavigation; with
    // only one visible tab, no page buttons are needed anyway.
    BitBtn_Indietro->setVisible(false);
    BitBtn_Avanti->setVisible(false);
    // The pane opens on the page for Ed_Piva2's tag rather than on the first field of the page.
    printing::LoadFormHelpPage(RichEdit1, CheckBox27->isChecked(), kSenderInfoPrefix,
                               Ed_Piva2->property("tag").toInt());
}

// ---- Pages

void TFormSysAzi::MovePage(int step) {
    // Steps from the current tab in the given direction and stops at the first visible one. If
    // none is visible that way, nothing changes: with only the sender tab (index 1) visible, a
    // step of +1 tries 2, 3 and 4, finds them hidden, and stays on 1.
    for (int i = PageControl1->currentIndex() + step; i >= 0 && i < PageControl1->count(); i += step) {
        if (PageControl1->isTabVisible(i)) {
            PageControl1->setCurrentIndex(i);
            return;
        }
    }
}

void TFormSysAzi::UpdateNavigation() {
    bool before = false, after = false;
    const int current = PageControl1->currentIndex();
    // Only visible tabs count. On the first tab, for example, before stays false and "Indietro" is
    // hidden, but its place is kept by the size policy set in BuildBottom.
    for (int i = 0; i < PageControl1->count(); ++i) {
        if (!PageControl1->isTabVisible(i)) continue;
        if (i < current) before = true;
        if (i > current) after = true;
    }
    BitBtn_Indietro->setVisible(before);
    BitBtn_Avanti->setVisible(after);
}

void TFormSysAzi::StartWithNewCompany() {
    // The flag is consumed by the next showEvent, which then presses "Crea una nuova Azienda".
    PageControl1->setCurrentWidget(TabSheet7_Aziende);
    m_newCompanyAtShow = true;
}

void TFormSysAzi::showEvent(QShowEvent* event) {
    core::WindowDialog::showEvent(event);
    if (m_newCompanyAtShow) {
        m_newCompanyAtShow = false;
        // Deferred with a zero timer so the click runs from the event loop once the window is on
        // screen. The focus search below is skipped in this case.
        QTimer::singleShot(0, Button_NuovaAzienda, &QPushButton::click);
        return;
    }
    // The keys typed at once go to the first field still to fill of the page shown (the first field when
    // all are filled), not nowhere.
    QLineEdit* first = nullptr;
    // Goes through the fields of the current page in findChildren order: the first usable field is
    // kept as a fallback, and the first empty one wins. If Ed_IT1 is filled and Ed_Piva1 is empty,
    // focus goes to Ed_Piva1.
    for (QLineEdit* edit : PageControl1->currentWidget()->findChildren<QLineEdit*>()) {
        // The edit part of a choice or spin box is not a field of its own.
        if (qobject_cast<QComboBox*>(edit->parent()) || qobject_cast<QAbstractSpinBox*>(edit->parent())) continue;
        // Fields in hidden blocks, disabled fields and read-only fields cannot take keys, so they
        // are skipped.
        if (!edit->isVisibleTo(this) || !edit->isEnabled() || edit->isReadOnly()) continue;
        if (!first) first = edit;
        if (edit->text().trimmed().isEmpty()) {
            first = edit;
            break;
        }
    }
    // Pages with no usable line edit, such as the logo page, leave the focus where Qt put it.
    if (!first) return;
    first->setFocus(Qt::OtherFocusReason);
    // The pane explains the field the keys go to, not the page's first one (the pane read "Paese del
    // trasmittente" beside the caret in "Id. Fiscale").
    if (const int tag = first->property("tag").toInt(); tag > 0) {
        printing::LoadFormHelpPage(RichEdit1, CheckBox27->isChecked(),
                                   TabSheet2_FtPA->isAncestorOf(first) ? kSenderInfoPrefix : kInfoPrefix, tag);
    }
}

void TFormSysAzi::PageShown() {
    QWidget* page = PageControl1->currentWidget();
    // The sender page opens on the first transmitter field's page.
    if (page == TabSheet2_FtPA) {
        printing::LoadFormHelpPage(RichEdit1, CheckBox27->isChecked(), kSenderInfoPrefix,
                                   Ed_IT1->property("tag").toInt());
        return;
    }
    // The companies page maps to -1, so no page is loaded there and the pane keeps its previous
    // content.
    const int tag = page == TabSheet1_DtUt ? 601 : page == TabSheet4_Parm ? 101 : page == TabSheet5_Logo ? 396 : -1;
    if (tag > 0) printing::LoadFormHelpPage(RichEdit1, CheckBox27->isChecked(), kInfoPrefix, tag);
}

bool TFormSysAzi::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the companies grid is consumed after CompanyGridEnter, so it neither moves the grid
    // nor reaches any button.
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CompanyGridEnter();
            return true;
        }
    }
    // A double click in the pane's viewport enlarges the information page and is consumed.
    if (event->type() == QEvent::MouseButtonDblClick && watched == RichEdit1->viewport()) {
        core::EnlargeInfoPanelPage();
        return true;
    }
    // Enter here is the mouse entering a watched widget. A widget with a positive tag loads its
    // page, with the prefix chosen by whether it sits on the sender page.
    if (event->type() == QEvent::Enter) {
        const int tag = watched->property("tag").toInt();
        if (tag > 0) {
            const bool sender = TabSheet2_FtPA->isAncestorOf(qobject_cast<QWidget*>(watched));
            printing::LoadFormHelpPage(RichEdit1, CheckBox27->isChecked(), sender ? kSenderInfoPrefix : kInfoPrefix,
                                       tag);
        }
    }
    // All other events, including Enter events just handled, go on to the base filter.
    return QDialog::eventFilter(watched, event);
}

// ---- Checks on leaving a field

void TFormSysAzi::CheckFiscalId(QLineEdit* code, QLineEdit* country) {
    // An error is reported but the text is left as typed, so the check never blocks leaving the
    // field.
    if (IsFiscalIdWrong(Text(country), Text(code)))
        core::ReportError(archives::FiscalDataErrorText(core::FieldCaption(code), Text(code)));
}

// ---- Saving

bool TFormSysAzi::StoreBusinessSettings() {
    using namespace core;
    const std::array<QLineEdit*, 8> lines = {Edit15, Edit16, Edit18, Edit19, Edit20, Edit21, Edit22, Edit23};
    // The letterhead lines are stored untrimmed, unlike the sender fields below.
    for (size_t i = 0; i < 8; ++i) CompanyHeaderLines[i + 1] = Text(lines[i]);

    // The country is stored trimmed, possibly blank; a blank one shows as Italy's code on the next
    // fill.
    TransmitterCountry = TrimBlanks(Text(Ed_IT1));
    TransmitterTaxId = TrimBlanks(Text(Ed_Piva1));
    // currentIndex is -1 when nothing is selected; std::max turns that into 0 so a stored index is
    // never negative. The same applies to the other three choices.
    TransmissionFormat = std::max(0, Cb_FormTr1->currentIndex());
    TransmitterPhone = TrimBlanks(Text(Ed_Tel1));
    TransmitterEmail = TrimBlanks(Text(Ed_Email1));
    ShowCompanyMasterDataPanel = CheckBox_VisDatAna->isChecked();
    SellerVatCountry = TrimBlanks(Text(Ed_IT2));
    SellerVatNumber = TrimBlanks(Text(Ed_Piva2));
    SellerFiscalCode = TrimBlanks(Text(Ed_CodFisc2));
    SellerIsPerson = CheckBox_Fis2->isChecked();
    SellerName = TrimBlanks(Text(Ed_RagSoc2));
    SellerFirstName = TrimBlanks(Text(Ed_Nome2));
    SellerSurname = TrimBlanks(Text(Ed_Cogn2));
    SellerFiscalRegime = std::max(0, Cb_RegFis2->currentIndex());
    SellerAddress = TrimBlanks(Text(Ed_Ind2));
    SellerStreetNumber = TrimBlanks(Text(Ed_NumCiv2));
    SellerPostcode = TrimBlanks(Text(Ed_Cap2));
    SellerTown = TrimBlanks(Text(Ed_Cit2));
    SellerProvince = TrimBlanks(Text(Ed_Prov2));
    SellerNation = TrimBlanks(Text(Ed_Naz2));
    ShowCompanyExtraPanel = CheckBox_VisDatAgg->isChecked();
    SellerProfessionalRegister = TrimBlanks(Text(Ed_Albo2));
    SellerRegisterProvince = TrimBlanks(Text(Ed_ProvAlbo2));
    SellerRegisterNumber = TrimBlanks(Text(Ed_NumAlbo2));
    SellerRegisterDate = TrimBlanks(Text(Ed_DataAlbo2));
    SellerTitle = TrimBlanks(Text(Ed_Tit2));
    SellerEoriCode = TrimBlanks(Text(Ed_Eori2));
    SellerPhone = TrimBlanks(Text(Ed_Tel2));
    SellerFax = TrimBlanks(Text(Ed_Fax2));
    SellerEmail = TrimBlanks(Text(Ed_Email2));
    SellerAdministrationReference = TrimBlanks(Text(Ed_RifAmm2));
    SellerBankName = TrimBlanks(Text(Ed_Banca2));
    // Normalized the same way the field's own edit handler does, in case the field still holds
    // unnormalized text when saving.
    SellerIban = archives::NormalizedIban(Text(Ed_Iban2));
    SellerNonResident = CheckBox_NonRes_121->isChecked();
    SellerEstablishmentAddress = TrimBlanks(Text(Ed_IndNr2));
    SellerEstablishmentStreetNumber = TrimBlanks(Text(Ed_NumCivNr2));
    SellerEstablishmentPostcode = TrimBlanks(Text(Ed_CapNr2));
    SellerEstablishmentTown = TrimBlanks(Text(Ed_CitNr2));
    SellerEstablishmentProvince = TrimBlanks(Text(Ed_ProvNr2));
    SellerEstablishmentNation = TrimBlanks(Text(Ed_NazNr2));
    SellerInReaRegister = CheckBox_IscrRea_124->isChecked();
    SellerReaOffice = TrimBlanks(Text(Ed_UffRea2));
    SellerReaNumber = TrimBlanks(Text(Ed_NumRea2));
    SellerShareCapital = TrimBlanks(Text(Ed_CapRea2));
    SellerShareholders = std::max(0, Cb_SocRea2->currentIndex());
    SellerLiquidationState = std::max(0, Cb_LiqRea2->currentIndex());
    SellerHasRepresentative = CheckBox_RapprIt_13->isChecked();
    RepresentativeVatCountry = TrimBlanks(Text(Ed_IT3));
    RepresentativeVatNumber = TrimBlanks(Text(Ed_Piva3));
    RepresentativeFiscalCode = TrimBlanks(Text(Ed_CodFisc3));
    RepresentativeIsPerson = CheckBox_Fis3->isChecked();
    RepresentativeName = TrimBlanks(Text(Ed_RagSoc3));
    RepresentativeFirstName = TrimBlanks(Text(Ed_Nome3));
    RepresentativeSurname = TrimBlanks(Text(Ed_Cogn3));
    RepresentativeTitle = TrimBlanks(Text(Ed_Tit3));
    RepresentativeEoriCode = TrimBlanks(Text(Ed_Eori3));

    // The question is asked only when the sender page is visible and "In Liquidazione" (index 0)
    // is chosen. Answering no stores 1, "Non in Liquidazione", in the global; the combo itself
    // keeps index 0.
    const bool senderPageShown = PageControl1->isTabVisible(PageControl1->indexOf(TabSheet2_FtPA));
    if (senderPageShown && SellerLiquidationState == 0 &&
        !AskYesNo("Confermi lo stato di liquidazione dell\x92" "Azienda"))
        SellerLiquidationState = 1;

    // What is read back is what the file holds: after a save that failed (told with its cause), the data
    // in use stay those on disk, and the window keeps what was typed for another "OK".
    // Within the window's save: what is read back is what the save will write.
    if (!SaveCompanyDataFile()) return false;
    LoadCompanyData(true);
    // Set only once the company data file has saved; on a failed save, the function returns before
    // this and the global keeps its old value.
    SalesPricesIncludeVat = RadioButton_c1->isChecked();
    // The logos come last, and their result decides the function's result.
    return SaveChangedLogos();
}

void TFormSysAzi::ConfirmAndClose() {
    core::FinishGridEdits(this);  // a name still in the companies grid's editor counts
    // Looking is allowed with the view right; changing the business data needs the right to modify.
    if (!core::CheckModuleAccess(4, true, true)) return;
    documents::CheckCommittedQuantityFields();
    // One command: a file that cannot be saved is told once, the program goes on with the settings on the
    // disk, and the window stays open on what was typed.
    const core::CommandFailure failure;
    bool saved = false;
    {
        // The company data, the logos and the settings: all saved or none.
        core::SettingsSave save;
        // && stops at the first failure: if StoreBusinessSettings fails, neither
        // SaveAllSettingsFiles nor Commit runs, and the SettingsSave leaves its scope uncommitted.
        saved = StoreBusinessSettings() && SaveAllSettingsFiles() && save.Commit();
    }
    if (!saved) {
        // The settings in use go back to what is on disk, using the values kept by KeepLastValues,
        // while the controls keep what was typed.
        TakeSettingsFromDisk(m_keptLastValues);
        return;
    }
    // ShowBusinessSettings reads this through Confirmed(), together with the Accepted result,
    // before it saves the company list.
    m_confirmed = true;
    accept();
}

// ---- Entry

void ShowBusinessSettings(bool serverOnly, bool reserved, bool senderPageOnly, bool startOnSenderPage,
                          bool startNewCompany) {
    using namespace core;
    // Both outputs are reset before any early return, so a caller sees no reload request and no
    // new companies when the window never opens.
    ReloadArchivesRequested = false;
    CompaniesCreated.clear();
    if (!CheckModuleAccess(4, false, true)) return;
    // In multi-workstation use, a server-only call opens nothing on a workstation that is not the
    // server.
    if (serverOnly && MultiWorkstationEnabled && !IsServerWorkstation) return;
    if (reserved) return;
    // The kept values serve twice: the window restores them after a failed save, and they are
    // discarded with the changes on cancel.
    const std::vector<std::string> kept = ReloadSettingsForEditing();
    PrepareCompanyCodesForEditing();
    HelpPaneTopic = -3;

    TFormSysAzi window;
    window.KeepLastValues(kept);
    ApplyColorScheme(&window);
    ApplyGridStyle(window.StringGrid1);
    // Filling comes after the colour scheme and grid style are applied, and before the starting
    // page is chosen.
    window.FillFromSettings();
    // Precedence: sender page only, then a new company, then the sender page as the starting page,
    // then the letterhead page.
    if (senderPageOnly) {
        window.ShowSenderPageOnly();
    } else if (startNewCompany) {
        window.StartWithNewCompany();
    } else if (startOnSenderPage) {
        window.PageControl1->setCurrentWidget(window.TabSheet2_FtPA);
    } else {
        window.PageControl1->setCurrentWidget(window.TabSheet1_DtUt);
        // The letterhead tab is already current as the first one added, so setCurrentWidget emits
        // no currentChanged and PageShown does not run; its page is loaded here instead.
        printing::LoadFormHelpPage(window.RichEdit1, window.CheckBox27->isChecked(), kInfoPrefix, 601);
    }
    std::function<int()> drive;
    // The driver captures window by reference, which holds because the window outlives
    // RunSettingsWindow in this scope.
    if (g_sysaziDriver) drive = [&] { return g_sysaziDriver(window); };
    const int answer = RunSettingsWindow(window, "TFormSysAzi", drive);
    // Both are needed: the dialog's result alone does not show that ConfirmAndClose saved the
    // settings.
    if (answer == QDialog::Accepted && window.Confirmed()) {
        // The settings were saved by the window before it closed; the companies follow, as one command.
        const core::CommandFailure failure;
        std::vector<CompanyEntry> rows = window.CompanyRows();
        UpdateCurrentCompanyName(rows);
        // The companies added now get their folders, named after them as they stand when confirmed.
        std::vector<std::string> created;
        // A folder is made only for a row added in this window whose folder is still blank. The
        // name is listed only when CreateCompanyFolder succeeds, and the row index goes with it.
        for (size_t i = 0; i < rows.size(); ++i)
            if (window.IsNewCompanyRow(i) && IsBlank(rows[i].folder) && CreateCompanyFolder(rows[i].name, int(i)))
                created.push_back(rows[i].name);
        // CompaniesCreated is filled only if the company list is saved; otherwise it stays empty
        // from the reset at the start.
        if (SaveCompanyList(rows, window.AskCompanyEachStartChecked())) CompaniesCreated = std::move(created);
    } else {
        // Cancel, or any close without a confirmed save, discards the changes using the values
        // kept when editing began.
        DiscardSettingsChanges(kept);
    }
}

}  // namespace admin
