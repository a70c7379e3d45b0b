#include "core/ui/company_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/companies.h"
#include "core/messages.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"

namespace core {

namespace {
using platform::Q;
}  // namespace

TFormMultAz::TFormMultAz(QWidget* parent)
    : WindowDialog(parent, WindowFrame().HelpPage("utilita\\seleziona_azienda.html")) {
    setObjectName("FormMultAz");
    setWindowTitle("Elenco Aziende");
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    layout->addWidget(PageControl1);

    auto* list = new QWidget;
    list->setObjectName("TabSheetElenco");
    auto* listLayout = new QVBoxLayout(list);
    listLayout->addWidget(new QLabel(Q("Selezionare l\x92" "Azienda su cui si vuole lavorare")));
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setToolTip("Elenco delle Aziende attualmente gestite");
    listLayout->addWidget(ComboBox1);
    listLayout->addStretch();
    PageControl1->addTab(list, "Elenco");

    auto* params = new QWidget;
    params->setObjectName("TabSheetParametri");
    auto* paramLayout = new QVBoxLayout(params);
    CheckBoxIntestazione =
        MakeCheck(nullptr, "CheckBoxIntestazione", "Mantenere la stessa intestazione per i documenti");
    CheckBoxChiedi = MakeCheck(nullptr, "CheckBoxChiedi",
                               "Chiedere l\x92"
                               "Azienda su cui si vuole lavorare ad ogni avvio del programma");
    CheckBoxPersonal = MakeCheck(nullptr, "CheckBoxPersonal", "Mantenere la stessa personalizzazione");
    CheckBoxModifica = MakeCheck(nullptr, "CheckBoxModifica", "Modifica");
    BitBtnSalvaPar = MakeButton(nullptr, "BitBtnSalvaPar", "Salva parametri",
                                "Consente di salvare i parametri contenuti in questa finestra");
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBoxIntestazione, CheckBoxChiedi, CheckBoxPersonal,
                                                      CheckBoxModifica, BitBtnSalvaPar}) {
        paramLayout->addWidget(w);
    }
    paramLayout->addStretch();
    PageControl1->addTab(params, "Parametri");

    auto* buttons = new QHBoxLayout;
    BitBtnSeleziona = MakeButton(nullptr, "BitBtnSeleziona", "Seleziona");
    BitBtnSeleziona->setDefault(true);
    BitBtnChiudi = MakeButton(nullptr, "BitBtnChiudi", "Chiudi");
    BitBtnHelp = MakeButton(nullptr, "BitBtnHelp", "Guida");
    BitBtnNuova = MakeButton(nullptr, "BitBtnNuova", "Nuova Azienda...",
                             "Crea una nuova azienda: si apre Utilit\xE0 > Dati Azienda, pagina Aziende");
    buttons->addWidget(BitBtnNuova);
    buttons->addStretch();
    buttons->addWidget(BitBtnSeleziona);
    buttons->addWidget(BitBtnChiudi);
    buttons->addWidget(BitBtnHelp);
    layout->addLayout(buttons);

    // The lists and the current company.
    LoadCompanyParams();
    std::vector<std::string> active;
    LoadCompanyList(active, m_allNames, m_folders);
    std::vector<std::string> sorted = active;
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& name : sorted) ComboBox1->addItem(Q(name));
    const int position = GuessCurrentCompanyPosition(static_cast<int>(m_allNames.size()));
    const int index = position < static_cast<int>(m_allNames.size()) ? ComboBox1->findText(Q(m_allNames[position])) : -1;
    ComboBox1->setCurrentIndex(index >= 0 ? index : (ComboBox1->count() > 0 ? 0 : -1));

    CheckBoxIntestazione->setChecked(KeepCommonLetterhead);
    CheckBoxChiedi->setChecked(AskCompanyEachStart);
    CheckBoxPersonal->setChecked(KeepCommonCustomisation);
    UpdateParameterEditing();

    connect(CheckBoxModifica, &QCheckBox::toggled, this, [this] { UpdateParameterEditing(); });
    connect(BitBtnSalvaPar, &QPushButton::clicked, this, [this] {
        KeepCommonLetterhead = CheckBoxIntestazione->isChecked();
        AskCompanyEachStart = CheckBoxChiedi->isChecked();
        KeepCommonCustomisation = CheckBoxPersonal->isChecked();
        SaveCompanyParams();
        CheckBoxModifica->setChecked(false);
    });
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int page) { BitBtnSeleziona->setVisible(page == 0); });
    connect(BitBtnSeleziona, &QPushButton::clicked, this, [this] { Seleziona(); });
    connect(BitBtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnNuova, &QPushButton::clicked, this, [this] {
        CompanyCreationAsked = true;
        reject();
    });
    connect(BitBtnHelp, &QPushButton::clicked, this, [] { ShowContextHelp("utilita\\seleziona_azienda.html"); });
}

void TFormMultAz::UpdateParameterEditing() {
    const bool editing = CheckBoxModifica->isChecked();
    for (QCheckBox* box : {CheckBoxIntestazione, CheckBoxChiedi, CheckBoxPersonal}) box->setEnabled(editing);
    BitBtnSalvaPar->setVisible(editing);
}

