/*
 * Runs a dialog that takes a document or index file through digital signing, sending by certified
 * mail, or opening a time-stamp link, each done through an external program or a web link chosen
 * in the settings boxes. OpenSignSendLauncher builds the window for a mode; Prepare loads the
 * saved launcher settings into the boxes, fills the file names and picks the starting page, and
 * Refresh then derives titles, captions, visibility and enablement from the mode, m_signing,
 * m_highest and the current box contents. Sign and Send launch the chosen tool and enable the
 * archive or mark button; ArchiveSigned and MarkSent record the outcome and set m_result.
 * m_refreshing keeps the signals that fire while widgets are changed in code from re-entering
 * Refresh or moving the step state. Settings change only after an "Abilita modifiche" click and
 * are written by "Salva modifiche".
 */
#include "einvoice/ui/tform_f23xml.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/rich_text.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "documents/current_document.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/year_folder.h"
#include "einvoice/ui/lifecycle_files.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/einvoice_widgets.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"

namespace einvoice {

// Name of the index file handled in modes 4 and 5: mode 4 shows it as the file to sign and passes
// it to the signing program, and both modes put it in the window title.
std::string LauncherIndexFileName;

namespace {

// Driver handed to RunWindow by OpenSignSendLauncher; it stays empty unless SetF23XmlTestDriver
// stores one.
std::function<void(TFormF23Xml&)> g_f23xmlDriver;


// Both radio buttons of a pair may be off (a settings file with both lines empty).
void SetPair(QButtonGroup* group, QRadioButton* program, QRadioButton* link, bool byProgram, bool byLink) {
    // An exclusive group ignores setChecked(false) on its checked button, so exclusivity is
    // dropped while both states are set. If both flags are true the program wins: byProgram=true,
    // byLink=true leaves program checked and link unchecked.
    group->setExclusive(false);
    program->setChecked(byProgram);
    link->setChecked(byLink && !byProgram);
    group->setExclusive(true);
}

// A titled group box paired with the vertical layout that fills it.
struct SettingsBox {
    QGroupBox* box;
    QVBoxLayout* layout;
};

// The layout is created with the box as its parent, so it is installed on the box and owned by it.
SettingsBox NewSettingsBox(QWidget* parent, const char* name, const std::string& title) {
    auto* box = core::MakeGroup(parent, name, title);
    return {box, new QVBoxLayout(box)};
}

// Widget pointers of one step page, returned by BuildToolPage and copied into the dialog's
// numbered members.
struct ToolPage {
    QLabel *doc, *fileLabel;
    QLineEdit* file;
    QPushButton* copy;
    QRadioButton *program, *link;
    QLineEdit *path, *address;
    QPushButton *chooser, *enable, *save;
};

// A page of one step: the document, the file the step is about, and the tool (program or link).
ToolPage BuildToolPage(QWidget* page, const std::string& n, const std::string& fileCaption,
                       const std::string& settingsTitle) {
    // Object names get the page number appended, so with n="2" "Label_doc" becomes "Label_doc2",
    // the same name as the member that receives the widget.
    const auto name = [&n](const char* base) { return std::string(base) + n; };
    ToolPage t{};
    auto* p = new QVBoxLayout(page);
    t.doc = core::MakeLabel(page, name("Label_doc").c_str(), "");
    p->addWidget(t.doc);
    SettingsBox file = NewSettingsBox(page, name("GroupBox_nf").c_str(), "");
    t.fileLabel = core::MakeLabel(file.box, name("Label_nf").c_str(), fileCaption);
    t.file = core::MakeEdit(file.box, name("Edit_nf").c_str());
    // The file name is only shown; the copy button next to it puts it on the clipboard.
    t.file->setReadOnly(true);
    t.copy = core::MakeNonDefaultButton(file.box, name("Button_copy").c_str(), "copia");
    auto* row = new QHBoxLayout;
    row->addWidget(t.fileLabel);
    row->addWidget(t.file, 1);
    row->addWidget(t.copy);
    file.layout->addLayout(row);
    p->addWidget(file.box);
    SettingsBox set = NewSettingsBox(page, name("GroupBox_set").c_str(), settingsTitle);
    t.program = NewRadio(set.box, name("RadioButton_pgm").c_str(), "Il programma");
    t.link = NewRadio(set.box, name("RadioButton_link").c_str(), "Il link");
    t.path = core::MakeEdit(set.box, name("Edit_pgm").c_str());
    t.address = core::MakeEdit(set.box, name("Edit_link").c_str());
    t.chooser = core::MakeNonDefaultButton(set.box, name("BitBtn_Sel").c_str(), "...", "Sceglie il programma");
    t.enable = core::MakeNonDefaultButton(set.box, name("Button_Ab").c_str(), "Abilita modifiche");
    t.save = core::MakeNonDefaultButton(set.box, name("Button_Sav").c_str(), "Salva modifiche");
    auto* r1 = new QHBoxLayout;
    r1->addWidget(t.program);
    r1->addWidget(t.path, 1);
    r1->addWidget(t.chooser);
    auto* r2 = new QHBoxLayout;
    r2->addWidget(t.link);
    r2->addWidget(t.address, 1);
    auto* r3 = new QHBoxLayout;
    r3->addStretch(1);
    r3->addWidget(t.enable);
    r3->addWidget(t.save);
    set.layout->addLayout(r1);
    set.layout->addLayout(r2);
    set.layout->addLayout(r3);
    p->addWidget(set.box);
    p->addStretch(1);
    return t;
}

}  // namespace

void SetF23XmlTestDriver(std::function<void(TFormF23Xml&)> driver) { g_f23xmlDriver = std::move(driver); }

TFormF23Xml::TFormF23Xml(int mode, QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame::Placed("FormF23Xml").Help([this] { Button_Help->click(); })),
      m_mode(mode) {
    setObjectName("TFormF23Xml");
    auto* v = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    v->addWidget(PageControl1);
    // The pages are created without a parent; addTab reparents them into the tab widget.
    TabSheet_Fs2 = new QWidget;
    TabSheet_Fs2->setObjectName("TabSheet_Fs2");
    TabSheet_Fs3 = new QWidget;
    TabSheet_Fs3->setObjectName("TabSheet_Fs3");
    TabSheet_Fs5 = new QWidget;
    TabSheet_Fs5->setObjectName("TabSheet_Fs5");
    PageControl1->addTab(TabSheet_Fs2, "Fase 2 - Firma digitale");
    PageControl1->addTab(TabSheet_Fs3, "Fase 3 - Invio tramite pec");
    PageControl1->addTab(TabSheet_Fs5, "Fase 5 - Marcatura Temporale");

    // Signing and sending pages: the same boxes, numbered 2 and 3.
    const ToolPage sign = BuildToolPage(TabSheet_Fs2, "2", "File Xml da firmare", " Per la firma digitale utilizzare ");
    Label_doc2 = sign.doc;
    Label_nf2 = sign.fileLabel;
    Edit_nf2 = sign.file;
    Button_copy2 = sign.copy;
    RadioButton_pgm2 = sign.program;
    RadioButton_link2 = sign.link;
    Edit_pgm2 = sign.path;
    Edit_link2 = sign.address;
    BitBtn_Sel2 = sign.chooser;
    Button_Ab2 = sign.enable;
    Button_Sav2 = sign.save;
    const ToolPage send = BuildToolPage(TabSheet_Fs3, "3", "Documento firmato", " Per l'invio tramite pec utilizzare ");
    Label_doc3 = send.doc;
    Label_nf3 = send.fileLabel;
    Edit_nf3 = send.file;
    Button_copy3 = send.copy;
    RadioButton_pgm3 = send.program;
    RadioButton_link3 = send.link;
    Edit_pgm3 = send.path;
    Edit_link3 = send.address;
    BitBtn_Sel3 = send.chooser;
    Button_Ab3 = send.enable;
    Button_Sav3 = send.save;
    // Time-stamp page.
    {
        auto* p = new QVBoxLayout(TabSheet_Fs5);
        SettingsBox set = NewSettingsBox(TabSheet_Fs5, "GroupBox_set5", " Per la marcatura temporale utilizzare ");
        RadioButton_link5 = NewRadio(set.box, "RadioButton_link5", "Il link");
        Edit_link5 = core::MakeEdit(set.box, "Edit_link5");
        Button_Ab5 = core::MakeNonDefaultButton(set.box, "Button_Ab5", "Abilita modifiche");
        Button_Sav5 = core::MakeNonDefaultButton(set.box, "Button_Sav5", "Salva modifiche");
        auto* r1 = new QHBoxLayout;
        r1->addWidget(RadioButton_link5);
        r1->addWidget(Edit_link5, 1);
        auto* r2 = new QHBoxLayout;
        r2->addStretch(1);
        r2->addWidget(Button_Ab5);
        r2->addWidget(Button_Sav5);
        set.layout->addLayout(r1);
        set.layout->addLayout(r2);
        p->addWidget(set.box);
        p->addStretch(1);
    }
    // Each step's program and link radios share an exclusive group so at most one is chosen from
    // the UI; the time-stamp page has a single radio and no group.
    m_group2 = new QButtonGroup(this);
    m_group2->addButton(RadioButton_pgm2);
    m_group2->addButton(RadioButton_link2);
    m_group3 = new QButtonGroup(this);
    m_group3->addButton(RadioButton_pgm3);
    m_group3->addButton(RadioButton_link3);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setReadOnly(true);
    RichEdit1->setMinimumHeight(110);
    v->addWidget(RichEdit1, 1);
    CheckBox_mod = core::MakeCheck(this, "CheckBox_mod", "Modifica parametri");
    // The hidden check box holds the editing flag: SetEditing writes it and Refresh reads it to
    // decide what can be edited.
    CheckBox_mod->hide();

    auto* bar = new QHBoxLayout;
    v->addLayout(bar);
    Button_Esegui2 = core::MakeNonDefaultButton(this, "Button_Esegui2", "Apri programma per la Firma digitale");
    Button_Esegui3 = core::MakeNonDefaultButton(this, "Button_Esegui3", "Apri gestore di posta elettronica certificata");
    Button_Esegui5 = core::MakeNonDefaultButton(this, "Button_Esegui5", "Apri link per Marcatura Temporale");
    Button_Arch2 = core::MakeNonDefaultButton(this, "Button_Arch2", "Archivia documento firmato");
    Button_Arch3 = core::MakeNonDefaultButton(this, "Button_Arch3", "Contrassegna come inviato");
    Button_Pec = core::MakeNonDefaultButton(this, "Button_Pec", "Fase 3 - Invio tramite pec");
    Button_Arch = core::MakeNonDefaultButton(this, "Button_Arch", "Visualizza");
    BitBtn3_Cart = core::MakeNonDefaultButton(this, "BitBtn3_Cart", "Cartella");
    Button_Help = core::MakeNonDefaultButton(this, "Button_Help", "Guida");
    Button_Chiudi = core::MakeNonDefaultButton(this, "Button_Chiudi", "Chiudi");
    for (QPushButton* b : {Button_Esegui2, Button_Esegui3, Button_Esegui5, Button_Arch2, Button_Arch3, Button_Pec,
                           Button_Arch, BitBtn3_Cart})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(Button_Help);
    bar->addWidget(Button_Chiudi);

    // Any change to a radio or a tool box re-runs Refresh, so the run buttons enable as soon as
    // the unsaved boxes describe a configured tool.
    for (QRadioButton* r :
         {RadioButton_pgm2, RadioButton_link2, RadioButton_pgm3, RadioButton_link3, RadioButton_link5})
        connect(r, &QRadioButton::toggled, this, [this] { Refresh(); });
    for (QLineEdit* e : {Edit_pgm2, Edit_link2, Edit_pgm3, Edit_link3, Edit_link5})
        connect(e, &QLineEdit::textChanged, this, [this] { Refresh(); });
    // Tab changes made in code (Prepare sets m_refreshing around them) leave the step state alone.
    // Moving to the sending page also raises m_highest to at least 3, which hides Button_Pec; the
    // time-stamp page leaves m_signing as it is.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (m_refreshing) return;
        if (PageControl1->currentWidget() == TabSheet_Fs2) {
            m_signing = true;
        } else if (PageControl1->currentWidget() == TabSheet_Fs3) {
            m_signing = false;
            m_highest = std::max(m_highest, 3);
        }
        Refresh();
    });
    connect(Button_Esegui2, &QPushButton::clicked, this, [this] { Sign(); });
    connect(Button_Arch2, &QPushButton::clicked, this, [this] { ArchiveSigned(); });
    // m_highest is set before switching so the tab-change handler and Refresh already see step 3
    // and hide this button.
    connect(Button_Pec, &QPushButton::clicked, this, [this] {
        m_highest = 3;
        PageControl1->setCurrentWidget(TabSheet_Fs3);
    });
    connect(Button_Esegui3, &QPushButton::clicked, this, [this] { Send(); });
    connect(Button_Arch3, &QPushButton::clicked, this, [this] { MarkSent(); });
    connect(Button_Esegui5, &QPushButton::clicked, this, [this] { OpenLauncherLink(EditText(Edit_link5)); });
    connect(Button_Arch, &QPushButton::clicked, this, [] { EditEInvoiceLifecycle(false, nullptr); });
    connect(BitBtn3_Cart, &QPushButton::clicked, this, [] { core::ExploreFolder(ConservationYearFolder); });
    for (QPushButton* b : {Button_Ab2, Button_Ab3, Button_Ab5})
        connect(b, &QPushButton::clicked, this, [this] { SetEditing(true); });
    for (QPushButton* b : {Button_Sav2, Button_Sav3, Button_Sav5})
        connect(b, &QPushButton::clicked, this, [this] { SaveSettings(); });
    // The dialog starts from the edit's current text in the program folder; the edit changes only
    // when the dialog reports success and a name was picked, so cancelling keeps the old path.
    const auto choose = [this](QLineEdit* edit, const char* title) {
        if (core::ChooseFileToOpen(title, EditText(edit), core::ProgramFolder, "", "") &&
            !core::LastChosenFileName.empty())
            edit->setText(Q(core::LastChosenFileName));
    };
    connect(BitBtn_Sel2, &QPushButton::clicked, this,
            [this, choose] { choose(Edit_pgm2, "Programma da utilizzare per la firma digitale"); });
    connect(BitBtn_Sel3, &QPushButton::clicked, this,
            [this, choose] { choose(Edit_pgm3, "Programma di posta elettronica"); });
    // Copies the shown file name, e.g. the XML path to be signed, for pasting into the external
    // tool.
    connect(Button_copy2, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(Edit_nf2->text()); });
    connect(Button_copy3, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(Edit_nf3->text()); });
    connect(Button_Help, &QPushButton::clicked, this, [this] { core::ShowContextHelp(HelpPage()); });
    connect(Button_Chiudi, &QPushButton::clicked, this, [this] { close(); });
}

