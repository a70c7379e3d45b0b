#pragma once
// Translators of the controls of a window: each replaces the listed texts of its control by their
// translation. Windows call TranslateWindowControls from their show handler; it returns at once
// while translation is off, so captions stay exactly as designed (no padding either).
//
// InstallQtItalian (called by main() and the windows' tests' entry point) installs Qt's Italian catalogue (Debian's
// qt6-translations-l10n, installed by scripts/setup), the few texts it lacks and the Italian locale for dates. The
// help is "Guida" wherever a user reads it, a field's help text "Aiuto"; the survey counts "Help" among the English
// words. core::ProgramName ("Brevoria", program_values.h) is the main window's title and the suffix of every title
// bar; stored names data folders rely on keep their spelling ("TamberPkey.dat", "Dizionario_Tamber.dat").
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

// Qt's own windows and menus (choosing a file, a folder, a printer, a page, a colour or a font, the
// menu of every edit field) speak Italian: Qt's Italian catalogue as the system installs it, and the
// Italian names of months and days in every date field. The program calls it once, after creating the
// application. False when the catalogue is not installed (those texts then stay in English).
bool InstallQtItalian();

}  // namespace core