void TFormMultAz::Seleziona() {
    m_chosen = SelectCompanyByName(platform::FromQt(ComboBox1->currentText()), m_allNames, m_folders);
    if (m_chosen) accept();
}

TFormDatiAz::TFormDatiAz(const std::string& name, const std::string& folder, bool active, QWidget* parent)
    : WindowDialog(parent, WindowFrame().HelpPage("utilita\\seleziona_azienda.html")) {
    setObjectName("FormDatiAz");
    setWindowTitle("Dati Azienda");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Nome Azienda "));
    EditNome = MakeEdit(nullptr, "EditNome");
    EditNome->setText(Q(name));
    layout->addWidget(EditNome);
    CheckBoxAttiva = MakeCheck(nullptr, "CheckBoxAttiva", "Azienda Attiva");
    CheckBoxAttiva->setToolTip(Q("Indica se l\x92" "Azienda risulta attiva oppure \xE8 disattivata"));
    CheckBoxAttiva->setChecked(active);
    layout->addWidget(CheckBoxAttiva);
    CheckBoxCartella = MakeCheck(nullptr, "CheckBoxCartella", "Utilizza una cartella di lavoro personalizzata");
    CheckBoxCartella->setChecked(IsNotBlank(folder) && TrimUpper(folder).rfind(".ARCHIV", 0) != 0);
    layout->addWidget(CheckBoxCartella);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel("Cartella di Lavoro"));
    EditCartella = MakeEdit(nullptr, "EditCartella");
    EditCartella->setText(Q(folder));
    BitBtnCartella = MakeButton(nullptr, "BitBtnCartella", "...", "Consente di selezionare la cartella di lavoro");
    BitBtnNomeDaCartella =
        MakeButton(nullptr, "BitBtnNomeDaCartella", "Nome", "Ricava il nome azienda dal nome della cartella di lavoro");
    folderRow->addWidget(EditCartella);
    folderRow->addWidget(BitBtnCartella);
    folderRow->addWidget(BitBtnNomeDaCartella);
    layout->addLayout(folderRow);
    auto* buttons = new QHBoxLayout;
    BitBtnOk = MakeButton(nullptr, "BitBtnOk", "OK");
    BitBtnOk->setDefault(true);
    BitBtnAnnulla = MakeButton(nullptr, "BitBtnAnnulla", "Annulla");
    buttons->addStretch();
    buttons->addWidget(BitBtnOk);
    buttons->addWidget(BitBtnAnnulla);
    layout->addLayout(buttons);
    UpdateFolderVisibility();

    connect(CheckBoxCartella, &QCheckBox::toggled, this, [this] { UpdateFolderVisibility(); });
    connect(BitBtnCartella, &QPushButton::clicked, this, [this] {
        const std::string chosen = RunFileDialog(false, "Cartella di lavoro contenente i Dati", "Nome",
                                                 "Cartelle |*.|Tutti i file *.*|*.*");
        if (!chosen.empty()) {
            EditCartella->setText(QFileInfo(platform::ToQtPath(chosen)).absolutePath());
        }
        FillNameFromFolder();
    });
    connect(BitBtnNomeDaCartella, &QPushButton::clicked, this, [this] {
        EditNome->clear();
        FillNameFromFolder();
    });
    connect(BitBtnOk, &QPushButton::clicked, this, [this] {
        if (Confirm()) accept();
    });
    connect(BitBtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormDatiAz::UpdateFolderVisibility() {
    const bool custom = CheckBoxCartella->isChecked();
    EditCartella->setVisible(custom);
    BitBtnCartella->setVisible(custom);
    BitBtnNomeDaCartella->setVisible(custom);
}

void TFormDatiAz::FillNameFromFolder() {
    if (IsNotBlank(platform::FromQt(EditNome->text()))) return;
    // The last non-blank part of the path; "\" and "/" both separate (folders written on Windows).
    std::string folder = platform::FromQt(EditCartella->text());
    std::replace(folder.begin(), folder.end(), '\\', '/');
    std::string last;
    size_t start = 0;
    while (start <= folder.size()) {
        const size_t end = folder.find('/', start);
        const std::string part = TrimBlanks(folder.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!part.empty()) last = part;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    EditNome->setText(Q(last));
}

bool TFormDatiAz::Confirm() {
    const std::string folder = EditText(EditCartella);
    const std::string name = EditText(EditNome);
    if (CheckBoxCartella->isChecked() && IsBlank(folder)) {
        ShowErrorT("Selezionare prima la Cartella di Lavoro o utilizzare quella di default creata dal programma");
        return false;
    }
    if (IsBlank(name)) {
        ShowErrorT("Inserire il Nome dell\x92" "Azienda");
        return false;
    }
    EditedCompanyName = name;
    EditedCompanyFolder = CheckBoxCartella->isChecked() ? folder : std::string();
    EditedCompanyActive = CheckBoxAttiva->isChecked();
    return true;
}

bool ShowCompanyChoiceWindow() {
    TFormMultAz window;
    window.exec();
    return window.Chosen();
}

bool ShowCompanyEntryWindow(const std::string& name, const std::string& folder, bool active) {
    TFormDatiAz window(name, folder, active);
    return window.exec() == QDialog::Accepted;
}

}  // namespace core