// The guard is saved and restored rather than cleared, so the toggled and textChanged signals
// fired here never refresh halfway, and a caller already inside a guarded section keeps its guard.
void TFormF23Xml::ApplySettings(const LauncherSettings& s) {
    const bool refreshing = m_refreshing;
    m_refreshing = true;
    SetPair(m_group2, RadioButton_pgm2, RadioButton_link2, s.signByProgram, s.signByLink);
    SetPair(m_group3, RadioButton_pgm3, RadioButton_link3, s.sendByProgram, s.sendByLink);
    // A lone auto-exclusive radio ignores setChecked(false) once checked; turning that off lets
    // stampByLink=false clear it.
    RadioButton_link5->setAutoExclusive(false);
    RadioButton_link5->setChecked(s.stampByLink);
    Edit_pgm2->setText(Q(s.signProgram));
    Edit_link2->setText(Q(s.signLink));
    Edit_pgm3->setText(Q(s.mailProgram));
    Edit_link3->setText(Q(s.sendLink));
    Edit_link5->setText(Q(s.stampLink));
    m_refreshing = refreshing;
}

// Reads the current, possibly unsaved, box state; Refresh and the launch methods use this rather
// than the stored settings.
LauncherSettings TFormF23Xml::SettingsFromBoxes() const {
    LauncherSettings s;
    s.signByProgram = RadioButton_pgm2->isChecked();
    s.signByLink = RadioButton_link2->isChecked();
    s.sendByProgram = RadioButton_pgm3->isChecked();
    s.sendByLink = RadioButton_link3->isChecked();
    s.signProgram = EditText(Edit_pgm2);
    s.signLink = EditText(Edit_link2);
    s.mailProgram = EditText(Edit_pgm3);
    s.sendLink = EditText(Edit_link3);
    s.stampByLink = RadioButton_link5->isChecked();
    s.stampLink = EditText(Edit_link5);
    return s;
}

