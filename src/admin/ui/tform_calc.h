#pragma once
// The calculator "Calcolatrice": an expression typed or built from the keypad and the function list,
// evaluated by the program's evaluator, a memory, and the paper tape that survives between runs.
#include <functional>
#include <string>
#include <vector>

#include "admin/ui/admin_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace admin {

class TFormCalc : public AdminDialog {
    Q_OBJECT
public:
    explicit TFormCalc(QWidget* parent = nullptr);

    QComboBox* ComboBox1;   // the expression line
    QLineEdit* Edit2;       // the result
    QPlainTextEdit* Memo1;  // the paper tape
    QPushButton* Label3;    // "Cancella": empties the tape
    QCheckBox* CheckBox2;   // "decimali "
    QComboBox* ComboBox_dec;
    QCheckBox* CheckBox1;   // "scientifica"
    QToolButton* SpeedButton1;  // the result into the expression
    QToolButton* SpeedButton2;  // M+
    QToolButton* SpeedButton3;  // M-
    QToolButton* SpeedButton4;  // Mc
    QToolButton* SpeedButton5;  // Rm
    QToolButton* SpeedButton6;  // empties the expression
    QPushButton* JvXPButton3;   // copies the result
    // The keypad: Button1..Button38 in Buttons[1..38] (see KeyText).
    std::vector<QPushButton*> Buttons;
    QComboBox* ComboBox_fa;
    QPushButton* Button_Rip;
    QPushButton* BitBtn2;      // "Riporta"
    QPushButton* JvXPButton2;  // "Copia ed esci"
    QPushButton* JvXPButton1;  // "Date"
    QPushButton* JvXPButton4;  // "Interessi"
    QPushButton* BitBtn1;      // help
    QPushButton* BitBtn3;      // "Chiudi"

    // The text a key appends to the expression; "=" and "C a l c o l a" compute instead.
    static std::string KeyText(int key);
    // Opening as RunCalculator prepares it.
    void Prepare(const std::string& start, bool returning);
    // Computing as "C a l c o l a" does: evaluation, message, tape.
    void Compute();
    // Closing: the tape written back when it changed, the mode and decimals kept.
    void Finish();
    bool Returned() const { return m_returned; }
    double Memory() const { return m_memory; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Evaluate();
    void ShowResult();
    int ResultFormat() const;
    void AppendToExpression(const std::string& text);
    void PutIntoExpression(const std::string& value);
    void ApplyKeypadMode();
    void UpdateMemoryButtons();
    void ShowTape();
    void ReturnResult();
    void OpenInterest();
    std::vector<std::string> TapeLines() const;

    double m_lastResult = 0;
    double m_memory = 0;
    int m_errorCode = 0;
    std::string m_errorText;
    bool m_returned = false;
    bool m_tapeChanged = false;
    size_t m_loadedTapeLines = 0;
};

using CalcTestDriver = std::function<int(TFormCalc&)>;
void SetCalcTestDriver(CalcTestDriver driver);

}  // namespace admin
