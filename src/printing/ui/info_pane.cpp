#include "printing/ui/info_pane.h"

#include <QTextEdit>

#include "core/last_values.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/ui/rich_text.h"
#include "core/window_globals.h"

namespace printing {

void LoadFormHelpPage(QTextEdit* pane, bool paneWanted, const std::string& prefix, int page) {
    using namespace core;
    if (page == HelpPaneTopic) return;
    if (page >= 0) HelpPaneTopic = page;
    pane->clear();
    const std::string file = BuildHelpRtfPath(prefix, HelpPaneTopic);
    if (paneWanted && ShowHelpPane && FileExistsAt(file) && LoadRichTextFile(pane, file)) {
        InfoPanelPage = file;
    } else {
        InfoPanelPage.clear();
    }
}

}  // namespace printing
