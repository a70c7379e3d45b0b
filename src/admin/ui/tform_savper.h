#pragma once
// The manual backup window "Salvataggi Dati": a backup copy on request into one of the three backup
// folders (or a new folder inside it), or a copy of the data into the exchange folder.
#include <functional>
#include <string>

#include "admin/ui/admin_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace core {
class RadioGroup;
}

namespace admin {

class TFormSavPer : public AdminDialog {
    Q_OBJECT
public:
    explicit TFormSavPer(QWidget* parent = nullptr);

    core::RadioGroup* RadioGroupModo;
    QLabel* LabelDescrizione;
    QCheckBox* CheckBoxOttimizza;
    QRadioButton* RadioButtonCartella[3];
    QLineEdit* EditCartella[3];
    QPushButton* BitBtnScegli[3];
    QLabel* LabelData[3];
    QCheckBox* CheckBoxVisualizza;
    core::RadioGroup* RadioGroupNuova;
    QLabel* LabelEsclusi;  // what a backup leaves out
    QPushButton* BitBtnSalva;
    QPushButton* BitBtnChiudi;
    QPushButton* BitBtnHelp;

    // The choice the window holds now.
    int SelectedFolder() const;
    // The "Salva" run; the window closes afterwards.
    void RunManualSave();
    bool Saved() const { return m_saved; }

private:
    void Fill();
    void ApplyButtonRule();
    void ApplyModeRule();
    void ChooseFolderOf(int index);

    bool m_saved = false;
    bool m_filling = false;
};

using SavPerTestDriver = std::function<int(TFormSavPer&)>;
void SetSavPerTestDriver(SavPerTestDriver driver);

}  // namespace admin
