#pragma once
// The company window "Elenco Aziende" (choice of the company to work on, and the company-list
// options) and the company entry window "Dati Azienda" of the companies page.
#include <QDialog>
#include <string>
#include <vector>

#include "core/ui/window_base.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace core {

class TFormMultAz : public WindowDialog {
    Q_OBJECT
public:
    explicit TFormMultAz(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QComboBox* ComboBox1;            // active companies, sorted
    QCheckBox* CheckBoxIntestazione; // KeepCommonLetterhead
    QCheckBox* CheckBoxChiedi;       // AskCompanyEachStart
    QCheckBox* CheckBoxPersonal;     // KeepCommonCustomisation
    QCheckBox* CheckBoxModifica;
    QPushButton* BitBtnSalvaPar;
    QPushButton* BitBtnSeleziona;
    QPushButton* BitBtnNuova;  // "Nuova Azienda": closes the choice asking for a new company (CompanyCreationAsked)
    QPushButton* BitBtnChiudi;
    QPushButton* BitBtnHelp;

    bool Chosen() const { return m_chosen; }

private:
    void Seleziona();
    void UpdateParameterEditing();
    std::vector<std::string> m_allNames;
    std::vector<std::string> m_folders;
    bool m_chosen = false;
};

class TFormDatiAz : public WindowDialog {
    Q_OBJECT
public:
    TFormDatiAz(const std::string& name, const std::string& folder, bool active, QWidget* parent = nullptr);

    QLineEdit* EditNome;
    QCheckBox* CheckBoxAttiva;
    QCheckBox* CheckBoxCartella;
    QLineEdit* EditCartella;
    QPushButton* BitBtnCartella;
    QPushButton* BitBtnNomeDaCartella;
    QPushButton* BitBtnOk;
    QPushButton* BitBtnAnnulla;

    // "OK": checks and stores the results; false (after the message) when the window must stay.
    bool Confirm();

private:
    void FillNameFromFolder();
    void UpdateFolderVisibility();
};

// The two windows behind the companies engine's ChooseCompany and EditCompanyEntry (installed in its
// hooks by `app::WireModules`).
bool ShowCompanyChoiceWindow();
bool ShowCompanyEntryWindow(const std::string& name, const std::string& folder, bool active);

}  // namespace core
