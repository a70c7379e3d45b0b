#pragma once
// Translators of the controls of a window: each replaces the listed texts of its control by their
// translation. Windows call TranslateWindowControls from their show handler; it returns at once
// while translation is off, so captions stay exactly as designed (no padding either).
class QAbstractButton;
class QAbstractSpinBox;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;

namespace core {

void TranslateTabSheet(QTabWidget* tabs, int index);
void TranslateMenuItem(QAction* item);
void TranslateSpinEditHint(QAbstractSpinBox* spin);
void TranslateLabeledEdit(QLineEdit* edit, QLabel* label);
void TranslateEdit(QLineEdit* edit);
void TranslateLabelHint(QLabel* label);
void TranslateRadioButton(QRadioButton* button);
void TranslateBitBtn(QAbstractButton* button);
void TranslateSpeedButton(QToolButton* button);
void TranslateButton(QPushButton* button);
void TranslateControl(QWidget* control);
void TranslateCheckBox(QCheckBox* box);
void TranslateButtonControl(QAbstractButton* button);
void TranslateGroupBox(QGroupBox* box);
void TranslateRadioGroup(QGroupBox* group);
void TranslateRadioGroupAlias(QGroupBox* group);
void TranslateStringGrid(QTableWidget* grid);
void TranslateJvStringGrid(QTableWidget* grid);
void TranslateComboBoxHint(QComboBox* combo);
void TranslateComboBox(QComboBox* combo);

// The window translate procedure: nothing while translation is off; otherwise the caption and then
// every control, in creation order, with the translator of its kind.
void TranslateWindowControls(QWidget* window);

}  // namespace core