// Editing on shows the save buttons and enables the radios and edits; editing off shows the enable
// buttons and locks them.
void TFormF23Xml::SetEditing(bool editing) {
    CheckBox_mod->setChecked(editing);
    Refresh();
}

void TFormF23Xml::SaveSettings() {
    // Editing ends only when the write succeeds; on failure the boxes stay editable with the
    // user's values.
    if (WriteLauncherSettings(SettingsFromBoxes())) SetEditing(false);
}

// Modes 1, 3 and 4 start on signing; modes 2 and 5 start on the sending or time-stamp step.
// Settings are applied before the first Refresh so the run buttons' enablement reflects them.
void TFormF23Xml::Prepare() {
    PrepareConservationYearFolder();
    ApplySettings(ReadLauncherSettings());
    m_signing = m_mode == 1 || m_mode == 3 || m_mode == 4;
    // Only the document modes 1 to 3 build the label: " N." plus number and series suffix, " Anno
    // " plus the year, " di " plus the trimmed customer names; other modes keep the label already
    // in m_label.
    if (m_mode >= 1 && m_mode <= 3) {
        const auto& h = documents::CurrentDocumentHeader.REC;
        m_label = " N." + documents::GetDocumentNumberText() + documents::GetSeriesNumberSuffix() + " Anno " +
                  std::to_string(documents::CurrentDocumentYear) + " di " +
                  core::TrimBlanks(h.DestFattNom1 + " " + h.DestFattNom2);
    }
    // Mode 4 shows the index file; the other modes clear the box and, for modes 1 to 3, fill it
    // with the emission path further down.
    if (m_mode == 4) {
        Label_nf2->setText("Nome file Indice");
        Edit_nf2->setText(Q(LauncherIndexFileName));
    } else {
        Label_nf2->setText("File Xml da firmare");
        Edit_nf2->clear();
    }
    Edit_nf3->clear();
    // For document modes the emission path and the signed-file path overwrite both file boxes.
    if (m_mode >= 1 && m_mode <= 3) {
        std::string emission, signedFile;
        GetEmissionAndSignedFilePaths(emission, signedFile);
        Edit_nf2->setText(Q(emission));
        Edit_nf3->setText(Q(signedFile));
    }
    Label_doc2->setText(Q("Documento " + m_label));
    Label_doc3->setText(Label_doc2->text());
    Label_doc2->setVisible(m_mode == 1 || m_mode == 3);
    Label_doc3->setVisible(m_mode == 1 || m_mode == 3);
    // The archive and mark buttons stay disabled until Sign or Send has been run in this session.
    Button_Arch2->setEnabled(false);
    Button_Arch3->setEnabled(false);
    // Only mode 3 goes from one page to the other; the time-stamp tab is never offered.
    PageControl1->tabBar()->setVisible(m_mode == 3);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet_Fs5), false);
    // This first Refresh computes the run buttons' enablement; if the starting step's tool is not
    // configured, editing is switched on so the user can set it, except in mode 5.
    Refresh();
    const bool configured = m_signing ? Button_Esegui2->isEnabled() : Button_Esegui3->isEnabled();
    if (m_mode != 5 && !configured) SetEditing(true);
    // The guard keeps the currentChanged handler from changing m_signing or m_highest while the
    // starting page is selected; the last Refresh then runs with the final page.
    m_refreshing = true;
    PageControl1->setCurrentWidget(m_signing ? TabSheet_Fs2 : m_mode == 5 ? TabSheet_Fs5 : TabSheet_Fs3);
    m_refreshing = false;
    Refresh();
}

