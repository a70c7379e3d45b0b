#pragma once
// The due-date code builder "Crea codice scadenze": composes a code from its parts and previews the
// due dates it gives from a chosen date.
#include <cstdint>
#include <functional>
#include <string>

#include "core/ui/window_base.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace core {
class DateEdit;
}

namespace documents {

// A radio group kept as a box of buttons with an index, as the program's radio groups are used.
class RadioGroupBox;

class TFormCreaSc : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormCreaSc(bool allowReturn, QWidget* parent = nullptr);

    RadioGroupBox* RadioGroup1;
    QWidget* Panel2;
    QSpinBox* SpinEdit1;
    QCheckBox* CheckBox1;
    RadioGroupBox* RadioGroup_Mese;
    RadioGroupBox* RadioGroup3;
    RadioGroupBox* RadioGroup4;
    QSpinBox* SpinEdit2;
    QLineEdit* Edit1;
    QGroupBox* GroupBox1;
    core::DateEdit* DateTimePicker1;
    QLabel* Label5;
    QPushButton* BitBtn3;
    QPushButton* BitBtn2;
    QPushButton* BitBtn4;
    QPushButton* BitBtn1;

    // The code composed at the last "Calcola".
    int32_t KeptCode() const { return m_code; }
    // True when the window was left with "Riporta".
    bool Returned() const { return m_returned; }

private:
    void CalcolaClick();
    void RefreshPreview();
    void RefreshVisibility();

    bool m_allowReturn;
    bool m_returned = false;
    int32_t m_code = 0;
};

// A box of exclusive radio buttons addressed by index, like the program's radio groups.
class RadioGroupBox : public QWidget {
    Q_OBJECT
public:
    RadioGroupBox(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const;
    int Count() const;
signals:
    void Changed(int index);

private:
    QList<QRadioButton*> m_buttons;
};

// Opens the builder; result is initialCode unless allowReturn is set and the user leaves with
// "Riporta", then it is the composed code as text.
void BuildDueDateCode(const std::string& initialCode, bool allowReturn, std::string& result);

// Tests drive the modal window: the function is called instead of the user's session and returns the
// dialog result.
using CreaScTestDriver = std::function<int(TFormCreaSc& window)>;
void SetCreaScTestDriver(CreaScTestDriver driver);

}  // namespace documents
