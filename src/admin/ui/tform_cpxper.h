#pragma once
// The restore window "Importa e Ripristina Archivi": archives, documents and settings brought back
// from a backup folder, a chosen folder or the exchange folder into the archive folder.
#include <functional>
#include <string>

#include "admin/ui/admin_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTextEdit;
class QWidget;

namespace core {
class RadioGroup;
}

namespace admin {

class TFormCpxPer : public AdminDialog {
    Q_OBJECT
public:
    explicit TFormCpxPer(QWidget* parent = nullptr);

    core::RadioGroup* RadioGroupModo;
    QCheckBox* CheckBoxTutti;
    QCheckBox* CheckBoxSistema;
    QWidget* PanelSistema;
    QLineEdit* EditSistema;
    QPushButton* BitBtnSistema;
    QPushButton* BitBtnStesso;
    QWidget* PanelDati;
    QCheckBox* CheckBoxClienti;
    QCheckBox* CheckBoxFatture;
    QRadioButton* RadioButtonDieci;
    QRadioButton* RadioButtonAnno;
    QSpinBox* SpinEditAnno;
    QLabel* LabelBollettario;
    QComboBox* ComboBoxSerie;
    QLineEdit* EditSorgente;
    QPushButton* BitBtnSorgente;
    QCheckBox* CheckBoxPrecedenti;
    QPushButton* BitBtnPrecedente[3];
    QLabel* LabelDestinazione;
    QTextEdit* MemoInfo;
    QPushButton* BitBtnRipristina;
    QPushButton* BitBtnDefault;
    QPushButton* BitBtnHelp;
    QPushButton* BitBtnChiudi;

    bool Confirmed() const { return m_confirmed; }
    // Files of the data were replaced (also by a run that could not finish): the program must close.
    bool DataChanged() const { return m_dataChanged; }
    // The options and both folders into the last values; after a refused run the folders stay those kept
    // before, so that the next restore does not start from a folder it refused (another company's set).
    void SaveRestoreOptions();

private:
    void FillRestoreForm();
    void ApplyRestoreMode();
    void UpdateRestoreControls();
    void UsePreviousBackup(int n);
    void RunRestore();

    bool m_filling = false;
    bool m_confirmed = false;
    bool m_dataChanged = false;
    bool m_refused = false;
    bool m_exportAll = false;
};

using CpxPerTestDriver = std::function<int(TFormCpxPer&)>;
void SetCpxPerTestDriver(CpxPerTestDriver driver);

}  // namespace admin
