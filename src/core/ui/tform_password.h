#pragma once
// The login window "Controllo": user name and password, the administrator box and the box that
// remembers the name for the next start.
#include <QDialog>
#include <string>

#include "core/ui/window_base.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {

class TFormPassWord : public WindowDialog {
    Q_OBJECT
public:
    explicit TFormPassWord(const std::string& name, QWidget* parent = nullptr);
    std::string UserName() const;
    std::string Password() const;

    QLabel* LabelUtente;
    QLabel* LabelAzienda;
    QLabel* Label1;
    QLabel* LabelNome;
    QLineEdit* EditNome;
    QLabel* LabelPassword;
    QLineEdit* EditPassword;
    QCheckBox* CheckBoxAmministratore;
    QCheckBox* CheckBoxRicordati;
    QPushButton* BitBtnOk;
    QPushButton* BitBtnAnnulla;

private:
    void AmministratoreClick();
    void OkClick();
    std::string m_givenName;
};

// The program's login dialog (behind the engine's LoginDialog, installed by `app::WireModules`): true
// when confirmed; the name and password as typed.
bool ShowLoginWindow(std::string& name, std::string& password);

// Tests drive the window: called with the window before it would be shown modally; its result is
// the dialog's result.
using PassWordTestDriver = int (*)(TFormPassWord& window);
void SetPassWordTestDriver(PassWordTestDriver driver);

}  // namespace core
