#include "admin/ui/tform_savper.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "admin/backup.h"
#include "admin/ui/admin_entries.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "platform/cp1252.h"

namespace admin {

namespace {

SavPerTestDriver g_savperDriver;

using platform::Q;

const char* const kChooseTitles[3] = {"Prima directory di salvataggio", "Seconda directory di salvataggio",
                                      "Terza directory di salvataggio"};

// The dated name begins with the day's number, which makes the folders list in the order of their days:
// the choice says so, or the number reads as a code the user should know.
std::string NewFolderItem(int item) {
    std::string text = "Si, crea la cartella \"" + NewBackupFolderName(item) + "\"";
    if (item == 2) {
        const std::string stamp = core::FormatTodayStamp();
        text += " (" + stamp.substr(0, stamp.find(' ')) + ": numero del giorno, per l'ordine delle cartelle)";
    }
    return text;
}

std::string LastDateText(int key) { return key == 0 ? std::string() : core::DateKey35ToText(key); }

}  // namespace

void SetSavPerTestDriver(SavPerTestDriver driver) { g_savperDriver = std::move(driver); }

TFormSavPer::TFormSavPer(QWidget* parent) : AdminDialog("FormSavPer", "utilita\\salvataggio_dati.html", parent) {
    setObjectName("TFormSavPer");
    setWindowTitle("Salvataggi Dati");
    auto* main = new QVBoxLayout(this);

    RadioGroupModo = new core::RadioGroup(QString(), this);
    RadioGroupModo->setObjectName("RadioGroupModo");
    RadioGroupModo->SetItems({"Copie di salvataggio", "Scambio dati fra programmi"});
    main->addWidget(RadioGroupModo);
    LabelDescrizione = core::MakeLabel(this, "LabelDescrizione");
    LabelDescrizione->setWordWrap(true);
    // A description takes two lines when the window is at its narrowest: their place is kept, so that the
    // window's least height leaves the choices below it whole.
    LabelDescrizione->setMinimumHeight(2 * LabelDescrizione->fontMetrics().lineSpacing());
    main->addWidget(LabelDescrizione);
    CheckBoxOttimizza = core::MakeCheck(this, "CheckBoxOttimizza", "Ottimizzare controllando la data di archiviazione");
    main->addWidget(CheckBoxOttimizza);

    auto* folders =
        core::MakeGroup(this, "GroupBoxCartelle", " Selezionare una cartella o un percorso di salvataggio  ");
    auto* grid = new QGridLayout(folders);
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        RadioButtonCartella[i] = new QRadioButton("Cartella " + n, folders);
        RadioButtonCartella[i]->setObjectName("RadioButtonCartella" + n);
        EditCartella[i] = core::MakeEdit(folders, qPrintable("EditCartella" + n));
        BitBtnScegli[i] = core::MakeButton(folders, qPrintable("BitBtnScegli" + n), "...", kChooseTitles[i]);
        LabelData[i] = core::MakeLabel(folders, qPrintable("LabelData" + n));
        grid->addWidget(RadioButtonCartella[i], i, 0);
        grid->addWidget(EditCartella[i], i, 1);
        grid->addWidget(BitBtnScegli[i], i, 2);
        grid->addWidget(LabelData[i], i, 3);
        grid->setColumnStretch(1, 1);
        connect(RadioButtonCartella[i], &QRadioButton::toggled, this, [this] { ApplyButtonRule(); });
        connect(BitBtnScegli[i], &QPushButton::clicked, this, [this, i] { ChooseFolderOf(i); });
    }
    main->addWidget(folders);
    CheckBoxVisualizza =
        core::MakeCheck(this, "CheckBoxVisualizza", "Visualizzare le cartelle di salvataggio periodico");
    main->addWidget(CheckBoxVisualizza);
    RadioGroupNuova = new core::RadioGroup(" Creare una nuova cartella ", this);
    RadioGroupNuova->setObjectName("RadioGroupNuova");
    main->addWidget(RadioGroupNuova);
    LabelEsclusi = core::MakeLabel(this, "LabelEsclusi", kBackupLeavesOutText);
    LabelEsclusi->setWordWrap(true);
    LabelEsclusi->setMinimumHeight(2 * LabelEsclusi->fontMetrics().lineSpacing());
    main->addWidget(LabelEsclusi);

