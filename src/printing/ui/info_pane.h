#pragma once
// The information pane of the settings and e-invoice windows: a read-only rich-text control beside the
// controls showing the short numbered page ("Help" folder of the program, prefix + two digits + ".rtf")
// of the control under the mouse or of the page being shown. Each pane remembers the page it shows, so a
// page asked again is not reloaded, while the pane of another window asking for the same number still
// gets it. core::HelpPaneTopic is the page last asked for by any pane.
//
// The windows below printing reach it through core::WindowEntries.LoadFormHelpPage: the kit's WatchInfoPages shows
// the page of the control the mouse enters (its "tag" or its nearest parent's). The pages are short Italian RTF
// files in share/Help/; the window tests walk each pane's window (tests/support/info_pages.h) and require a file for
// every page asked for.
#include <functional>
#include <string>

class QTextEdit;

namespace printing {

// Loads page `page` of `prefix` into the pane. Asking again for the page the pane shows changes nothing;
// a negative page reloads the pane's page (HelpPaneTopic for a pane that shows none). The pane stays
// empty (the current page file too) when the window's switch or the user's ShowHelpPane is off or the
// page has no file.
void LoadFormHelpPage(QTextEdit* pane, bool paneWanted, const std::string& prefix, int page);

// Every pane forgets its page.
void ForgetHelpPanePages();

// Tests learn every page a pane asks for (prefix and number), shown or not.
using HelpPageRequestHook = std::function<void(const std::string& prefix, int page)>;
void SetHelpPageRequestHook(HelpPageRequestHook hook);

}  // namespace printing
