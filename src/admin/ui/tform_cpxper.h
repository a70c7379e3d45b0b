#pragma once
// The restore window "Importa e Ripristina Archivi": archives, documents and settings brought back
// from a backup folder, a chosen folder or the exchange folder into the archive folder. "Ripristina tutti gli
// archivi" gives the data back as they were at the backup, the company's data and settings included ("anche i
// Dati Sistema" ticked, its folder following the source folder unless the user chose another); what it
// replaces is kept in "Altri/Prima del ripristino <data ora>" (admin/restore.h).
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
    // "anche i Dati Sistema": ticked at every opening, so that restoring every archive gives back the
    // company's data and settings too; unticked, LabelSistema says what stays as it is now.
    QCheckBox* CheckBoxSistema;
    QLabel* LabelSistema;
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
    // The source folder the system data folder was last made to follow.
    std::string m_followedSource;
};

using CpxPerTestDriver = std::function<int(TFormCpxPer&)>;
void SetCpxPerTestDriver(CpxPerTestDriver driver);

}  // namespace admin
