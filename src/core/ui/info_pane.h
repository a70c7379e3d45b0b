#pragma once
// The information pane of the settings and e-invoice windows: a read-only rich-text control that
// shows a short numbered page ("Help/" + prefix + number + ".rtf" of the program folder) for the
// control under the mouse or the page being shown.
#include <string>

class QTextEdit;

namespace core {

// Loads page `page` of the prefix into the pane. The same page as the one last loaded changes
// nothing; a negative page means the page last loaded. The pane stays empty when the window does
// not want its pane, when the user turned the panes off or when the page's file is missing.
void LoadFormHelpPage(QTextEdit* pane, bool paneWanted, const std::string& prefix, int page);

}  // namespace core
