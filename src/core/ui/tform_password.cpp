#include "core/ui/tform_password.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/company_data.h"
#include "core/last_values.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/users.h"
#include "platform/cp1252.h"

namespace core {
namespace {

PassWordTestDriver g_passwordDriver = nullptr;
const char* const kAdministrator = "AMMINISTRATORE";

std::string CutWithEllipsis(const std::string& text, size_t length) {
    return text.size() <= length ? text : text.substr(0, length) + "...";
}

// Typed text is upper case as it is stored.

}  // namespace

void SetPassWordTestDriver(PassWordTestDriver driver) { g_passwordDriver = driver; }

TFormPassWord::TFormPassWord(const std::string& name, QWidget* parent) : QDialog(parent), m_givenName(name) {
    setObjectName("TFormPassWord");
    setWindowTitle("Controllo");
    LabelUtente = new QLabel(this);
    LabelUtente->setObjectName("LabelUtente");
    LabelAzienda = new QLabel(this);
    LabelAzienda->setObjectName("LabelAzienda");
    Label1 = new QLabel("Inserire nome utente e password", this);
    Label1->setObjectName("Label1");
    LabelNome = new QLabel("Nome Utente", this);
    LabelNome->setObjectName("LabelNome");
    EditNome = new QLineEdit(this);
    EditNome->setObjectName("EditNome");
    LabelPassword = new QLabel("Password", this);
    LabelPassword->setObjectName("LabelPassword");
    EditPassword = new QLineEdit(this);
    EditPassword->setObjectName("EditPassword");
    EditPassword->setEchoMode(QLineEdit::Password);
    CheckBoxAmministratore = new QCheckBox("Amministratore", this);
    CheckBoxAmministratore->setObjectName("CheckBoxAmministratore");
    CheckBoxRicordati = new QCheckBox("Ricordati", this);
    CheckBoxRicordati->setObjectName("CheckBoxRicordati");
    CheckBoxRicordati->setToolTip("Indica se il Nome Utente deve essere memorizzato e riproposto al successivo "
                                  "accesso al programma");
    BitBtnOk = new QPushButton("OK", this);
    BitBtnOk->setObjectName("BitBtnOk");
    BitBtnOk->setDefault(true);
    BitBtnAnnulla = new QPushButton("Annulla", this);
    BitBtnAnnulla->setObjectName("BitBtnAnnulla");
    MakeUpperCase(EditNome);
    MakeUpperCase(EditPassword);

    auto* fields = new QGridLayout;
    fields->addWidget(LabelNome, 0, 0);
    fields->addWidget(EditNome, 0, 1);
    fields->addWidget(LabelPassword, 1, 0);
    fields->addWidget(EditPassword, 1, 1);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(CheckBoxAmministratore);
    boxes->addWidget(CheckBoxRicordati);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOk);
    buttons->addWidget(BitBtnAnnulla);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelUtente);
    layout->addWidget(LabelAzienda);
    layout->addWidget(Label1);
    layout->addLayout(fields);
    layout->addLayout(boxes);
    layout->addLayout(buttons);

    EditNome->setText(platform::ToQt(name));
    CheckBoxAmministratore->setChecked(name == kAdministrator);
    EditNome->setEnabled(name != kAdministrator);
    CheckBoxRicordati->setChecked(RememberLoginUserName);
    if (MultiWorkstationEnabled) {
        const std::string number = WorkstationNumber == 0 ? std::string() : std::to_string(WorkstationNumber);
        LabelUtente->setText(platform::ToQt("Ut " + number + "-" + std::to_string(MaxWorkstations) + " " +
                                            CutWithEllipsis(WorkstationUserName, 45)));
    }
    LabelAzienda->setText(platform::ToQt(CutWithEllipsis(GetCompanyTitlePart(), 60)));
    if (name.empty() || name == kAdministrator) EditNome->setFocus();
    else EditPassword->setFocus();

    connect(CheckBoxAmministratore, &QCheckBox::clicked, this, &TFormPassWord::AmministratoreClick);
    connect(EditPassword, &QLineEdit::returnPressed, this, &TFormPassWord::OkClick);
    connect(BitBtnOk, &QPushButton::clicked, this, &TFormPassWord::OkClick);
    connect(BitBtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormPassWord::AmministratoreClick() {
    if (CheckBoxAmministratore->isChecked()) {
        EditNome->setText(kAdministrator);
        EditNome->setEnabled(false);
    } else {
        EditNome->setText(platform::ToQt(m_givenName == kAdministrator ? std::string() : m_givenName));
        EditNome->setEnabled(true);
    }
}

void TFormPassWord::OkClick() {
    RememberLoginUserName = CheckBoxRicordati->isChecked();
    accept();
}

std::string TFormPassWord::UserName() const { return platform::FromQt(EditNome->text()); }
std::string TFormPassWord::Password() const { return platform::FromQt(EditPassword->text()); }

bool ShowLoginWindow(std::string& name, std::string& password) {
    TFormPassWord window(name);
    const int result = g_passwordDriver ? g_passwordDriver(window) : window.exec();
    name = window.UserName();
    password = window.Password();
    return result == QDialog::Accepted;
}

}  // namespace core
