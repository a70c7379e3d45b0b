#include "admin/ui/tform_cpxper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include "admin/backup.h"
#include "admin/restore.h"
#include "admin/ui/admin_entries.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/rich_text.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "documents/current_document.h"
#include "documents/numbering.h"
#include "platform/cp1252.h"

namespace admin {

namespace {

CpxPerTestDriver g_cpxperDriver;

using platform::Q;
using platform::S;

const char* const kSystemDataHint =
    "Riporta anche i dati dell'azienda (intestazione, banca, IBAN), le impostazioni "
    "e le preferenze del programma come erano al salvataggio";
const char* const kSystemDataLeftText =
    "Senza i \"Dati Sistema\" restano quelli di adesso: i dati dell'azienda "
    "(intestazione, banca, IBAN), le impostazioni e le preferenze del programma.";

int BackupLastDate(int n) {
    return n == 1 ? core::BackupFolder1LastDate : n == 2 ? core::BackupFolder2LastDate : core::BackupFolder3LastDate;
}

}  // namespace

void SetCpxPerTestDriver(CpxPerTestDriver driver) { g_cpxperDriver = std::move(driver); }

TFormCpxPer::TFormCpxPer(QWidget* parent) : AdminDialog("FormCpxPer", "utilita\\ripristina_archivi.html", parent) {
    setObjectName("TFormCpxPer");
    setWindowTitle("Importa e Ripristina Archivi");
    auto* main = new QVBoxLayout(this);

    RadioGroupModo = new core::RadioGroup(QString(), this);
    RadioGroupModo->setObjectName("RadioGroupModo");
    RadioGroupModo->SetItems({"Ripristina archivi", "Scambio dati fra programmi"});
    RadioGroupModo->SetColumns(2);
    main->addWidget(RadioGroupModo);

    auto* data = core::MakeGroup(this, "GroupBoxDati", " Dati da Ripristinare ");
    auto* dataLayout = new QVBoxLayout(data);
    CheckBoxTutti = core::MakeCheck(data, "CheckBoxTutti", "Ripristina tutti gli archivi");
    dataLayout->addWidget(CheckBoxTutti);
    CheckBoxSistema = core::MakeCheck(data, "CheckBoxSistema", "anche i \"Dati Sistema\"");
    CheckBoxSistema->setToolTip(Q(kSystemDataHint));
    dataLayout->addWidget(CheckBoxSistema);
    LabelSistema = core::MakeLabel(data, "LabelSistema", kSystemDataLeftText);
    LabelSistema->setWordWrap(true);
    dataLayout->addWidget(LabelSistema);
    PanelSistema = new QWidget(data);
    PanelSistema->setObjectName("PanelSistema");
    auto* systemRow = new QGridLayout(PanelSistema);
    systemRow->setContentsMargins(0, 0, 0, 0);
    systemRow->addWidget(new QLabel("Cartella dove leggere i \"Dati Sistema\"", PanelSistema), 0, 0, 1, 3);
    EditSistema = core::MakeEdit(PanelSistema, "EditSistema");
    BitBtnSistema = core::MakeButton(PanelSistema, "BitBtnSistema", "...");
    BitBtnStesso = core::MakeButton(PanelSistema, "BitBtnStesso", "Riporta lo stesso percorso");
    systemRow->addWidget(EditSistema, 1, 0);
    systemRow->addWidget(BitBtnSistema, 1, 1);
    systemRow->addWidget(BitBtnStesso, 1, 2);
    dataLayout->addWidget(PanelSistema);

    PanelDati = new QWidget(data);
    PanelDati->setObjectName("PanelDati");
    auto* grid = new QGridLayout(PanelDati);
    grid->setContentsMargins(0, 0, 0, 0);
    CheckBoxClienti = core::MakeCheck(PanelDati, "CheckBoxClienti", "Clienti");
    CheckBoxFatture = core::MakeCheck(PanelDati, "CheckBoxFatture", "Fatture");
    RadioButtonDieci = new QRadioButton("gli ultimi 10 anni", PanelDati);
    RadioButtonDieci->setObjectName("RadioButtonDieci");
    RadioButtonAnno = new QRadioButton("solo l'anno", PanelDati);
    RadioButtonAnno->setObjectName("RadioButtonAnno");
    SpinEditAnno = new QSpinBox(PanelDati);
    SpinEditAnno->setObjectName("SpinEditAnno");
    SpinEditAnno->setRange(0, 9999);
    LabelBollettario = new QLabel("Bollettario", PanelDati);
    ComboBoxSerie = new QComboBox(PanelDati);
    ComboBoxSerie->setObjectName("ComboBoxSerie");
    grid->addWidget(CheckBoxClienti, 0, 0);
    grid->addWidget(CheckBoxFatture, 1, 0);
    grid->addWidget(RadioButtonDieci, 1, 1);
    grid->addWidget(RadioButtonAnno, 2, 1);
    grid->addWidget(SpinEditAnno, 2, 2);
    grid->addWidget(LabelBollettario, 3, 1);
    grid->addWidget(ComboBoxSerie, 3, 2);
    dataLayout->addWidget(PanelDati);
    main->addWidget(data);

    auto* sourceBox = core::MakeGroup(this, "GroupBoxCartella", " Cartella da dove leggere gli Archivi  ");
    auto* sourceGrid = new QGridLayout(sourceBox);
    EditSorgente = core::MakeEdit(sourceBox, "EditSorgente");
    BitBtnSorgente = core::MakeButton(sourceBox, "BitBtnSorgente", "...");
    CheckBoxPrecedenti = core::MakeCheck(sourceBox, "CheckBoxPrecedenti", "Ripristina da precedenti salvataggi");
    sourceGrid->addWidget(EditSorgente, 0, 0, 1, 3);
    sourceGrid->addWidget(BitBtnSorgente, 0, 3);
    sourceGrid->addWidget(CheckBoxPrecedenti, 1, 0, 1, 4);
    for (int i = 0; i < 3; ++i) {
        BitBtnPrecedente[i] = core::MakeButton(sourceBox, qPrintable("BitBtnPrecedente" + QString::number(i + 1)), {});
        sourceGrid->addWidget(BitBtnPrecedente[i], 2, i);
        connect(BitBtnPrecedente[i], &QPushButton::clicked, this, [this, i] { UsePreviousBackup(i + 1); });
    }
    main->addWidget(sourceBox);
    LabelDestinazione = core::MakeLabel(this, "LabelDestinazione");
    main->addWidget(LabelDestinazione);
    MemoInfo = new QTextEdit(this);
    MemoInfo->setObjectName("MemoInfo");
    MemoInfo->setReadOnly(true);
    main->addWidget(MemoInfo, 1);

    auto* buttons = new QHBoxLayout;
    BitBtnHelp = core::MakeButton(this, "BitBtnHelp", "Guida");
    BitBtnDefault = core::MakeButton(this, "BitBtnDefault", "Default");
    BitBtnDefault->setToolTip("Salva i dati impostati come dati di default riproponendoli la volta successiva");
    BitBtnRipristina = core::MakeButton(this, "BitBtnRipristina", "Ripristina");
    BitBtnChiudi = core::MakeButton(this, "BitBtnChiudi", "Chiudi");
    buttons->addWidget(BitBtnHelp);
    buttons->addWidget(BitBtnDefault);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnRipristina);
    buttons->addWidget(BitBtnChiudi);
    main->addLayout(buttons);
    resize(640, 620);

