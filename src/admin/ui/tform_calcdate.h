#pragma once
// The date calculator "Calcola date": a date plus days, weeks, months or years, or the distance between
// two dates, beside a month calendar; as the program's date picker only the calendar is shown.
#include <functional>
#include <string>

#include "admin/ui/admin_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace core {
class RadioGroup;
}

namespace admin {

class TFormCalcDate : public AdminDialog {
    Q_OBJECT
public:
    explicit TFormCalcDate(QWidget* parent = nullptr);

    core::RadioGroup* RadioGroup1;  // " Calcolo ": "Data", "Giorni/Sett./Mesi"
    QLabel* Label2;
    QLineEdit* Edit1;               // the start date
    QLabel* Label3;
    QLineEdit* Edit2;               // the amount, or the end date
    core::RadioGroup* RadioGroup2;  // the unit
    core::RadioGroup* RadioGroup3;  // quick amounts
    QLabel* Label5;
    QLineEdit* Edit3;               // the result; a click computes
    QTableWidget* StringGrid1;      // the month calendar
    QSpinBox* UpDown1;              // the calendar's year
    QLabel* Panel2;
    QSpinBox* UpDown2;              // the calendar's month
    QLabel* Panel1;
    QLabel* Panel3;                 // the chosen date
    QPushButton* JvXPButton1;       // "Oggi"
    QPushButton* JvXPButton3;       // copies the result
    QPushButton* Button1n;          // computes
    QPushButton* BitBtn2;           // "Calcola e riporta" / "Riporta data"
    QPushButton* Button_Canc;       // "Cancella data"
    QPushButton* BitBtn1n;          // "&Chiudi"
    QPushButton* BitBtn2n;          // "&Guida"

    void Prepare(const std::string& date, bool returnResult, bool pickerMode);
    // "Calcola": the difference or the addition by mode, then the calendar follows the start date.
    bool Compute();
    // Clicking a day cell of the calendar as the user does.
    void ClickDay(int column, int row);
    // Closing: the unit and the quick amount kept.
    void Finish();
    bool Returned() const { return m_returned; }
    std::string ReturnValue() const;
    bool DifferenceMode() const;
    int ShownMonth() const { return m_month; }
    int ShownYear() const { return m_year; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowMode(bool modeChanged);
    void DrawFromStart();
    void DrawMonth(int month, int year);
    void StepCalendar();
    void ReturnAndClose();

    std::string m_today;
    std::string m_lastDrawn;
    bool m_clicksToEnd = false;
    bool m_returned = false;
    bool m_picker = false;
    bool m_updating = false;
    int m_month = 0;
    int m_year = 0;
};

using CalcDateTestDriver = std::function<int(TFormCalcDate&)>;
void SetCalcDateTestDriver(CalcDateTestDriver driver);

}  // namespace admin
