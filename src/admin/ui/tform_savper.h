#pragma once
// The manual backup window "Salvataggi Dati": a backup copy on request into one of the three backup
// folders (or a new folder inside it), or a copy of the data into the exchange folder.
#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace core {
class RadioGroup;
}

namespace admin {

class TFormSavPer : public QDialog {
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
    QPushButton* BitBtnSalva;
    QPushButton* BitBtnChiudi;
    QPushButton* BitBtnHelp;

    // The choice the window holds now.
    int SelectedFolder() const;
    // The "Salva" run; the window closes afterwards.
    void RunManualSave();
    bool Saved() const { return m_saved; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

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