std::string TFormF23Xml::HelpPage() const {
    // The help page follows the step: signing help when m_signing is set, PEC sending help
    // otherwise.
    return m_signing ? "vendite\\firma_digitale.html" : "vendite\\invio_pec.html";
}

void TFormF23Xml::Refresh() {
    // Re-entrant calls return at once, since the changes below fire the toggled and textChanged
    // signals wired to Refresh.
    if (m_refreshing) return;
    m_refreshing = true;
    const LauncherSettings s = SettingsFromBoxes();
    // Picks the information text: mode 4 gives 3, mode 5 gives 4, otherwise 1 when signing and 2
    // when sending, so signing in mode 1 loads "FormF23Xml01.rtf"; a missing file leaves the panel
    // empty.
    const int info = m_mode == 4 ? 3 : m_mode == 5 ? 4 : m_signing ? 1 : 2;
    const std::string infoFile = core::BuildHelpFolderPath("FormF23Xml0" + std::to_string(info) + ".rtf");
    RichEdit1->clear();
    if (platform::FileExists(infoFile)) core::LoadRichTextFile(RichEdit1, infoFile);

    if (m_signing) {
        setWindowTitle(Q(m_mode == 4 ? "Firma digitale del'Indice PdA " + LauncherIndexFileName
                                     : "Fase 2 - Firma digitale del documento Xml" + m_label));
        // Enablement follows the unsaved boxes through SigningConfigured; the caption and tooltip
        // say whether a program opens or a site is visited.
        Button_Esegui2->setEnabled(s.SigningConfigured());
        const bool program = RadioButton_pgm2->isChecked();
        Button_Esegui2->setText(program ? "Apri programma per la Firma digitale"
                                        : "Collegati al sito per la Firma digitale");
        Button_Esegui2->setToolTip(
            program ? "Apre il programma associato per effettuare la Firma digitale del documento"
                    : "Consente di collegarsi al sito per effettuare la Firma digitale del documento");
    } else {
        setWindowTitle(Q(m_mode == 5 ? "Fase 5 - Marcatura Temporale del'Indice PdA " + LauncherIndexFileName
                                     : "Fase 3 - Trasmissione al SdI del documento" + m_label));
        // Both run buttons are enabled here; the visibility rules below show only the one for the
        // current mode.
        Button_Esegui3->setEnabled(s.SendingConfigured());
        Button_Esegui5->setEnabled(s.StampConfigured());
    }
    const bool docModes = m_mode >= 1 && m_mode <= 3;
    Button_Help->setVisible(docModes);
    Button_Esegui2->setVisible(m_signing && m_mode != 5);
    Button_Esegui3->setVisible(!m_signing && m_mode != 5);
    Button_Esegui5->setVisible(m_mode == 5);
    Button_Arch2->setVisible(m_signing && docModes);
    Button_Arch3->setVisible(!m_signing && docModes);
    // Button_Pec appears only in mode 3 once m_highest is exactly 2, i.e. after archiving the
    // signed file and before reaching the sending page; Button_Arch is shown in document modes
    // only while Button_Pec is hidden.
    Button_Pec->setVisible(m_mode == 3 && m_highest == 2);
    Button_Arch->setVisible(docModes && Button_Pec->isHidden());
    BitBtn3_Cart->setVisible(true);
    // Each file box's caption and copy button hide when the box is empty.
    Button_copy2->setVisible(!Edit_nf2->text().isEmpty());
    Label_nf2->setVisible(!Edit_nf2->text().isEmpty());
    Button_copy3->setVisible(!Edit_nf3->text().isEmpty());
    Label_nf3->setVisible(!Edit_nf3->text().isEmpty());

    const bool editing = CheckBox_mod->isChecked();
    // Each tool's edit shows only beside its checked radio. Outside editing the unchecked radio is
    // hidden and all four widgets are disabled, so only the chosen tool is shown; with neither
    // radio checked, nothing of the pair is visible. The chooser shows only while editing with the
    // program chosen.
    const auto pair = [editing](QRadioButton* program, QRadioButton* link, QLineEdit* path, QLineEdit* address,
                                QPushButton* chooser) {
        path->setVisible(program->isChecked());
        address->setVisible(link->isChecked());
        if (chooser) chooser->setVisible(program->isChecked() && editing);
        for (QWidget* w : {static_cast<QWidget*>(program), static_cast<QWidget*>(link), static_cast<QWidget*>(path),
                           static_cast<QWidget*>(address)})
            w->setEnabled(editing);
        program->setVisible(editing || program->isChecked());
        link->setVisible(editing || link->isChecked());
    };
    pair(RadioButton_pgm2, RadioButton_link2, Edit_pgm2, Edit_link2, BitBtn_Sel2);
    pair(RadioButton_pgm3, RadioButton_link3, Edit_pgm3, Edit_link3, BitBtn_Sel3);
    // The time-stamp link box shows when its radio is checked or while editing.
    Edit_link5->setVisible(RadioButton_link5->isChecked() || editing);
    RadioButton_link5->setEnabled(editing);
    Edit_link5->setEnabled(editing);
    // The enable buttons and the save buttons of all three pages are never shown together.
    for (QPushButton* b : {Button_Ab2, Button_Ab3, Button_Ab5}) b->setVisible(!editing);
    for (QPushButton* b : {Button_Sav2, Button_Sav3, Button_Sav5}) b->setVisible(editing);
    m_refreshing = false;
}

