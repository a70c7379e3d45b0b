#pragma once
// The access-control window "Controlli accessi al programma": the administrator edits the users,
// their rights per module, the switch of the controlled start and the administrator's password.
// Passwords are never shown: the grid shows a mask for a stored password, and typing a new one
// (in a masked editor) replaces it; the users file keeps only salted hashes.
#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "core/users.h"
#include "core/ui/window_base.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace core {

class TFormDatiPassword : public WindowDialog {
    Q_OBJECT
public:
    explicit TFormDatiPassword(QWidget* parent = nullptr);

    // Users grid columns.
    enum Column { ColNumber = 0, ColNote, ColName, ColPassword, ColActive, ColExtra, ColRights, ColumnCount };
    // What the password column shows for a stored password: never its text, nor its length.
    static constexpr const char* PasswordMask = "********";

    QTabWidget* PageControl1;
    QWidget* TabSheetUtente;
    QWidget* TabSheetAccessi;
    QWidget* TabSheetVari;
    QTableWidget* StringGrid1;  // users
    QLabel* LabelNomeUtente;
    QTableWidget* StringGrid2;  // modules of the chosen user
    QGroupBox* RadioGroupStato;
    std::array<QRadioButton*, 4> RadioStato;  // "Libero", "Protetto", "Bloccato", "No modifica"
    QPushButton* ButtonTuttiLiberi;
    QPushButton* ButtonTuttiBloccati;
    QGroupBox* RadioGroupAccesso;
    QRadioButton* RadioAccessoLibero;
    QRadioButton* RadioAccessoControllato;
    QCheckBox* CheckBoxModificaPassword;
    QLabel* LabelVecchiaPassword;
    QLabel* LabelNuovaPassword;
    QLineEdit* EditVecchiaPassword;
    QLineEdit* EditNuovaPassword1;
    QLineEdit* EditNuovaPassword2;
    QPushButton* ButtonVisualizzaAccessi;  // "Visualizza Accessi"
    QPushButton* ButtonModificaAccessi;
    QCheckBox* CheckBoxCancellaAccessi;
    QPushButton* ButtonCancellaAccessi;  // "Cancella "
    QPushButton* BitBtnOk;
    QPushButton* BitBtnAnnulla;
    QPushButton* BitBtnHelp;

    // Enter or Tab on a users cell: a "+" below the first row takes the cell above (never for the
    // password column); any other text is cleaned of control characters and trimmed; names,
    // passwords and rights are upper case, the active column "S" or "N".
    void CellEntered(int row, int col);
    // A password typed in the masked editor of `row`; empty leaves the stored one.
    void SetTypedPassword(int row, const std::string& password);
    // "Canc" on a password cell: the user will have no password.
    void ClearPassword(int row);
    // True when the slot will have a password after OK.
    bool HasPassword(int row) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillUsersGrid();
    void SizeColumns();
    void PageChanged(int index);
    void EnterAccessiPage();
    void LeaveAccessiPage();
    bool CheckAdministratorPasswordChange(bool report);
    void SetModuleState(int module, char letter);
    void ShowPasswordBoxes();
    void OkClick();

    int m_lastPage = 0;
    int m_accessiRow = 0;  // users grid row shown on the "Accessi" page
    // Per slot: 0 keep the stored password, 1 the typed one replaces it, 2 no password.
    std::array<int, UserSlotCount + 1> m_passwordChange{};
    std::array<std::string, UserSlotCount + 1> m_typedPassword;
};

// `LoadUsersFile`, the administrator's login, then the window.
void EditAccessControl();

// Tests drive the window: called with the window instead of showing it modally; its result is
// the dialog's result.
using DatiPasswordTestDriver = std::function<int(TFormDatiPassword& window)>;
void SetDatiPasswordTestDriver(DatiPasswordTestDriver driver);

}  // namespace core