    auto* buttons = new QHBoxLayout;
    BitBtnHelp = core::MakeButton(this, "BitBtnHelp", "Guida");
    BitBtnSalva = core::MakeButton(this, "BitBtnSalva", "Salva");
    BitBtnChiudi = core::MakeButton(this, "BitBtnChiudi", "Chiudi");
    buttons->addWidget(BitBtnHelp);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnSalva);
    buttons->addWidget(BitBtnChiudi);
    main->addLayout(buttons);
    resize(640, 420);

    RadioGroupModo->onChanged = [this](int) { ApplyModeRule(); };
    connect(CheckBoxVisualizza, &QCheckBox::toggled, this, [this] { ApplyModeRule(); });
    connect(BitBtnSalva, &QPushButton::clicked, this, &TFormSavPer::RunManualSave);
    connect(BitBtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnHelp, &QPushButton::clicked, this, [] { core::ShowContextHelp("utilita\\salvataggio_dati.html"); });
    Fill();
}

void TFormSavPer::Fill() {
    using namespace core;
    m_filling = true;
    CheckBoxOttimizza->setChecked(false);
    const std::string paths[3] = {BackupFolder1Path, BackupFolder2Path, BackupFolder3Path};
    const int dates[3] = {BackupFolder1LastDate, BackupFolder2LastDate, BackupFolder3LastDate};
    for (int i = 0; i < 3; ++i) {
        EditCartella[i]->setText(Q(paths[i]));
        LabelData[i]->setText(Q(LastDateText(dates[i])));
    }
    RadioButtonCartella[0]->setChecked(true);
    RadioGroupNuova->SetItems({"No", Q(NewFolderItem(1)), Q(NewFolderItem(2))});
    RadioGroupNuova->SetItemIndex(0);
    RadioGroupModo->SetItemIndex(0);
    m_filling = false;
    ApplyModeRule();
}

int TFormSavPer::SelectedFolder() const {
    for (int i = 0; i < 3; ++i)
        if (RadioButtonCartella[i]->isChecked()) return i + 1;
    return 0;
}

void TFormSavPer::ApplyButtonRule() {
    const int selected = SelectedFolder();
    BitBtnSalva->setEnabled(selected > 0);
    for (int i = 0; i < 3; ++i) BitBtnScegli[i]->setVisible(selected == i + 1);
}

void TFormSavPer::ApplyModeRule() {
    if (m_filling) return;
    const bool copies = RadioGroupModo->ItemIndex() != 1;
    RadioGroupNuova->setEnabled(copies);
    CheckBoxVisualizza->setVisible(copies);
    const bool all = copies && CheckBoxVisualizza->isChecked();
    for (int i = 1; i < 3; ++i) {
        RadioButtonCartella[i]->setVisible(all);
        EditCartella[i]->setVisible(all);
        LabelData[i]->setVisible(all);
    }
    LabelData[0]->setVisible(all);
    if (!copies) {
        LabelDescrizione->setText(
            Q("Consente di effettuare lo scambio dei dati fra programmi attraverso un\x92opportuna cartella"));
        RadioButtonCartella[0]->setChecked(true);
        EditCartella[0]->setText(Q(DefaultExchangeFolder()));
        RadioGroupNuova->SetItemIndex(1);
    } else {
        LabelDescrizione->setText("Consente di effettuare delle copie di salvataggio (backup) dei dati del programma");
        EditCartella[0]->setText(Q(CheckBoxVisualizza->isChecked() ? core::BackupFolder1Path : DefaultExchangeFolder()));
    }
    ApplyButtonRule();
}

void TFormSavPer::ChooseFolderOf(int index) {
    std::string chosen;
    core::ChooseFolder(platform::FromQt(EditCartella[index]->text()), kChooseTitles[index], chosen);
    EditCartella[index]->setText(Q(chosen));
}

void TFormSavPer::RunManualSave() {
    BitBtnSalva->setEnabled(false);
    ManualBackupChoice choice;
    choice.exchangeMode = RadioGroupModo->ItemIndex() == 1;
    choice.newerOnly = CheckBoxOttimizza->isChecked();
    choice.folder = SelectedFolder();
    for (int i = 0; i < 3; ++i) choice.paths[i] = platform::FromQt(EditCartella[i]->text());
    choice.newFolder = RadioGroupNuova->isEnabled() || choice.exchangeMode ? RadioGroupNuova->ItemIndex() : 0;
    const BackupResult result = admin::RunManualSave(choice);
    m_saved = result == BackupResult::Written;
    // A failure, or archives others were writing, has been told: the window stays open for another folder
    // or another try.
    if (result == BackupResult::Failed || result == BackupResult::Refused) {
        BitBtnSalva->setEnabled(true);
        return;
    }
    accept();
}

void RunManualBackup() {
    if (!core::CheckModuleAccess(4, false, true)) return;
    core::LoadSystemSettings("");
    TFormSavPer window;
    if (g_savperDriver)
        g_savperDriver(window);
    else
        window.exec();
}

}  // namespace admin