// Mode 4 signs the index file; other modes fetch the emission path and keep the record path in
// m_recordPath, which ArchiveSigned needs.
void TFormF23Xml::Sign() {
    std::string file;
    if (m_mode == 4) {
        file = LauncherIndexFileName;
    } else {
        std::string record;
        GetEmissionFilePath(file, record);
        m_recordPath = record;
    }
    Edit_nf2->setText(Q(file));
    const LauncherSettings s = SettingsFromBoxes();
    // A program launch needs a file and reports an error when it is blank; a link opens whether or
    // not a file exists. If neither option is usable nothing is launched.
    if (RadioButton_pgm2->isChecked() && core::IsNotBlank(s.signProgram)) {
        if (core::IsBlank(file)) core::ShowErrorT("Manca il file da firmare: creare prima il documento Xml");
        else StartLauncherProgram(LauncherProgram::Signing, s.signProgram, {file});
    } else if (RadioButton_link2->isChecked() && core::IsNotBlank(s.signLink)) {
        OpenLauncherLink(s.signLink);
    }
    // Archiving is unlocked after any attempt, since only the user knows whether signing
    // succeeded.
    Button_Arch2->setEnabled(true);
    Refresh();
}

void TFormF23Xml::ArchiveSigned() {
    std::string signedFile;
    // A cancelled or failed choice returns with no state change.
    if (!ChooseAndRecordSignedFile(m_recordPath, signedFile)) return;
    core::ShowInfo("Fase 2 - Archiviazione documento firmato conclusa");
    m_result = true;
    Edit_nf3->setText(Q(signedFile));
    // Raising m_highest to 2 makes Button_Pec visible in mode 3 unless the sending page was
    // already reached (m_highest 3).
    m_highest = std::max(m_highest, 2);
    Refresh();
}

