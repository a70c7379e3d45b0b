#pragma once
// The interest calculator "Calcolo degli interessi": capital plus interest for an amount between two
// dates at a yearly rate, simple or capitalised every year.
#include <QDate>
#include <functional>
#include <string>

#include "admin/ui/admin_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class DateEdit;
}

namespace admin {

class TFormCalcIn : public AdminDialog {
    Q_OBJECT
public:
    explicit TFormCalcIn(QWidget* parent = nullptr);

    QLineEdit* Edit1_Cap;
    core::DateEdit* DateTimePicker1;
    core::DateEdit* DateTimePicker2;
    QLineEdit* Edit2_Int;
    QCheckBox* CheckBox1;
    QLabel* Label5_NumGG;
    QLabel* Label5_NumAA;
    QPushButton* Button36;  // "C a l c o l a"
    QLineEdit* Edit3_TotInt;
    QLineEdit* Edit4_TotCap;
    QPushButton* CopyInterest;
    QPushButton* CopyTotal;
    QPushButton* JvXPButton1;  // "Riporta"
    QPushButton* BitBtn2;      // "Chiudi"

    void Prepare(const std::string& amount);
    void Compute();
    // Closing: the dates kept for the run, the check box and the rate for the next runs.
    void Finish();
    bool Returned() const { return m_returned; }

private:
    bool m_returned = false;
};

// The two dates kept between openings in this run (invalid: today).
extern QDate InterestFromDate;
extern QDate InterestToDate;

using CalcInTestDriver = std::function<int(TFormCalcIn&)>;
void SetCalcInTestDriver(CalcInTestDriver driver);

}  // namespace admin
