#pragma once
// The series window "Scelta del bollettario": picks one series of a type and, when allowed, edits how
// many series the type has and their names.
#include <array>

#include "core/ui/window_base.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace documents {

class RadioGroupBox;

class TFormBolFat : public core::WindowDialog {
    Q_OBJECT
public:
    TFormBolFat(int type, bool allowConfigure, QWidget* parent = nullptr);

    QStackedWidget* PageControl1;
    RadioGroupBox* RadioGroup2_Sel;
    RadioGroupBox* RadioGroup1_Mod;
    std::array<QPushButton*, 12> Buttons{};  // Button1..Button12
    std::array<QLineEdit*, 12> Edits{};      // Edit1..Edit12
    QSpinBox* SpinEdit1;
    QComboBox* Combo_FattPA;
    QLabel* Label_FattPA;
    QLabel* Label2_BolUnMod;
    QLabel* Label2_BolUnSel;
    QPushButton* Button1_Mod;
    QPushButton* Button_def;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    // Closing steps; the result of `ChooseSeries`.
    bool FinishClose(int dialogResult);

private:
    void LayOut();
    int m_type;
    bool m_allowConfigure;
    bool m_configuring = false;
    int m_marked = 0;
};

bool ChooseSeries(int type, bool alwaysShow, bool allowConfigure);

}  // namespace documents