void TFormF23Xml::Send() {
    const LauncherSettings s = SettingsFromBoxes();
    // The mail program is started with no file arguments; the user attaches the signed file, whose
    // name the copy button can supply.
    if (RadioButton_pgm3->isChecked() && core::IsNotBlank(s.mailProgram))
        StartLauncherProgram(LauncherProgram::Mail, s.mailProgram, {});
    else if (RadioButton_link3->isChecked() && core::IsNotBlank(s.sendLink))
        OpenLauncherLink(s.sendLink);
    // Marking as sent is unlocked after any attempt, and m_highest moves to step 3 so Button_Pec
    // hides.
    Button_Arch3->setEnabled(true);
    m_highest = std::max(m_highest, 3);
    Refresh();
}

void TFormF23Xml::MarkSent() {
    // The transmission is recorded only after an explicit confirmation; the question defaults to
    // no.
    if (!core::AskYesNoDefaultNo("Confermi che l\x92invio tramite pec \xE8 stato eseguito correttamente")) return;
    RecordTransmission();
    m_result = true;
    core::ShowInfo("La Fase 3, relativa alla Trasmissione del documento, \xE8 stata aggiornata");
}

// The window lives on the stack; Prepare must run before RunWindow so the boxes, page and buttons
// are set when it is shown, and Result() is read after RunWindow returns.
bool OpenSignSendLauncher(int mode) {
    TFormF23Xml window(mode);
    window.Prepare();
    RunWindow(window, g_f23xmlDriver);
    return window.Result();
}

}  // namespace einvoice