    const auto update = [this] { UpdateRestoreControls(); };
    for (QCheckBox* c : {CheckBoxTutti, CheckBoxSistema, CheckBoxClienti, CheckBoxFatture, CheckBoxPrecedenti})
        connect(c, &QCheckBox::toggled, this, update);
    connect(RadioButtonDieci, &QRadioButton::toggled, this, update);
    connect(SpinEditAnno, &QSpinBox::valueChanged, this, update);
    connect(EditSorgente, &QLineEdit::textChanged, this, [this] {
        // The system data come from the set chosen, unless the user chose their folder apart.
        const std::string source = S(EditSorgente->text());
        const std::string system = S(EditSistema->text());
        if (core::IsBlank(system) || system == SameSystemFolder(m_followedSource))
            EditSistema->setText(Q(SameSystemFolder(source)));
        m_followedSource = source;
        UpdateRestoreControls();
    });
    RadioGroupModo->onChanged = [this](int) { ApplyRestoreMode(); };
    connect(BitBtnSorgente, &QPushButton::clicked, this, [this] {
        std::string chosen;
        core::ChooseFolder(S(EditSorgente->text()), "Selezionare la cartella da dove leggere i dati", chosen);
        EditSorgente->setText(Q(chosen));
    });
    connect(BitBtnSistema, &QPushButton::clicked, this, [this] {
        std::string chosen;
        core::ChooseFolder(S(EditSistema->text()), "Selezionare la cartella da dove leggere i \"Dati Sistema\"",
                           chosen);
        EditSistema->setText(Q(chosen));
    });
    connect(BitBtnStesso, &QPushButton::clicked, this,
            [this] { EditSistema->setText(Q(SameSystemFolder(S(EditSorgente->text())))); });
    connect(BitBtnDefault, &QPushButton::clicked, this, &TFormCpxPer::SaveRestoreOptions);
    connect(BitBtnHelp, &QPushButton::clicked, this, [] { core::ShowContextHelp("utilita\\ripristina_archivi.html"); });
    connect(BitBtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnRipristina, &QPushButton::clicked, this, [this] {
        m_confirmed = true;
        RunRestore();
        accept();
    });
    FillRestoreForm();
}

