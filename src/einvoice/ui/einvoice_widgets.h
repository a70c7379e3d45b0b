#pragma once
// Small builders shared by the e-invoice windows: every control gets its name as objectName (tests
// and the help pages find it by that name) and Windows-1252 captions.
#include <QString>
#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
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

// A phase panel of the life-cycle windows: its box on top, its group below (shown while ticked).
QFrame* NewPhasePanel(QWidget* parent, const char* name, QCheckBox*& box, const char* boxName,
                      const std::string& caption, QGroupBox*& group, const char* groupName);
// A labelled edit in a grid layout: the label ("Label_" + name) at the column, the edit after it.
QLineEdit* AddGridField(QGridLayout* grid, QWidget* parent, int row, int col, const char* name,
                        const std::string& caption);
// The hints of the date and file buttons of the life-cycle windows.
extern const char* const kDateButtonHint;
extern const char* const kSelectFileHint;

// The FatturaPA block number of a data control (its tag: 2111 for 2.1.1.1) selects its help page and
// its value table.
void SetTag(QWidget* control, int tag);
int Tag(const QWidget* control);

}  // namespace einvoice
