#pragma once
// The information pane of the settings and e-invoice windows: a read-only rich-text control beside the
// controls showing the short numbered page ("Help" folder of the program, prefix + two digits + ".rtf")
// of the control under the mouse or of the page being shown.
#include <string>

class QTextEdit;

namespace printing {

// Loads page `page` of `prefix` into the pane. Asking again for the page shown changes nothing; a
// negative page means the page last asked for. The pane stays empty (and no page counts as shown)
// when the window's switch or the user's ShowHelpPane is off or the page has no file.
void LoadFormHelpPage(QTextEdit* pane, bool paneWanted, const std::string& prefix, int page);

}  // namespace printing
