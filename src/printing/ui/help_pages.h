#pragma once
// The information panes of the windows: a read-only rich-text control beside the controls that shows
// a short numbered help page ("Help" folder of the program: prefix + number + ".rtf") for the control
// under the mouse. Each pane remembers the page it shows, so a page asked again is not reloaded, while
// another pane (of another window) asking for the same number still loads it.
#include <string>

class QTextEdit;

namespace printing {

// The number of the page last loaded into any pane; -1 when none. Windows set it to a negative value
// to start afresh.
extern int HelpPaneTopic;

// Loads page `page` of `prefix` into the pane. A page the pane already shows (same prefix and number)
// changes nothing; a negative page reloads the pane's page (or HelpPaneTopic when it has none). The pane
// stays empty when the window's switch (`paneWanted`) or ShowHelpPane is off or the file is missing;
// the page loaded becomes the current page file (InfoPanelPage), else that is emptied.
void LoadFormHelpPage(QTextEdit* pane, bool paneWanted, const std::string& prefix, int page);

void ResetHelpPanes();

}  // namespace printing
