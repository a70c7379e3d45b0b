#pragma once
// Small builders shared by the e-invoice windows: every control gets its name as objectName (tests
// and the help pages find it by that name) and Windows-1252 captions.
#include <QString>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace einvoice {

QString Q(const std::string& cp1252);
QPushButton* NewButton(QWidget* parent, const char* name, const std::string& caption, const std::string& hint = {});
QCheckBox* NewCheck(QWidget* parent, const char* name, const std::string& caption);
QRadioButton* NewRadio(QWidget* parent, const char* name, const std::string& caption);
QLineEdit* NewEdit(QWidget* parent, const char* name);
QLabel* NewLabel(QWidget* parent, const char* name, const std::string& caption);
QComboBox* NewCombo(QWidget* parent, const char* name, bool editable);

// The FatturaPA block number of a data control (its tag: 2111 for 2.1.1.1) selects its help page and
// its value table.
void SetTag(QWidget* control, int tag);
int Tag(const QWidget* control);

}  // namespace einvoice
