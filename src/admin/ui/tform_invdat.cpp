#include "admin/ui/tform_invdat.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "admin/support_folder.h"
#include "admin/ui/admin_entries.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "documents/current_document.h"
#include "platform/cp1252.h"

namespace admin {

namespace {

InvDatTestDriver g_invdatDriver;

using platform::Q;

// The address of the fourth instruction: the support service's mailbox.
constexpr const char* kSupportAddress = "assistenza@brevoria.it";

}  // namespace

void SetInvDatTestDriver(InvDatTestDriver driver) { g_invdatDriver = std::move(driver); }

TFormInvDat::TFormInvDat(QWidget* parent) : AdminDialog("FormInvDat", "utilita\\invio_dati_assistenza.html", parent) {
    setObjectName("TFormInvDat");
    setWindowTitle("Creazione Cartella Dati per invio in Assistenza");
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    CheckBoxTutti = core::MakeCheck(this, "CheckBoxTutti", "Copia tutti gli archivi del programma");
    left->addWidget(CheckBoxTutti);
    auto* group = core::MakeGroup(this, "GroupBoxDati", " Dati da Copiare ");
    GroupBoxDati = group;
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel("Anagrafica", group), 0, 0);
    CheckBoxClienti = core::MakeCheck(group, "CheckBoxClienti", "Clienti");
    grid->addWidget(CheckBoxClienti, 1, 0);
    grid->addWidget(new QLabel("Documenti", group), 2, 0);
    CheckBoxFatture = core::MakeCheck(group, "CheckBoxFatture", "Fatture");
    grid->addWidget(CheckBoxFatture, 3, 0);
    LabelAnno = new QLabel("Anno", group);
    SpinEditAnno = new QSpinBox(group);
    SpinEditAnno->setObjectName("SpinEditAnno");
    SpinEditAnno->setRange(0, 9999);
    grid->addWidget(LabelAnno, 3, 1);
    grid->addWidget(SpinEditAnno, 3, 2);
    CheckBoxModuli = core::MakeCheck(group, "CheckBoxModuli", "Moduli per la stampa dei Documenti");
    grid->addWidget(CheckBoxModuli, 4, 0, 1, 3);
    CheckBoxAltri = core::MakeCheck(group, "CheckBoxAltri", "Altri dati ");
    grid->addWidget(CheckBoxAltri, 5, 0, 1, 3);
    left->addWidget(group);
    left->addStretch(1);
    auto* buttons = new QHBoxLayout;
    const std::string name = SupportFolderName(core::TodayDay, core::TodayMonth, core::TodayYear);
    BitBtnCrea = core::MakeButton(this, "BitBtnCrea", "Crea Cartella :  " + name);
    BitBtnChiudi = core::MakeButton(this, "BitBtnChiudi", "Chiudi");
    buttons->addWidget(BitBtnCrea);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnChiudi);
    left->addLayout(buttons);
    main->addLayout(left, 1);

    auto* steps = core::MakeLabel(this, "LabelIstruzioni");
    steps->setWordWrap(true);
    steps->setText(Q(std::string("Consente la creazione di una Cartella Dati da inviare per analisi in Assistenza\n\n"
                                 "I passi da seguire sono:\n"
                                 "1) Scegliere quali dati inviare (fare clic sulle rispettive caselle)\n"
                                 "2) Creare la cartella contenente i dati (fare clic sul tasto in basso a sinistra)\n"
                                 "3) Comprimere la cartella (fare clic sulla cartella con il tasto destro del mouse e "
                                 "scegliere Invia a > Cartella compressa)\n"
                                 "4) Inviare il file compresso per e-mail all'assistenza: ") +
                     kSupportAddress));
    main->addWidget(steps, 1);
    resize(720, 320);

    SpinEditAnno->setValue(documents::CurrentDocumentYear);
    for (QCheckBox* c : {CheckBoxTutti, CheckBoxClienti, CheckBoxFatture, CheckBoxModuli, CheckBoxAltri})
        connect(c, &QCheckBox::toggled, this, [this] { ApplyRule(); });
    connect(SpinEditAnno, &QSpinBox::valueChanged, this, [this] { ApplyRule(); });
    connect(BitBtnCrea, &QPushButton::clicked, this, [this] {
        m_create = true;
        accept();
    });
    connect(BitBtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
    ApplyRule();
}

SupportChoice TFormInvDat::Choice() const {
    SupportChoice c;
    c.allArchives = CheckBoxTutti->isChecked();
    c.clients = CheckBoxClienti->isChecked();
    c.invoices = CheckBoxFatture->isChecked();
    c.year = SpinEditAnno->value();
    c.models = CheckBoxModuli->isChecked();
    c.other = CheckBoxAltri->isChecked();
    return c;
}

void TFormInvDat::ApplyRule() {
    BitBtnCrea->setEnabled(IsSupportChoiceComplete(Choice()));
    LabelAnno->setVisible(CheckBoxFatture->isChecked());
    SpinEditAnno->setVisible(CheckBoxFatture->isChecked());
    GroupBoxDati->setVisible(!CheckBoxTutti->isChecked());
}

bool CreateSupportDataFolder() {
    // The folder holds the data files themselves: the same right as any export of the archives.
    if (!core::CheckModuleAccess(6, true, true)) return false;
    SupportChoice choice;
    {
        TFormInvDat window;
        if (g_invdatDriver)
            g_invdatDriver(window);
        else
            window.exec();
        if (!window.CreateRequested()) return false;
        choice = window.Choice();
    }
    std::string folder;
    if (!CopySupportData(choice, folder)) return false;
    core::ExploreFolder(core::TempFolder);
    return true;
}

}  // namespace admin
