#pragma once
// Builders of the common controls: each control gets its name (tests and the information panes find
// controls by it) and its caption in the program's text encoding.
#include <QStringList>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace core {

class RadioGroup;

QLineEdit* MakeEdit(QWidget* parent, const char* name);
QCheckBox* MakeCheck(QWidget* parent, const char* name, const std::string& caption);
QPushButton* MakeButton(QWidget* parent, const char* name, const std::string& caption, const std::string& hint = {});
QSpinBox* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum);
QLabel* MakeLabel(QWidget* parent, const char* name, const std::string& caption);
QGroupBox* MakeGroup(QWidget* parent, const char* name, const std::string& title);
RadioGroup* MakeRadio(QWidget* parent, const char* name, const std::string& title, const QStringList& items);

}  // namespace core
