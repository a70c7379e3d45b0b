#include "printing/ui/info_pane.h"

#include <QTextEdit>
#include <map>

#include "core/last_values.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/ui/rich_text.h"
#include "core/window_globals.h"

namespace printing {

namespace {

struct PanePage {
    std::string prefix;
    int page = -1;
};

// The page of each pane, forgotten when the pane goes.
std::map<const QTextEdit*, PanePage>& PanePages() {
    static std::map<const QTextEdit*, PanePage> pages;
    return pages;
}

HelpPageRequestHook g_requestHook;

}  // namespace

void SetHelpPageRequestHook(HelpPageRequestHook hook) { g_requestHook = std::move(hook); }

void LoadFormHelpPage(QTextEdit* pane, bool paneWanted, const std::string& prefix, int page) {
    using namespace core;
    if (!pane) return;
    auto& pages = PanePages();
    auto found = pages.find(pane);
    if (found == pages.end()) {
        found = pages.emplace(pane, PanePage{}).first;
        QObject::connect(pane, &QObject::destroyed, [pane] { PanePages().erase(pane); });
    }
    PanePage& shown = found->second;
    // One memory for all panes left a pane empty when another window had shown the same page number.
    if (page < 0) page = shown.page >= 0 && shown.prefix == prefix ? shown.page : HelpPaneTopic;
    else if (shown.page == page && shown.prefix == prefix) return;
    if (page < 0) return;
    if (g_requestHook) g_requestHook(prefix, page);
    shown = PanePage{prefix, page};
    HelpPaneTopic = page;
    pane->clear();
    const std::string file = BuildHelpRtfPath(prefix, page);
    if (paneWanted && ShowHelpPane && FileExistsAt(file) && LoadRichTextFile(pane, file)) {
        InfoPanelPage = file;
    } else {
        pane->clear();
        InfoPanelPage.clear();
    }
}

void ForgetHelpPanePages() { PanePages().clear(); }

}  // namespace printing
