#pragma once
// The rounding and display code editor "Arrotondamento: <name>": the user composes a number type code
// from two pages of choices (whole numbers or decimals) and sees a live example of the formatting.
#include <QDialog>
#include <string>
#include "core/ui/window_base.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace core {

class RadioGroup;

class TFormArroSc : public WindowDialog {
public:
    explicit TFormArroSc(QWidget* parent = nullptr);

    // Shows the choices of a code.
    void ShowCode(int code);
    // The code the present choices compose ("Altro" reads its step with a warning on bad text).
    int ComposedCode() const;
    // Recomputes the example from the sample.
    void UpdateExample();

    QTabWidget* PageControl1;
    QWidget* TabSheet1;  // "Interi"
    QWidget* TabSheet2;  // "Decimali"
    RadioGroup* RadioGroup1;
    QLabel* Label2;
    QLineEdit* Edit1;
    RadioGroup* RadioGroup4;
    RadioGroup* RadioGroup2;
    RadioGroup* RadioGroup3;
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* Edit2;
    QLabel* Label3;
    QLineEdit* Edit3;
    QCheckBox* CheckBox1;
    QPushButton* BitBtn1;  // "&OK"
    QPushButton* BitBtn2;  // "&Annulla"
    QPushButton* BitBtn3;  // "Guida"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetDisplayItems(int digitsItem);
    void UpdateVisibility();
    bool m_loading = false;
};

// Opens the editor on `code` for the field or column `name`; the composed code after "&OK", `code`
// after "&Annulla" or closing.
int EditRoundingCode(const std::string& name, int code);

}  // namespace core