void TFormCpxPer::FillRestoreForm() {
    using namespace core;
    m_filling = true;
    LabelDestinazione->setText(Q("Destinazione: " + RestoreTargetFolder()));
    const std::string info = BuildHelpFolderPath("FormCpxPer_Ripr.rtf");
    if (FileExistsAt(info)) LoadRichTextFile(MemoInfo, info);
    // With no folder kept as the default, the newest set this company's backups left is where to start.
    EditSorgente->setText(Q(IsBlank(RestoreFolder1) ? NewestBackupSetFolder() : RestoreFolder1));
    // The system data folder kept with the source folder kept; with none, the one of the set proposed.
    m_followedSource = S(EditSorgente->text());
    const bool keptPair = !IsBlank(RestoreFolder1) && !IsBlank(RestoreFolder2);
    EditSistema->setText(Q(keptPair ? RestoreFolder2 : SameSystemFolder(m_followedSource)));
    // Restoring everything gives everything back: the company's data and settings unless the user unticks them.
    CheckBoxSistema->setChecked(true);
    SpinEditAnno->setValue(documents::CurrentDocumentYear);
    const RestoreOptions o = ParseRestoreOptions(RestoreText);
    m_exportAll = o.exportAll;
    CheckBoxClienti->setChecked(o.clients);
    CheckBoxFatture->setChecked(o.invoices);
    CheckBoxTutti->setChecked(o.all);
    RadioButtonAnno->setChecked(true);
    ComboBoxSerie->clear();
    ComboBoxSerie->addItem("Tutti");
    for (int i = 0; i <= documents::GetLastSeriesIndex(); ++i) ComboBoxSerie->addItem(Q(documents::GetSeriesName(i)));
    ComboBoxSerie->setCurrentIndex(o.series >= 0 && o.series < ComboBoxSerie->count() ? o.series : 0);
    for (int n = 1; n <= 3; ++n) {
        std::string caption = "n. " + std::to_string(n);
        if (BackupLastDate(n) >= 101) caption += " del " + DateKey35ToText(BackupLastDate(n));
        BitBtnPrecedente[n - 1]->setText(Q(caption));
    }
    RadioGroupModo->SetItemIndex(0);
    m_filling = false;
    ApplyRestoreMode();
}

void TFormCpxPer::ApplyRestoreMode() {
    if (m_filling) return;
    const bool restore = RadioGroupModo->ItemIndex() != 1;
    CheckBoxTutti->setEnabled(restore);
    CheckBoxPrecedenti->setEnabled(restore);
    CheckBoxSistema->setEnabled(restore);
    if (!restore) {
        CheckBoxTutti->setChecked(true);
        CheckBoxSistema->setChecked(true);
        CheckBoxPrecedenti->setChecked(false);
        EditSorgente->setText(Q(DefaultExchangeFolder()));
        EditSistema->setText(Q(DefaultExchangeFolder()));
    }
    UpdateRestoreControls();
}

