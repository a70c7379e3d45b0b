/*
 * Shows the login dialog "Controllo", which asks for a user name and password, both made upper
 * case as typed. The Amministratore box replaces the name with the fixed administrator name and
 * locks the field; clearing the box brings back the name the window was opened with. The Ricordati
 * box starts from the global RememberLoginUserName, and OK writes its state back. Header labels
 * show the workstation line, only when multi-workstation use is on, and the company title, each
 * cut to a fixed length. ShowLoginWindow runs the window through a test driver or modally, and
 * always copies the typed name and password back to the caller.
 */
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
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "platform/cp1252.h"

namespace core {
namespace {

// Null unless a test installs one; while it is null, ShowLoginWindow uses exec().
PassWordTestDriver g_passwordDriver = nullptr;
// The constructor compares the given name with this one to decide whether the box starts checked
// and the name field starts locked.
const char* const kAdministrator = "AMMINISTRATORE";

// Counts bytes of the std::string: with length 45, a 50-character text becomes its first 45
// characters plus "..." (48 in all), and a text of exactly 45 is returned unchanged.
std::string CutWithEllipsis(const std::string& text, size_t length) {
    return text.size() <= length ? text : text.substr(0, length) + "...";
}

// Typed text is upper case as it is stored.

}  // namespace

// Passing nullptr brings back the modal path.
void SetPassWordTestDriver(PassWordTestDriver driver) { g_passwordDriver = driver; }

// The given name is kept in m_givenName so that clearing the administrator box can restore it.
TFormPassWord::TFormPassWord(const std::string& name, QWidget* parent)
    : WindowDialog(parent, WindowFrame().NoColours().HelpPage("utilita\\controlla_accessi.html")), m_givenName(name) {
    setObjectName("TFormPassWord");
    setWindowTitle("Controllo");
    LabelUtente = MakeLabel(this, "LabelUtente");
    LabelAzienda = MakeLabel(this, "LabelAzienda");
    Label1 = MakeLabel(this, "Label1", "Inserire nome utente e password");
    LabelNome = MakeLabel(this, "LabelNome", "Nome Utente");
    EditNome = MakeEdit(this, "EditNome");
    LabelPassword = MakeLabel(this, "LabelPassword", "Password");
    EditPassword = MakeEdit(this, "EditPassword");
    EditPassword->setEchoMode(QLineEdit::Password);
    CheckBoxAmministratore = MakeCheck(this, "CheckBoxAmministratore", "Amministratore");
    CheckBoxRicordati = MakeCheck(this, "CheckBoxRicordati", "Ricordati");
    CheckBoxRicordati->setToolTip("Indica se il Nome Utente deve essere memorizzato e riproposto al successivo "
                                  "accesso al programma");
    BitBtnOk = MakeButton(this, "BitBtnOk", "OK");
    BitBtnOk->setDefault(true);
    BitBtnAnnulla = MakeButton(this, "BitBtnAnnulla", "Annulla");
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
    // The box mirrors the global only at construction; OkClick is where the global is written.
    CheckBoxRicordati->setChecked(RememberLoginUserName);
    if (MultiWorkstationEnabled) {
        // A workstation number of 0 shows no number: with 5 workstations and user "UTENTE" the
        // label reads "Ut -5 UTENTE", and with number 3 it reads "Ut 3-5 UTENTE".
        const std::string number = WorkstationNumber == 0 ? std::string() : std::to_string(WorkstationNumber);
        LabelUtente->setText(platform::ToQt("Ut " + number + "-" + std::to_string(MaxWorkstations) + " " +
                                            CutWithEllipsis(WorkstationUserName, 45)));
    }
    // When multi-workstation use is off, LabelUtente stays empty, but the company line is always
    // filled, cut at 60.
    LabelAzienda->setText(platform::ToQt(CutWithEllipsis(GetCompanyTitlePart(), 60)));
    // Focus goes to the password only when a non-administrator name was given, so a remembered
    // user types only the password.
    if (name.empty() || name == kAdministrator) EditNome->setFocus();
    else EditPassword->setFocus();

    // The box is wired to clicked, not toggled, so the setChecked call in the constructor does not
    // run AmministratoreClick.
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
        // If the window was opened with the administrator name, unchecking leaves the field empty
        // instead of putting that name back.
        EditNome->setText(platform::ToQt(m_givenName == kAdministrator ? std::string() : m_givenName));
        EditNome->setEnabled(true);
    }
}

void TFormPassWord::OkClick() {
    // Only OK, or Return in the password field, stores the box; Annulla leaves
    // RememberLoginUserName as it was.
    RememberLoginUserName = CheckBoxRicordati->isChecked();
    accept();
}

std::string TFormPassWord::UserName() const { return platform::FromQt(EditNome->text()); }
std::string TFormPassWord::Password() const { return platform::FromQt(EditPassword->text()); }

// `name` is both the starting name and the output; both strings are overwritten even when the
// dialog is rejected, so callers must check the return value.
bool ShowLoginWindow(std::string& name, std::string& password) {
    TFormPassWord window(name);
    const int result = g_passwordDriver ? g_passwordDriver(window) : window.exec();
    name = window.UserName();
    password = window.Password();
    return result == QDialog::Accepted;
}

}  // namespace core
