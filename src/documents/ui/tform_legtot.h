#pragma once
// "Assegna Totale Documento": asks the total the document must reach and how to reach it (price or
// discount, the current row or all rows), with quick cut and round buttons and the calculator.
#include <functional>
#include <string>

#include "core/ui/window_base.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace documents {

class RadioGroupBox;

class TFormLegTot : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormLegTot(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* Edit1;
    RadioGroupBox* RadioGroup1;
    RadioGroupBox* RadioGroup2;
    QLabel* Label3;
    QLabel* Label2;
    QPushButton* JvXPButton1;
    QPushButton* JvXPButton2;
    QPushButton* JvXPButton4;
    QLabel* Label4;
    QPushButton* JvXPButton6;
    QPushButton* JvXPButton5;
    QPushButton* JvXPButton7;
    QPushButton* JvXPButton3;
    QPushButton* Button_calc;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    double m_initialTotal = 0;
    double m_workingTotal = 0;

    void SetEditValue(int typeCode, double value);
    void ReformatEdit();
};

bool AskDocumentTotal(const std::string& title, const std::string& label, double& total, bool showVatCentNote,
                      bool offerRowChoice, bool currentRowAllowed, bool& adjustPrice, bool& currentRowOnly);

void SetLegTotTestDriver(std::function<int(TFormLegTot&)> driver);

}  // namespace documents
