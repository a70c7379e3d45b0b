/*
 * Shows and edits an archive's options (the fields of `m_archive.DAT`) in a dialog with three tabs
 * and a help panel beside them. The constructor builds the tabs, tags each control with a help
 * page, wires the signals, and then calls LoadControls, which copies `DAT` into the controls.
 * RefreshVisibility then hides the controls that depend on an unchecked box or an unsorted
 * archive. "OK" runs ConfirmAndSave: StoreControls copies the controls back into `DAT`, and
 * SaveArchiveOptions writes them inside a `core::SettingsSave`; if that fails, the options are
 * reloaded from disk. Hovering over a tagged control loads that control's page into the panel
 * through eventFilter.
 */
#include "archives/ui/archive_parameters_entry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "archives/predefined_fields.h"
#include "archives/structure_files.h"
#include "archives/ui/layout_window_kit.h"
#include "core/command_failure.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/settings_save.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/info_windows.h"
#include "core/ui/radio_group.h"
#include "core/ui/rich_text.h"
#include "core/ui/translation_ui.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "platform/cp1252.h"
#include "printing/ui/info_pane.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace archives {

using platform::Q;

namespace {

// Names the window object, its placed frame and the help pages that BuildHelpRtfPath and
// LoadFormHelpPage look up, so renaming it changes which tooltips and pages are found.
constexpr const char* kFormName = "TFormParArc";
// The predefined roles whose fields the VAT number, fiscal code and postcode checks need.
constexpr int kVatRole = 9;
constexpr int kFiscalCodeRole = 10;
constexpr int kPostcodeRole = 6;

// Field numbers run from 1 to `Arita`, so 0 or a negative number means no field. With `Arita` =
// 20, field 20 counts and field 21 does not.
bool IsField(const RecArchivio& a, int n) { return n >= 1 && n <= a.Arita; }

// The first line of a help page (its text without formatting).
std::string FirstLineOfPage(const std::string& path) {
    // A missing or unreadable page gives an empty line, and Tag then sets no tooltip.
    if (!platform::FileExists(path)) return {};
    // The text edit is never shown; it only turns the rich-text page into plain text.
    QTextEdit reader;
    if (!core::LoadRichTextFile(&reader, path)) return {};
    const QString text = reader.toPlainText().trimmed();
    // Takes the text before the first newline, trimmed. A page reading "Duplicati\nSe attivo..."
    // gives "Duplicati".
    return platform::FromQt(text.section('\n', 0, 0).trimmed());
}

}  // namespace

