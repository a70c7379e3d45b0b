#include "archives/ui/field_activation_entry.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "archives/predefined_fields.h"
#include "archives/ui/layout_window_kit.h"
#include "core/command_failure.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "core/ui/help_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/translation_ui.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "platform/cp1252.h"

namespace archives {

using platform::Q;

namespace {
constexpr const char* kHelpPage = "archivi2\\attiva_campi.html";
}

TFormArcAtt::TFormArcAtt(RecArchivio& archive, QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame::Placed("TFormArcAtt").HelpPage(kHelpPage)), m_archive(archive) {
    setObjectName("TFormArcAtt");
    const std::string plural = GetArchiveKindPluralName(archive.TipoArc7);
    setWindowTitle(Q("Personalizzazione Anagrafica " + plural));
    auto* layout = new QVBoxLayout(this);
    Label1 = core::MakeLabel(this, "Label1", plural);
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    Label1->setFont(bold);
    layout->addWidget(Label1);
    Memo1 = NamedWidget<QPlainTextEdit>(this, "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setPlainText(
        Q("I campi non obbligatori dell'anagrafica si possono attivare o disattivare.\n"
          "Un campo disattivato non viene cancellato: non viene solo visualizzato in alcune finestre.\n"
          "Si pu\xF2 scegliere un livello di utilizzo dell'anagrafica (Minima, Media, Tipica, Completa)\n"
          "oppure attivare o disattivare i singoli campi spuntandoli nell'elenco.\n"
          "Le scelte si possono salvare con un nome e richiamare dall'elenco dei profili."));
    Memo1->setMaximumHeight(96);
    layout->addWidget(Memo1);

    auto* body = new QHBoxLayout;
    GroupBox1 = core::MakeGroup(this, "GroupBox1", " Campi anagrafica da attivare ");
    auto* list = new QVBoxLayout(GroupBox1);
    CheckListBox1 = NamedWidget<QListWidget>(GroupBox1, "CheckListBox1");
    Label4 = core::MakeLabel(GroupBox1, "Label4");
    list->addWidget(CheckListBox1, 1);
    list->addWidget(Label4);
    body->addWidget(GroupBox1, 1);

    auto* right = new QVBoxLayout;
    GroupBox2 = core::MakeGroup(this, "GroupBox2", " Tipologie ");
    auto* types = new QVBoxLayout(GroupBox2);
    PageControl1 = NamedWidget<QTabWidget>(GroupBox2, "PageControl1");
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    auto* levels = new QVBoxLayout(TabSheet1);
    RadioGroup1 =
        core::MakeRadio(TabSheet1, "RadioGroup1", " Anagrafica ", {"Minima", "Media", "Tipica", "Completa"}, 2);
    Label2 = core::MakeLabel(TabSheet1, "Label2", "Visualizzare:");
    CheckBox1 = core::MakeCheck(TabSheet1, "CheckBox1", "Dati Fatturato");
    CheckBox2 = core::MakeCheck(TabSheet1, "CheckBox2", "Dati Analisi Vendite");
    CheckBox3 = core::MakeCheck(TabSheet1, "CheckBox3", "Destinazione merce");
    levels->addWidget(RadioGroup1);
    levels->addWidget(Label2);
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3}) levels->addWidget(c);
    levels->addStretch();
    PageControl1->addTab(TabSheet1, Q(plural));
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName("TabSheet3");
    auto* custom = new QVBoxLayout(TabSheet3);
    GroupBox3 = core::MakeGroup(TabSheet3, "GroupBox3", " Elenco profili ");
    auto* profiles = new QVBoxLayout(GroupBox3);
    ListBox1 = NamedWidget<QListWidget>(GroupBox3, "ListBox1");
    Button3 = core::MakeNonDefaultButton(GroupBox3, "Button3", "Salva con nome");
    profiles->addWidget(ListBox1, 1);
    profiles->addWidget(Button3);
    custom->addWidget(GroupBox3);
    PageControl1->addTab(TabSheet3, "Personalizzate");
    types->addWidget(PageControl1);
    right->addWidget(GroupBox2, 1);
    Button2 = core::MakeNonDefaultButton(this, "Button2", "Attiva tutti");
    right->addWidget(Button2);
    RadioGroup4_cl = core::MakeRadio(this, "RadioGroup4_cl", " Rendi attivi i campi in ... ",
                                     {"entrambi", "anagrafica", "ricerca"}, 3);
    right->addWidget(RadioGroup4_cl);
    CheckBox_AttCp = core::MakeCheck(this, "CheckBox_AttCp", "Attivazione campi diversi per Utente");
    CheckBox_AttCp->setToolTip(
        "Indica se le attivazioni dei campi devono essere differenti su ogni postazione di lavoro");
    right->addWidget(CheckBox_AttCp);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    BitBtn1 = core::MakeNonDefaultButton(this, "BitBtn1", "OK");
    BitBtn2 = core::MakeNonDefaultButton(this, "BitBtn2", "Annulla");
    BitBtn5 = core::MakeNonDefaultButton(this, "BitBtn5", "Guida");
    buttons->addStretch();
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn5}) buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(760, 620);

    connect(CheckListBox1, &QListWidget::itemChanged, this, [this] {
        if (!m_refreshing) RefreshTickBoxes();
    });
    RadioGroup1->onChanged = [this](int level) {
        if (m_filled && !m_refreshing) ApplyLevel(level);
    };
    RadioGroup4_cl->onChanged = [this](int) {
        if (m_filled && !m_refreshing) ShowTicksForView();
    };
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3}) {
        connect(c, &QCheckBox::clicked, this, [this] {
            if (!m_refreshing) ApplyGroupBoxes();
        });
    }
    connect(Button2, &QPushButton::clicked, this, [this] { SelectAll(); });
    connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { LoadProfile(ListBox1->row(item)); });
    connect(Button3, &QPushButton::clicked, this, [this] { SaveProfileAs(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        // Saved before the window closes: one that cannot be saved is told and the window stays on the ticks.
        const core::CommandFailure failure;
        if (!StoreFieldActivation(m_archive, Ticks(), std::max(RadioGroup4_cl->ItemIndex(), 0))) return;
        m_okPressed = true;
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn5, &QPushButton::clicked, this, [] { core::ShowContextHelp(kHelpPage); });

    FillProfileList();
    m_refreshing = true;
    for (const std::string& item : ActivationItems(archive)) {
        auto* entry = new QListWidgetItem(Q(item), CheckListBox1);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    RadioGroup4_cl->SetItemIndex(std::clamp(archive.DAT.TpAttivaCampi, 0, 2));
    m_refreshing = false;
    ShowTicksForView();
    CheckBox_AttCp->setVisible(core::MultiWorkstationEnabled);
    CheckBox_AttCp->setChecked(core::PerUserFieldActivation);
    PageControl1->setCurrentWidget(TabSheet1);
    FitTypeTabs();
    m_filled = true;
}

void TFormArcAtt::FitTypeTabs() {
    const int width = (PageControl1->width() - 6) / 2;
    if (width == m_typeTabWidth) return;
    m_typeTabWidth = width;
    PageControl1->tabBar()->setStyleSheet(QString("QTabBar::tab { width: %1px; }").arg(width));
}

void TFormArcAtt::resizeEvent(QResizeEvent* event) {
    core::WindowDialog::resizeEvent(event);
    FitTypeTabs();
}

FieldTicks TFormArcAtt::Ticks() const {
    FieldTicks ticks;
    for (int i = 0; i < CheckListBox1->count(); ++i) ticks.push_back(CheckListBox1->item(i)->checkState() == Qt::Checked);
    return ticks;
}

void TFormArcAtt::SetTicks(const FieldTicks& ticks) {
    m_refreshing = true;
    for (int i = 0; i < CheckListBox1->count() && size_t(i) < ticks.size(); ++i)
        CheckListBox1->item(i)->setCheckState(ticks[size_t(i)] ? Qt::Checked : Qt::Unchecked);
    m_refreshing = false;
    RefreshTickBoxes();
}

void TFormArcAtt::RefreshTickBoxes() {
    m_refreshing = true;
    const FieldTicks ticks = Ticks();
    QCheckBox* boxes[3] = {CheckBox1, CheckBox2, CheckBox3};
    bool any = false;
    for (int g = 0; g < 3; ++g) {
        const bool present = IsActivationGroupPresent(m_archive, g);
        boxes[g]->setVisible(present);
        boxes[g]->setChecked(RoleTick(m_archive, ActivationGroups[g][0], ticks));
        any = any || present;
    }
    Label2->setVisible(any);
    Label4->setText(Q(ActivationCountText(int(std::count(ticks.begin(), ticks.end(), true)))));
    m_refreshing = false;
}

void TFormArcAtt::ShowTicksForView() {
    // Ticks not stored yet are dropped: the list shows the view as it is stored.
    SetTicks(ActivationTicksForView(m_archive, RadioGroup4_cl->ItemIndex() == 2 ? 1 : 0));
}

void TFormArcAtt::ApplyLevel(int level) {
    FieldTicks ticks = Ticks();
    ApplyActivationLevel(m_archive, level, ticks);
    SetTicks(ticks);
}

void TFormArcAtt::ApplyGroupBoxes() {
    FieldTicks ticks = Ticks();
    SetActivationGroup(m_archive, 0, CheckBox1->isChecked(), ticks);
    SetActivationGroup(m_archive, 1, CheckBox2->isChecked(), ticks);
    SetActivationGroup(m_archive, 2, CheckBox3->isChecked(), ticks);
    SetTicks(ticks);
}

void TFormArcAtt::SelectAll() {
    SetTicks(FieldTicks(size_t(CheckListBox1->count()), m_selectAll));
    m_selectAll = !m_selectAll;
    Button2->setText(m_selectAll ? "Attiva tutti" : "Disattiva tutti");
}

void TFormArcAtt::FillProfileList() {
    ListBox1->clear();
    m_profilePaths = ListActivationProfiles(m_extension);
    for (const std::string& path : m_profilePaths) ListBox1->addItem(Q(core::FileTitleFromName(path)));
}

void TFormArcAtt::LoadProfile(int index) {
    if (index < 0 || size_t(index) >= m_profilePaths.size()) return;
    const std::string& path = m_profilePaths[size_t(index)];
    FieldTicks ticks = Ticks();
    if (!ReadActivationProfile(path, ActivationItems(m_archive), ticks)) return;
    m_profileFile = path;
    SetTicks(ticks);
}

void TFormArcAtt::SaveProfileAs() {
    if (!core::ChooseFileToLoadOrSave("Salva Personalizzazione Anagrafica", "", core::FileBaseName(m_profileFile),
                                      core::ArchivesFolder, m_extension, "Personalizzazione |*." + m_extension, "", "",
                                      true, true))
        return;
    // The choice asked before replacing the file of that name.
    const std::string path = core::LastChosenFileName;
    if (path.empty()) return;
    if (!WriteActivationProfile(path, ActivationItems(m_archive), Ticks())) return;
    m_profileFile = path;
    FillProfileList();
}

void EditFieldActivation(RecArchivio* archive, int view) {
    (void)view;
    // The ticks change what every window shows of the archive: the right to change the archives.
    if (!PrepareArchiveWindow(archive, ArchivesAccessModule, true)) return;
    TFormArcAtt window(*archive, QApplication::activeWindow());
    ExecLayoutWindow(window, nullptr);
    // "OK" stored and saved the ticks before the window closed.
    // The per-user choice is kept whichever button closed the window.
    if (window.CheckBox_AttCp->isChecked() != core::PerUserFieldActivation) {
        const bool perUser = window.CheckBox_AttCp->isChecked();
        (void)core::ChangeSystemSettings([perUser] { core::PerUserFieldActivation = perUser; });  // told if not saved
    }
}

}  // namespace archives
