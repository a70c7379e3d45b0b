#include "core/ui/info_pane.h"

#include <QTextEdit>

#include "core/last_values.h"
#include "core/program_values.h"
#include "core/ui/rich_text.h"
#include "core/window_globals.h"
#include "platform/file_find.h"

namespace core {

void LoadFormHelpPage(QTextEdit* pane, bool paneWanted, const std::string& prefix, int page) {
    if (page == HelpPaneTopic) return;
    if (page >= 0) HelpPaneTopic = page;
    pane->clear();
    InfoPanelPage.clear();
    const std::string file = BuildHelpRtfPath(prefix, HelpPaneTopic);
    if (paneWanted && ShowHelpPane && platform::FileExists(file) && LoadRichTextFile(pane, file)) InfoPanelPage = file;
}

}  // namespace core