// The frame's help key clicks BitBtnHelp, so the key and the button choose the page by the same
// tab rule. The button is created further down, before the key can be pressed.
TFormParArc::TFormParArc(RecArchivio& archive, QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame::Placed(kFormName).Help([this] { BitBtnHelp->click(); })),
      m_archive(archive) {
    setObjectName(kFormName);
    setWindowTitle(Q("Parametri Archivio " + GetArchiveKindPluralName(archive.TipoArc7)));
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    PageControl1 = NamedWidget<QTabWidget>(this, "PageControl1");
    // Stretch 3 here against 2 for the panel at the end gives the tabs three fifths of the width.
    body->addWidget(PageControl1, 3);

    // Inserimento
    TabSheetInserimento = new QWidget;
    TabSheetInserimento->setObjectName("TabSheetInserimento");
    auto* ins = new QGridLayout(TabSheetInserimento);
    // Each tab's controls are created with `p` as their parent, and `p` is moved to the next tab
    // before that tab's controls are made.
    QWidget* p = TabSheetInserimento;
    CheckBoxDuplIns = core::MakeCheck(p, "CheckBoxDuplIns", "Controllare campo duplicato durante l'inserimento");
    CheckBoxDuplFine = core::MakeCheck(p, "CheckBoxDuplFine", "Controllare campo duplicato a fine inserimento");
    LabelCampoDupl = core::MakeLabel(p, "LabelCampoDupl", "Campo da controllare se duplicato ");
    ComboBoxCampoDupl = NamedWidget<QComboBox>(p, "ComboBoxCampoDupl");
    CheckBoxCodAuto =
        core::MakeCheck(p, "CheckBoxCodAuto", "Proporre un codice numerico in modo automatico durante l'inserimento");
    LabelCampoCod = core::MakeLabel(p, "LabelCampoCod", "Campo su cui proporre il codice numerico");
    ComboBoxCampoCod = NamedWidget<QComboBox>(p, "ComboBoxCampoCod");
    LabelLungCod = core::MakeLabel(p, "LabelLungCod", "Lunghezza in caratteri del codice numerico");
    SpinEditLungCod = core::MakeSpin(p, "SpinEditLungCod", 0, 99);
    CheckBoxPiva = core::MakeCheck(p, "CheckBoxPiva", "Controllare la Partita IVA");
    CheckBoxCFis = core::MakeCheck(p, "CheckBoxCFis", "Controllare il Codice Fiscale");
    CheckBoxCap = core::MakeCheck(p, "CheckBoxCap", "Introdurre CAP Provincia e Regione in modo automatico");
    // Check boxes span both columns, while each label and its combo or spin share one row.
    int row = 0;
    ins->addWidget(CheckBoxDuplIns, row++, 0, 1, 2);
    ins->addWidget(CheckBoxDuplFine, row++, 0, 1, 2);
    ins->addWidget(LabelCampoDupl, row, 0);
    ins->addWidget(ComboBoxCampoDupl, row++, 1);
    ins->addWidget(CheckBoxCodAuto, row++, 0, 1, 2);
    ins->addWidget(LabelCampoCod, row, 0);
    ins->addWidget(ComboBoxCampoCod, row++, 1);
    ins->addWidget(LabelLungCod, row, 0);
    ins->addWidget(SpinEditLungCod, row++, 1);
    ins->addWidget(CheckBoxPiva, row++, 0, 1, 2);
    ins->addWidget(CheckBoxCFis, row++, 0, 1, 2);
    ins->addWidget(CheckBoxCap, row++, 0, 1, 2);
    // The stretch on the row after the last control pushes the controls to the top of the tab.
    ins->setRowStretch(row, 1);
    PageControl1->addTab(TabSheetInserimento, "Inserimento");

    // Parametri
    TabSheetParametri = new QWidget;
    TabSheetParametri->setObjectName("TabSheetParametri");
    auto* par = new QGridLayout(TabSheetParametri);
    p = TabSheetParametri;
    // Index 0 means no sorting and 1 means sorting at start-up. LoadControls clamps the stored
    // value to 0..1, and the sort fields are shown only above 0.
    RadioGroupOrdina = core::MakeRadio(p, "RadioGroupOrdina", " Tipo di ordinamento dell'archivio  ",
                                       {"nessuno", "automatico all'avvio del programma"});
    LabelOrd1 = core::MakeLabel(p, "LabelOrd1", "Primo campo rispetto a cui ordinare:");
    ComboBoxOrd1 = NamedWidget<QComboBox>(p, "ComboBoxOrd1");
    LabelOrd2 = core::MakeLabel(p, "LabelOrd2", "Eventuale secondo campo rispetto a cui ordinare:");
    ComboBoxOrd2 = NamedWidget<QComboBox>(p, "ComboBoxOrd2");
    CheckBoxCrescente = core::MakeCheck(p, "CheckBoxCrescente", "Ordinamento crescente");
    RadioGroupNote = core::MakeRadio(
        p, "RadioGroupNote", " Visualizzare gli avvisi delle note ",
        {"No", "Si visualizzando le note", "Si visualizzando un messaggio", "Si confermando la lettura dell'avviso"});
    CheckBoxSchede = core::MakeCheck(p, "CheckBoxSchede", "Visualizzare i campi su schede aggiuntive");
    GroupBoxSchede = core::MakeGroup(p, "GroupBoxSchede", " Nome delle schede aggiuntive ");
    auto* schede = new QGridLayout(GroupBoxSchede);
    // The controls are indexed 0..4, while the `DAT` arrays they map to are read and written at
    // 1..5 by LoadControls and StoreControls.
    for (int i = 0; i < 5; ++i) {
        EditScheda[size_t(i)] = core::MakeEdit(GroupBoxSchede, ("EditScheda" + std::to_string(i + 1)).c_str());
        CheckBoxScheda[size_t(i)] =
            core::MakeCheck(GroupBoxSchede, ("CheckBoxScheda" + std::to_string(i + 1)).c_str(), "Visualizza");
        schede->addWidget(EditScheda[size_t(i)], i, 0);
        schede->addWidget(CheckBoxScheda[size_t(i)], i, 1);
    }
    BitBtnSchedeDefault = core::MakeNonDefaultButton(GroupBoxSchede, "BitBtnSchedeDefault", "Default");
    schede->addWidget(BitBtnSchedeDefault, 5, 1);
    row = 0;
    par->addWidget(RadioGroupOrdina, row++, 0, 1, 2);
    par->addWidget(LabelOrd1, row, 0);
    par->addWidget(ComboBoxOrd1, row++, 1);
    par->addWidget(LabelOrd2, row, 0);
    par->addWidget(ComboBoxOrd2, row++, 1);
    par->addWidget(CheckBoxCrescente, row++, 0, 1, 2);
    par->addWidget(RadioGroupNote, row++, 0, 1, 2);
    par->addWidget(CheckBoxSchede, row++, 0, 1, 2);
    par->addWidget(GroupBoxSchede, row++, 0, 1, 2);
    par->setRowStretch(row, 1);
    PageControl1->addTab(TabSheetParametri, "Parametri");

    // Vari
    TabSheetVari = new QWidget;
    TabSheetVari->setObjectName("TabSheetVari");
    auto* vari = new QGridLayout(TabSheetVari);
    p = TabSheetVari;
    auto* search = core::MakeGroup(p, "", " Ricerca ");
    auto* searchLayout = new QGridLayout(search);
    CheckBoxInversa = core::MakeCheck(search, "CheckBoxInversa", "ordina in senso inverso");
    // The same range 100..MaxElementCode is used when LoadControls clamps the stored count.
    SpinEditNumElem = core::MakeSpin(search, "SpinEditNumElem", 100, MaxElementCode);
    searchLayout->addWidget(CheckBoxInversa, 0, 0, 1, 2);
    searchLayout->addWidget(core::MakeLabel(search, "LabelNumElem", "Mostra solo i primi o gli ultimi N. elementi"), 1,
                            0);
    searchLayout->addWidget(SpinEditNumElem, 1, 1);
    CheckBoxScadenza = core::MakeCheck(p, "CheckBoxScadenza", "Controllo campo scadenza");
    SpinEditGg = core::MakeSpin(p, "SpinEditGg", 0, 9999);
    LabelGg = core::MakeLabel(p, "LabelGg", "gg prima");
    CheckBoxColore = core::MakeCheck(p, "CheckBoxColore", "Gestire il colore dello sfondo nell'anagrafica");
    CheckBoxCommento = core::MakeCheck(p, "CheckBoxCommento", "Visualizzare il commento nelle righe dell'anagrafica");
    CheckBoxLettNum = core::MakeCheck(p, "CheckBoxLettNum", "Nella \"Ricerca\" considerare solo le lettere e i numeri");
    // The string is split after each "\x92" because a hex escape goes on through any hex digit,
    // and the "a" of "assenza" would otherwise become part of the escape.
    CheckBoxEmail = core::MakeCheck(p, "CheckBoxEmail",
                                    "Segnalare l\x92"
                                    "assenza dell\x92"
                                    "indirizzo Email");
    auto* names = core::MakeGroup(p, "", " Archivio ");
    auto* namesLayout = new QGridLayout(names);
    EditNomeVis = core::MakeEdit(names, "EditNomeVis");
    EditFile = core::MakeEdit(names, "EditFile");
    // StoreControls never reads this box, so the archive's file name is only shown here.
    EditFile->setReadOnly(true);
    EditNomeElem = core::MakeEdit(names, "EditNomeElem");
    namesLayout->addWidget(core::MakeLabel(names, "LabelNomeVis", "Nome visualizzato"), 0, 0);
    namesLayout->addWidget(EditNomeVis, 0, 1);
    namesLayout->addWidget(core::MakeLabel(names, "LabelFile", "File"), 1, 0);
    namesLayout->addWidget(EditFile, 1, 1);
    namesLayout->addWidget(core::MakeLabel(names, "LabelNomeElem", "Nome Elementi"), 2, 0);
    namesLayout->addWidget(EditNomeElem, 2, 1);
    // The labels depend on whether the archive holds articles. The chosen index goes to
    // `TpGestCartInCampo`, clamped to 0..3 on load.
    RadioGroupCartella =
        core::MakeRadio(p, "RadioGroupCartella",
                        " Il nome della cartella di archiviazione per ogni elemento dell\x92"
                        "archivio deve essere uguale al ... ",
                        archive.DAT.TipoArchArticoliOk
                            ? QStringList{"Codice Articolo", "Personalizzato", "Codice a Barre", "Descrizione"}
                            : QStringList{"Codice", "Personalizzato", "Rag. Sociale", "Cod. Fiscale"},
                        2);
    row = 0;
    vari->addWidget(search, row++, 0, 1, 3);
    vari->addWidget(CheckBoxScadenza, row, 0);
    vari->addWidget(SpinEditGg, row, 1);
    vari->addWidget(LabelGg, row++, 2);
    for (QCheckBox* c : {CheckBoxColore, CheckBoxCommento, CheckBoxLettNum, CheckBoxEmail}) vari->addWidget(c, row++, 0, 1, 3);
    vari->addWidget(names, row++, 0, 1, 3);
    vari->addWidget(RadioGroupCartella, row++, 0, 1, 3);
    vari->setRowStretch(row, 1);
    PageControl1->addTab(TabSheetVari, "Vari");

    // The information panel.
    auto* info = new QVBoxLayout;
    CheckBoxHelp = core::MakeCheck(this, "CheckBoxHelp", "Aiuto");
    CheckBoxHelp->setToolTip("Attiva o disattiva la visualizzazione dell'aiuto");
    RichEditInfo = NamedWidget<QTextEdit>(this, "RichEditInfo");
    RichEditInfo->setReadOnly(true);
    // The filter goes on both the edit and its viewport because mouse events over the text reach
    // the viewport. eventFilter accepts a double click from either one.
    RichEditInfo->installEventFilter(this);
    RichEditInfo->viewport()->installEventFilter(this);
    BitBtnIngrandisci = core::MakeNonDefaultButton(this, "BitBtnIngrandisci", "Ingrandisci");
    info->addWidget(CheckBoxHelp);
    info->addWidget(RichEditInfo, 1);
    info->addWidget(BitBtnIngrandisci);
    body->addLayout(info, 2);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    BitBtnRipristina = core::MakeNonDefaultButton(this, "BitBtnRipristina", "Ripristina");
    BitBtnOk = core::MakeNonDefaultButton(this, "BitBtnOk", "OK");
    BitBtnAnnulla = core::MakeNonDefaultButton(this, "BitBtnAnnulla", "Annulla");
    BitBtnHelp = core::MakeNonDefaultButton(this, "BitBtnHelp", "Guida");
    buttons->addWidget(BitBtnRipristina);
    buttons->addStretch();
    for (QPushButton* b : {BitBtnOk, BitBtnAnnulla, BitBtnHelp}) buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(900, 600);

    // Each control's help page: its tag names the page, its hint is the page's first line.
    Tag(CheckBoxDuplIns, 1, false);
    Tag(CheckBoxDuplFine, 1, false);
    Tag(ComboBoxCampoDupl, 1, true);
    Tag(CheckBoxCodAuto, 2, false);
    Tag(ComboBoxCampoCod, 2, true);
    Tag(SpinEditLungCod, 2, false);
    Tag(CheckBoxPiva, 3, false);
    Tag(CheckBoxCFis, 4, false);
    Tag(CheckBoxCap, 5, false);
    Tag(RadioGroupOrdina, 6, true);
    Tag(ComboBoxOrd1, 7, true);
    Tag(ComboBoxOrd2, 7, true);
    Tag(CheckBoxCrescente, 7, false);
    Tag(RadioGroupNote, 8, true);
    Tag(CheckBoxSchede, 9, false);
    Tag(GroupBoxSchede, 9, false);
    Tag(CheckBoxInversa, 10, false);
    Tag(SpinEditNumElem, 10, false);
    Tag(CheckBoxScadenza, 11, false);
    Tag(SpinEditGg, 11, false);
    Tag(CheckBoxColore, 12, false);
    Tag(CheckBoxCommento, 13, false);
    Tag(CheckBoxLettNum, 14, false);
    Tag(CheckBoxEmail, 15, false);
    Tag(names, 16, false);
    Tag(RadioGroupCartella, 17, true);

    // These boxes decide what RefreshVisibility shows, so each toggle recomputes it.
    for (QCheckBox* c : {CheckBoxDuplIns, CheckBoxDuplFine, CheckBoxCodAuto, CheckBoxCrescente, CheckBoxSchede,
                         CheckBoxScadenza})
        connect(c, &QCheckBox::toggled, this, [this] { RefreshVisibility(); });
    // The radio group reports changes through its `onChanged` callback rather than a Qt signal.
    RadioGroupOrdina->onChanged = [this](int) { RefreshVisibility(); };
    // Sets the program-wide `core::ShowHelpPane`, which the last lines of the constructor read to
    // choose the panel's starting state.
    connect(CheckBoxHelp, &QCheckBox::toggled, this, [this](bool on) {
        core::ShowHelpPane = on;
        RichEditInfo->setVisible(on);
        BitBtnIngrandisci->setVisible(on);
    });
    connect(BitBtnIngrandisci, &QPushButton::clicked, this, [] { core::EnlargeInfoPanelPage(); });
    // Only fills the five names and checks all five boxes; nothing is stored until "OK".
    connect(BitBtnSchedeDefault, &QPushButton::clicked, this, [this] {
        const char* defaults[] = {"Indirizzo", "Riferimenti", "Fatturato", "Pagamento", "Vendita"};
        for (size_t i = 0; i < 5; ++i) {
            EditScheda[i]->setText(defaults[i]);
            CheckBoxScheda[i]->setChecked(true);
        }
    });
    connect(BitBtnRipristina, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
    connect(BitBtnOk, &QPushButton::clicked, this, &TFormParArc::ConfirmAndSave);
    connect(BitBtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    // The index follows the order in which the tabs were added: 1 is "Parametri", 2 is "Vari", and
    // 0 ("Inserimento") picks one of four pages by archive kind. Reordering the tabs changes these
    // pages.
    connect(BitBtnHelp, &QPushButton::clicked, this, [this] {
        const int page = PageControl1->currentIndex();
        if (page == 1) return core::ShowContextHelp("utilita\\parametri\\arch_ordinamento.html");
        if (page == 2) return core::ShowContextHelp("utilita\\parametri\\arch_vari.html");
        core::ShowContextHelp(KindHelpPage(m_archive, {"utilita\\parametri\\arch_art_inserimento.html",
                                                       "utilita\\parametri\\arch_cli_inserimento.html",
                                                       "utilita\\parametri\\arch_for_inserimento.html",
                                                       "utilita\\parametri\\arch_pers_inserimento.html"}));
    });

    // "Ripristina" exists only when reserved commands are enabled.
    BitBtnRipristina->setVisible(core::ReservedCommandsEnabled);
    // LoadControls runs after the connections, so the toggles it makes already call
    // RefreshVisibility.
    LoadControls();
    PageControl1->setCurrentWidget(TabSheetVari);
    // When the check box already matches `ShowHelpPane`, no toggled signal fires, so the next two
    // lines set the panel's visibility directly as well.
    CheckBoxHelp->setChecked(core::ShowHelpPane);
    RichEditInfo->setVisible(core::ShowHelpPane);
    BitBtnIngrandisci->setVisible(core::ShowHelpPane);
}

// The tag is stored in the "helpTag" property, which eventFilter reads on Enter. For example, tag
// 7 marked true gives the tooltip "<first line> §7".
void TFormParArc::Tag(QWidget* control, int tag, bool markedHint) {
    control->setProperty("helpTag", tag);
    control->installEventFilter(this);
    std::string hint = FirstLineOfPage(core::BuildHelpRtfPath(kFormName, tag));
    if (!hint.empty() && markedHint) hint += " \xA7" + core::IntToText(tag);
    if (!hint.empty()) control->setToolTip(Q(hint));
}

// Item i stands for field i + 1. A current value outside 1..`Arita` selects the first field. With
// no fields the box stays empty at index -1, and StoreControls then stores 0.
void TFormParArc::FillFieldList(QComboBox* box, int current) {
    box->clear();
    for (int n = 1; n <= m_archive.Arita; ++n)
        box->addItem(Q(core::IntToTextLeadingZero(n) + "  " + m_archive.DatiCampi[size_t(n)].NomeCampo));
    box->setCurrentIndex(IsField(m_archive, current) ? current - 1 : 0);
}

void TFormParArc::LoadControls() {
    const REC_DATILOC& d = m_archive.DAT;
    CheckBoxDuplIns->setChecked(d.ContrDuplInserOk);
    CheckBoxDuplFine->setChecked(d.ContrDuplFinalOk);
    FillFieldList(ComboBoxCampoDupl, d.CAMPO_EL_CONTR);
    CheckBoxCodAuto->setChecked(d.InserCodAutoOk);
    FillFieldList(ComboBoxCampoCod, d.NUMC_CODICE_AUT);
    SpinEditLungCod->setValue(d.LUNG_CODICE_AUT);
    // The checks need their fields: without one they start off.
    CheckBoxPiva->setChecked(d.ControllarePivaOk && HasPredefinedField(m_archive, kVatRole));
    CheckBoxCFis->setChecked(d.ControllareCFisOk && HasPredefinedField(m_archive, kFiscalCodeRole));
    CheckBoxCap->setChecked(d.AggiornareCapOk && HasPredefinedField(m_archive, kPostcodeRole));
    // The clamp keeps values from the file that lie outside the radio's range on a valid item.
    RadioGroupOrdina->SetItemIndex(std::clamp(d.TP_ORDINA_AUTO, 0, 1));
    FillFieldList(ComboBoxOrd1, d.N1CAMPO_ORDINA);
    FillFieldList(ComboBoxOrd2, d.N2CAMPO_ORDINA);
    CheckBoxCrescente->setChecked(d.ORDINA_CRESCENTE_OK);
    RadioGroupNote->SetItemIndex(std::clamp(d.TpVisMessNote, 0, 3));
    // The notes group is shown only when HasPredefinedField accepts `d.NcNote`; its stored value
    // is still loaded.
    RadioGroupNote->setVisible(HasPredefinedField(m_archive, d.NcNote));
    CheckBoxSchede->setChecked(d.GestNomiPagInsAnagOk);
    for (size_t i = 0; i < 5; ++i) {
        // Slot 0 of the `DAT` arrays is not used by this window.
        EditScheda[i]->setText(Q(d.NomiPagInsAnag[i + 1]));
        CheckBoxScheda[i]->setChecked(d.VisPagInsAnagOk[i + 1]);
    }
    CheckBoxInversa->setChecked(d.RicercaInversaOk);
    SpinEditNumElem->setValue(std::clamp(d.NumElemRicerca, 100, MaxElementCode));
    // Three boxes exist only with their special field; a hidden box starts unchecked.
    CheckBoxScadenza->setVisible(IsField(m_archive, d.iNcScadenza));
    CheckBoxScadenza->setChecked(d.GestScadenzaOk && IsField(m_archive, d.iNcScadenza));
    SpinEditGg->setValue(d.ggAvvisoScadenza);
    CheckBoxColore->setVisible(IsField(m_archive, d.iNcColSfo));
    CheckBoxColore->setChecked(d.GestColoreOk && IsField(m_archive, d.iNcColSfo));
    CheckBoxCommento->setChecked(d.VisCommTabAnaOk);
    CheckBoxLettNum->setChecked(d.RicSoloLettNumAttOk);
    CheckBoxEmail->setVisible(IsField(m_archive, d.iNcEmail));
    CheckBoxEmail->setChecked(d.SegnErrIndEmailOk && IsField(m_archive, d.iNcEmail));
    EditNomeVis->setText(Q(d.NomeFArchivio7));
    EditFile->setText(Q(m_archive.NOME_ARCH7));
    EditNomeElem->setText(Q(d.NomeElementoArchivio7));
    RadioGroupCartella->SetItemIndex(std::clamp(d.TpGestCartInCampo, 0, 3));
    // Unchanged values and SetItemIndex may emit nothing, so a final call makes the view match the
    // loaded values.
    RefreshVisibility();
}

// Only hides or shows controls. Hidden controls keep their values, and StoreControls still saves
// them.
void TFormParArc::RefreshVisibility() {
    const bool duplicates = CheckBoxDuplIns->isChecked() || CheckBoxDuplFine->isChecked();
    LabelCampoDupl->setVisible(duplicates);
    ComboBoxCampoDupl->setVisible(duplicates);
    const bool code = CheckBoxCodAuto->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{LabelCampoCod, ComboBoxCampoCod, LabelLungCod, SpinEditLungCod})
        w->setVisible(code);
    const bool sorted = RadioGroupOrdina->ItemIndex() > 0;
    for (QWidget* w : std::initializer_list<QWidget*>{LabelOrd1, ComboBoxOrd1, LabelOrd2, ComboBoxOrd2, CheckBoxCrescente})
        w->setVisible(sorted);
    const bool days = CheckBoxScadenza->isChecked();
    SpinEditGg->setVisible(days);
    LabelGg->setVisible(days);
    GroupBoxSchede->setVisible(CheckBoxSchede->isChecked());
}

// Each combo index is turned back into a field number with +1, and each radio index is stored from
// the controls as they stand.
void TFormParArc::StoreControls() {
    // Only what the window shows: the barcode sequence, the photo and article-type flags and the
    // quick search keep their values.
    REC_DATILOC& d = m_archive.DAT;
    d.ContrDuplInserOk = CheckBoxDuplIns->isChecked();
    d.ContrDuplFinalOk = CheckBoxDuplFine->isChecked();
    d.CAMPO_EL_CONTR = ComboBoxCampoDupl->currentIndex() + 1;
    d.InserCodAutoOk = CheckBoxCodAuto->isChecked();
    d.NUMC_CODICE_AUT = ComboBoxCampoCod->currentIndex() + 1;
    d.LUNG_CODICE_AUT = SpinEditLungCod->value();
    d.ControllarePivaOk = CheckBoxPiva->isChecked();
    d.ControllareCFisOk = CheckBoxCFis->isChecked();
    d.AggiornareCapOk = CheckBoxCap->isChecked();
    // An unselected group, which has an index below zero, is stored as 0.
    d.TP_ORDINA_AUTO = std::max(RadioGroupOrdina->ItemIndex(), 0);
    d.N1CAMPO_ORDINA = ComboBoxOrd1->currentIndex() + 1;
    d.N2CAMPO_ORDINA = ComboBoxOrd2->currentIndex() + 1;
    d.ORDINA_CRESCENTE_OK = CheckBoxCrescente->isChecked();
    // Unlike the other groups, an unselected notes group leaves the previous value in place.
    if (RadioGroupNote->ItemIndex() >= 0) d.TpVisMessNote = RadioGroupNote->ItemIndex();
    d.GestNomiPagInsAnagOk = CheckBoxSchede->isChecked();
    for (size_t i = 0; i < 5; ++i) {
        d.NomiPagInsAnag[i + 1] = core::EditText(EditScheda[i]);
        d.VisPagInsAnagOk[i + 1] = CheckBoxScheda[i]->isChecked();
    }
    d.RicercaInversaOk = CheckBoxInversa->isChecked();
    d.NumElemRicerca = SpinEditNumElem->value();
    d.GestScadenzaOk = CheckBoxScadenza->isChecked();
    d.ggAvvisoScadenza = SpinEditGg->value();
    d.GestColoreOk = CheckBoxColore->isChecked();
    d.VisCommTabAnaOk = CheckBoxCommento->isChecked();
    // The current value only: the files keep the stored one.
    d.RicSoloLettNumAttOk = CheckBoxLettNum->isChecked();
    d.SegnErrIndEmailOk = CheckBoxEmail->isChecked();
    // Surrounding blanks are trimmed before the names are stored.
    d.NomeFArchivio7 = core::TrimBlanks(core::EditText(EditNomeVis));
    d.NomeElementoArchivio7 = core::TrimBlanks(core::EditText(EditNomeElem));
    d.TpGestCartInCampo = std::max(RadioGroupCartella->ItemIndex(), 0);
}

// Reads the controls into `DAT` first, so the save writes what was typed.
void TFormParArc::ConfirmAndSave() {
    StoreControls();
    const core::CommandFailure failure;
    bool saved = false;
    {
        // The shared options and this workstation's: both saved or neither.
        core::SettingsSave save;
        // Commit runs only when SaveArchiveOptions succeeded, because of the short-circuit `&&`.
        saved = SaveArchiveOptions(m_archive) && save.Commit();
    }
    if (!saved) {
        // What the program goes on with is what the disk holds; the window keeps what was typed.
        LoadLocalArchiveOptions(m_archive);
        return;
    }
    // The window closes only after the options are on disk.
    accept();
}

// Asks with "No" as the default and sets nothing on refusal. Otherwise the archive's parameters
// become the defaults and the controls are reloaded from them; nothing is written until "OK".
void TFormParArc::RestoreDefaults() {
    if (!core::AskYesNoDefaultNo("Confermi \"Ripristino\" parametri di default")) return;
    SetDefaultArchiveParameters(m_archive);
    LoadControls();
}

// Loads the tagged page into the panel only while "Aiuto" is checked.
void TFormParArc::ShowHelpTopic(int tag) {
    // A hidden pane keeps its page: it is loaded when the pane shows again and the mouse moves on.
    if (!CheckBoxHelp->isChecked()) return;
    printing::LoadFormHelpPage(RichEditInfo, true, kFormName, tag);
}

// Entering any control with a "helpTag" shows its page. A double click on the panel enlarges the
// page and is consumed, and every other event goes on to QDialog.
bool TFormParArc::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter) {
        const QVariant tag = watched->property("helpTag");
        if (tag.isValid()) ShowHelpTopic(tag.toInt());
    }
    if (event->type() == QEvent::MouseButtonDblClick && (watched == RichEditInfo || watched == RichEditInfo->viewport())) {
        core::EnlargeInfoPanelPage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Nothing opens when PrepareArchiveWindow refuses. The window's parent is the active window.
void EditArchiveParameters(RecArchivio* archive) {
    if (!PrepareArchiveWindow(archive, ParametersAccessModule, true)) return;
    TFormParArc window(*archive, QApplication::activeWindow());
    // "OK" saved the options before the window closed.
    (void)ExecLayoutWindow(window, nullptr);
}

}  // namespace archives
