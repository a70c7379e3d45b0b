#pragma once
// What the two settings windows share: text conversion, the control builders, the information pane
// beside the pages and the modal showing with its placement.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

class QCheckBox;
class QDialog;
class QHBoxLayout;
class QTabWidget;
class QTextBrowser;
class QWidget;

namespace admin {

using platform::Q;
using platform::S;

// The control builders of the window kit, used unqualified by the settings windows.
using core::MakeButton;
using core::MakeCheck;
using core::MakeEdit;
using core::MakeGroup;
using core::MakeLabel;
using core::MakeRadio;
using core::MakeSpin;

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