void TFormCpxPer::UpdateRestoreControls() {
    if (m_filling) return;
    const bool all = CheckBoxTutti->isChecked();
    const bool invoices = CheckBoxFatture->isChecked();
    BitBtnRipristina->setEnabled(!core::TrimBlanks(S(EditSorgente->text())).empty() && SpinEditAnno->value() >= 1 &&
                                 (CheckBoxClienti->isChecked() || invoices || all));
    PanelDati->setVisible(!all);
    RadioButtonDieci->setVisible(invoices);
    RadioButtonAnno->setVisible(invoices);
    SpinEditAnno->setVisible(invoices && !RadioButtonDieci->isChecked());
    LabelBollettario->setVisible(invoices);
    ComboBoxSerie->setVisible(invoices);
    CheckBoxSistema->setVisible(all);
    PanelSistema->setVisible(all && CheckBoxSistema->isChecked());
    LabelSistema->setVisible(all && !CheckBoxSistema->isChecked());
    for (QPushButton* b : BitBtnPrecedente) b->setVisible(CheckBoxPrecedenti->isChecked());
}

void TFormCpxPer::UsePreviousBackup(int n) { EditSorgente->setText(Q(BackupTargetFolder(n))); }

void TFormCpxPer::SaveRestoreOptions() {
    RestoreOptions o;
    o.clients = CheckBoxClienti->isChecked();
    o.invoices = CheckBoxFatture->isChecked();
    o.all = CheckBoxTutti->isChecked();
    o.series = ComboBoxSerie->currentIndex() < 0 ? 0 : ComboBoxSerie->currentIndex();
    o.exportAll = m_exportAll;
    core::RestoreText = FormatRestoreOptions(o);
    if (m_refused) return;
    core::RestoreFolder1 = S(EditSorgente->text());
    core::RestoreFolder2 = S(EditSistema->text());
}

void TFormCpxPer::RunRestore() {
    MemoInfo->clear();
    MemoInfo->append(windowTitle());
    core::ShowWait(S(windowTitle()));
    RestoreRequest request;
    request.source = S(EditSorgente->text());
    request.systemFolder = S(EditSistema->text());
    request.options.clients = CheckBoxClienti->isChecked();
    request.options.invoices = CheckBoxFatture->isChecked();
    request.options.all = CheckBoxTutti->isChecked();
    request.options.series = ComboBoxSerie->currentIndex() < 0 ? 0 : ComboBoxSerie->currentIndex();
    request.lastTenYears = RadioButtonDieci->isChecked();
    request.year = SpinEditAnno->value();
    request.systemData = CheckBoxTutti->isChecked() && CheckBoxSistema->isChecked();
    const RestoreResult result =
        RunRestoreCopy(request, [this](const std::string& line) { MemoInfo->append(Q(line)); });
    m_dataChanged = result.dataChanged;
    m_refused = result.failed;
    core::HideWait();
    SaveRestoreOptions();
    if (result.items > 0) {
        core::ShowInfo("Copia Dati terminata");
    } else if (!result.failed) {
        core::ShowWarningT("Dati non trovati");
    }
}

bool RestoreArchives() {
    using namespace core;
    LoadUsersFile();
    // What refuses the restore is told before the user is asked to give up the present data.
    if (OtherWorkstationsConnected() || !CheckModuleAccess(4, true, true)) return false;
    if (!AskYesNoDefaultNo("Attenzione! Il ripristino degli archivi comporta la cancellazione degli attuali dati "
                           "del programma. Continuo."))
        return false;
    documents::DocumentContext context;
    documents::SaveDocumentContext(context);
    TFormCpxPer window;
    if (g_cpxperDriver)
        g_cpxperDriver(window);
    else
        window.exec();
    documents::RestoreDocumentContext(context);
    window.SaveRestoreOptions();
    if (!window.Confirmed() || !window.DataChanged()) return false;
    // Nothing of this run may be saved over what came back: the program closes, and its next start
    // works with the restored data.
    ShowInfo("Il programma ora si chiude: riavviarlo per lavorare con i dati ripristinati.");
    return true;
}

}  // namespace admin
