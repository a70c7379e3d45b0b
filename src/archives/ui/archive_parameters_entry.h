#pragma once
// "Parametri Archivio": the options of one archive on three pages ("Inserimento", "Parametri",
// "Vari"), with an information panel that shows the help page of the control under the mouse. OK
// stores what the window shows and saves both option files; every option the window does not show
// keeps its value.
#include <array>

#include "archives/archive_model.h"
#include "core/ui/window_base.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTextEdit;
class QWidget;

namespace core {
class RadioGroup;
}

namespace archives {

class TFormParArc : public core::WindowDialog {
    Q_OBJECT
public:
    TFormParArc(RecArchivio& archive, QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QWidget* TabSheetInserimento;
    QWidget* TabSheetParametri;
    QWidget* TabSheetVari;
    // Inserimento
    QCheckBox* CheckBoxDuplIns;
    QCheckBox* CheckBoxDuplFine;
    QLabel* LabelCampoDupl;
    QComboBox* ComboBoxCampoDupl;
    QCheckBox* CheckBoxCodAuto;
    QLabel* LabelCampoCod;
    QComboBox* ComboBoxCampoCod;
    QLabel* LabelLungCod;
    QSpinBox* SpinEditLungCod;
    QCheckBox* CheckBoxPiva;
    QCheckBox* CheckBoxCFis;
    QCheckBox* CheckBoxCap;
    // Parametri
    core::RadioGroup* RadioGroupOrdina;
    QLabel* LabelOrd1;
    QComboBox* ComboBoxOrd1;
    QLabel* LabelOrd2;
    QComboBox* ComboBoxOrd2;
    QCheckBox* CheckBoxCrescente;
    core::RadioGroup* RadioGroupNote;
    QCheckBox* CheckBoxSchede;
    QGroupBox* GroupBoxSchede;  // " Nome delle schede aggiuntive "
    std::array<QLineEdit*, 5> EditScheda;
    std::array<QCheckBox*, 5> CheckBoxScheda;
    QPushButton* BitBtnSchedeDefault;
    // Vari
    QCheckBox* CheckBoxInversa;
    QSpinBox* SpinEditNumElem;
    QCheckBox* CheckBoxScadenza;
    QSpinBox* SpinEditGg;
    QLabel* LabelGg;
    QCheckBox* CheckBoxColore;
    QCheckBox* CheckBoxCommento;
    QCheckBox* CheckBoxLettNum;
    QCheckBox* CheckBoxEmail;
    QLineEdit* EditNomeVis;
    QLineEdit* EditFile;
    QLineEdit* EditNomeElem;
    core::RadioGroup* RadioGroupCartella;
    // Information panel and buttons
    QTextEdit* RichEditInfo;
    QCheckBox* CheckBoxHelp;
    QPushButton* BitBtnIngrandisci;
    QPushButton* BitBtnOk;
    QPushButton* BitBtnAnnulla;
    QPushButton* BitBtnHelp;
    QPushButton* BitBtnRipristina;

    void LoadControls();
    void StoreControls();
    void RefreshVisibility();
    // The help page of a control's tag in the information panel (nothing when the page is missing).
    void ShowHelpTopic(int tag);
    void RestoreDefaults();
    // "OK": the options into the archive and both its option files, saved or neither. A failure is told
    // once, naming the file and the cause; the archive then holds the options the disk holds and the window
    // stays open with what was typed.
    void ConfirmAndSave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Tag(QWidget* control, int tag, bool markedHint);
    void FillFieldList(QComboBox* box, int current);

    RecArchivio& m_archive;
};

void EditArchiveParameters(RecArchivio* archive);

}  // namespace archives
