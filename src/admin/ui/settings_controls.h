#pragma once
// Small builders shared by the two settings windows: every control gets its name (tests and the help
// pane find controls by it) and its caption in the program's text encoding.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

class QCheckBox;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTextBrowser;
class QWidget;

namespace core {
class RadioGroup;
}

namespace admin {

QString Q(const std::string& text);
std::string S(const QString& text);

QLineEdit* MakeEdit(QWidget* parent, const char* name);
QCheckBox* MakeCheck(QWidget* parent, const char* name, const std::string& caption);
QPushButton* MakeButton(QWidget* parent, const char* name, const std::string& caption, const std::string& hint = {});
QSpinBox* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum);
QLabel* MakeLabel(QWidget* parent, const char* name, const std::string& caption);
QGroupBox* MakeGroup(QWidget* parent, const char* name, const std::string& title);
core::RadioGroup* MakeRadio(QWidget* parent, const char* name, const std::string& title, const QStringList& items);

// The information pane "RichEdit1" of a settings window; the window filters its double-clicks (enlarge).
QTextBrowser* MakeInfoPane(QDialog* window);
// The pages with the pane on their right, over the row of buttons.
void LayOutPagesAndPane(QDialog* window, QTabWidget* pages, QTextBrowser* pane, QHBoxLayout* buttons);
// The help-pane box shows or hides the pane and keeps the user's choice (ShowHelpPane); the enlarge
// button shows the pane's page in the text viewer.
void ConnectInfoPaneControls(QCheckBox* box, QWidget* enlarge, QTextBrowser* pane);
// Shows a settings window modally where it was last placed (or lets a test driver work it instead) and
// keeps its placement; the dialog result.
int RunSettingsWindow(QDialog& window, const std::string& placementName, const std::function<int()>& driver);

}  // namespace admin
